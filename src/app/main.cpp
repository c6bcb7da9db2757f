#include "app/Application.h"
#include "app/Windows.h"
#include "companion/Companion.h"
#include "display/AppIcon.h"
#include "display/H_Degit.h"
#include "platform/Fonts.h"
#include "platform/QtTranslations.h"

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
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("417"));
    fonts::installSubstitutions();
    platform::installQtTranslations(app);
    QApplication::setWindowIcon(AppIcon::make());
    QtCompanion dialogs(H_Degit::settingsPreview());
    setCompanion(&dialogs);

    Windows windows;
    if (qEnvironmentVariableIsSet(kQuitAfterFirstPaint)) {
        windows.display.installEventFilter(new FirstPaintProbe(&windows.display));
    }
    // The display window's load is the start of the system: it blanks the
    // cells, applies the model defaults, loads and places the control panel
    // and the window, and reads the settings file last.
    windows.start();
    windows.display.show();
    return QApplication::exec();
}
