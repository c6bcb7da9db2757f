#include "display/AppIcon.h"
#include "display/Fonts.h"
#include "display/Form1.h"
#include "farerun/frmCtl.h"
#include "platform/QtTranslations.h"
#include "settings/mdlIniIoEx.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {

/// Set by bench417 to time a start: the program ends right after the display
/// window's first paint, telling so on standard output. It changes nothing
/// else.
constexpr char kQuitAfterFirstPaint[] = "FARE417_QUIT_AFTER_FIRST_PAINT";

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so it runs once this paint has been drawn and shown.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("417"));
    fonts::installSubstitutions();
    platform::installQtTranslations(app);
    QApplication::setWindowIcon(AppIcon::make());

    Form1 window;
    if (qEnvironmentVariableIsSet(kQuitAfterFirstPaint)) {
        window.installEventFilter(new FirstPaintProbe(&window));
    }
    // The display window's load is the start of the system: it blanks the
    // cells, applies the model defaults and places the window. The options
    // dialog, the control panel and the settings file join it from there.
    // The settings file next to the program is read last in the load and
    // written last before the program ends.
    window.loadSettings = mdlIniIoEx::LoadSettings;
    window.Form_Load();
    ctl()->saveSettings = mdlIniIoEx::SaveSettings;
    window.show();
    return QApplication::exec();
}
