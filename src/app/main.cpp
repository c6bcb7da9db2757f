#include "app/Application.h"
#include "app/AutoDriver.h"
#include "app/CommandLine.h"
#include "app/DemoRoutes.h"
#include "app/DisplayMenu.h"
#include "app/DisplaySettings.h"
#include "app/ImageFile.h"
#include "app/SettingsLock.h"
#include "app/StartChecks.h"
#include "app/Windows.h"
#include "app/record/DisplayRecorder.h"
#include "audio/output/Decoders.h"
#include "audio/speech/SystemSpeech.h"
#include "core/platform/Fonts.h"
#include "core/platform/Heap.h"
#include "core/platform/InstalledData.h"
#include "core/platform/MessageTranslations.h"
#include "core/platform/QtTranslations.h"
#include "core/platform/QuitSignals.h"
#include "ui/announce/Announcements.h"
#include "ui/common/MsgBox.h"
#include "ui/companion/Companion.h"
#include "ui/display/AppIcon.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/display/PanelPicture.h"
#include "ui/panel/ControlPanel.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

/// Set by bench417 to time a start: the program ends right after the display
/// window's first paint, telling so on standard output. It changes nothing
/// else. Set to "display", the program builds the display window alone (the
/// model's routines, no control panel, no options, no settings), the figure
/// the whole start is compared with.
constexpr char kQuitAfterFirstPaint[] = "FARE417_QUIT_AFTER_FIRST_PAINT";

/// Set by the tests that signal the program: "running" on standard output
/// once the event loop runs, from when a quit signal ends the run at once.
constexpr char kSayWhenRunning[] = "FARE417_SAY_WHEN_RUNNING";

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

void tell(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

bool capture(Windows& windows, const QString& file, Outside outside) {
    if (!writePng(captureUnit(windows.display, outside), file)) {
        tell(QStringLiteral("画像を保存できません: ") + file);
        return false;
    }
    return true;
}

/// A picture of the display at each stop of the route, from the row it was
/// set at to its last, shown as stepping shows it but without the step
/// sounds, so that a maker can look through a route without running it.
/// The files are named by the route and the row: 12-001.png, 12-002.png ...
bool captureEveryStop(Windows& windows, const QString& folder, Outside outside) {
    if (!QDir().mkpath(folder)) {
        tell(QStringLiteral("フォルダを作れません: ") + folder);
        return false;
    }
    RouteData::RunState& run = windows.panel.run;
    for (int row = run.CurrentIndex + 1; row <= run.RecordCount; ++row) {
        run.CurrentIndex = static_cast<int16_t>(row - 1);
        windows.panel.showRow(static_cast<int16_t>(row));
        QCoreApplication::processEvents();
        const QString file = QDir(folder).filePath(
            QStringLiteral("%1-%2.png").arg(run.RouteText).arg(row, 3, 10, QLatin1Char('0')));
        if (!capture(windows, file, outside)) {
            return false;
        }
    }
    return true;
}

/// An installed copy started where nothing names a fare folder runs on its
/// demo routes, and says so once: on the display until the first route is
/// set, and on standard error.
void useDemoRoutesIfNothingElse(Windows& windows, const CommandLine::Request& request) {
    const DemoRoutes::Choice demo =
        DemoRoutes::choose(request.dataFolder, windows.options.folderInfo(), QDir::currentPath(),
                           platform::installedSamplesFolder());
    if (demo.fareFolder.isEmpty()) {
        return;
    }
    windows.options.setFareFolderForRun(demo.fareFolder);
    if (!demo.tapeFolder.isEmpty()) {
        windows.options.setTapeFolderForRun(demo.tapeFolder);
    }
    windows.display.setStopName(DemoRoutes::stripNote(), false);
    tell(DemoRoutes::fullNote(demo.fareFolder));
}

/// The route run by itself, unattended: the program ends through the same
/// end as a quit when the run reaches its last stop. A run that cannot start
/// says why and ends the program at once (1).
int startAutoRun(Windows& windows, const CommandLine::Request& request) {
    AutoDriver& driver = *windows.menu.autoRun;
    driver.pace = {request.autoSpeed, request.autoInterval};
    QObject::connect(&driver, &AutoDriver::finished, &windows.panel,
                     [&windows] { windows.panel.endRun(); });
    if (!driver.start()) {
        tell(driver.refusal());
        return 1;
    }
    tell(QStringLiteral("自動運転: ") + driver.followed() +
         QStringLiteral("、%1倍速").arg(request.autoSpeed));
    return -1;
}

/// What the command line asks once the start is done: the fare folder and
/// the route of the run, a capture that ends it.
int runRequest(Windows& windows, const CommandLine::Request& request) {
    useDemoRoutesIfNothingElse(windows, request);
    if (!request.dataFolder.isEmpty()) {
        windows.options.setFareFolderForRun(request.dataFolder);
    }
    if (!request.route.isEmpty()) {
        windows.panel.setRouteFromKeypad(request.route, request.section);
    }
    // After the route of the run: the editor's preview then takes the display.
    if (!request.editTarget.isEmpty()) {
        windows.openEditor(request.editTarget);
    }
    if (!request.recordFile.isEmpty()) {
        QCoreApplication::processEvents(); // the first picture as the start shows it
        if (!windows.menu.recorder->start(request.recordFile, DisplayRecorder::Telling::Terminal)) {
            return 1;
        }
    }
    if (request.autoRun) {
        return startAutoRun(windows, request);
    }
    if (request.captureFile.isEmpty() && request.captureFolder.isEmpty()) {
        return -1;
    }
    QCoreApplication::processEvents();
    const QString target =
        request.captureFile.isEmpty() ? request.captureFolder : request.captureFile;
    if (platform::unansweredCount() > 0) {
        tell(QStringLiteral("メッセージが出たため、画像は保存しません: ") + target);
        return 1;
    }
    const Outside outside = request.transparent ? Outside::Transparent : Outside::AsShown;
    if (!request.captureFile.isEmpty()) {
        return capture(windows, request.captureFile, outside) ? 0 : 1;
    }
    return captureEveryStop(windows, request.captureFolder, outside) ? 0 : 1;
}

} // namespace

/// The command line, read before any window can be made, so that --help and
/// a mistake need no screen.
CommandLine::Parsed readCommandLine(int argc, char** argv) {
    QCoreApplication probe(argc, argv);
    platform::installQtTranslations(probe);
    return CommandLine::parse(QCoreApplication::arguments());
}

int main(int argc, char** argv) {
    platform::giveFreedMemoryBack();
    const CommandLine::Parsed command = readCommandLine(argc, argv);
    if (!command.run) {
        std::fputs(qPrintable(command.text), command.toStandardError ? stderr : stdout);
        return command.exitCode;
    }
    const bool capturing =
        !command.request.captureFile.isEmpty() || !command.request.captureFolder.isEmpty();
    if (capturing) {
        // A capture talks to no session bus: nobody reaches its windows
        // through assistive technology, and where no bus runs, the D-Bus
        // library would look for a program to start one at every capture.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    Application app(argc, argv);
    // Alongside the windows' construction, the speech engine's slow set-up.
    speech::prepareSystemEngine();
    // Ctrl+C, kill, timeout and a logout end the run as "はい" does; one that
    // comes during the start waits for the event loop.
    platform::QuitSignals quitSignals;
    // A file-size limit fails a write, which the program reports, instead of
    // ending it: the sound server's client library asks for a 64 MiB shared
    // pool at the start, and takes private memory when refused.
    std::signal(SIGXFSZ, SIG_IGN);
    // A capture is made by a script, and an automatic run drives itself,
    // often with nobody at the screen: no box may wait for a person (what a
    // box would say goes to standard error).
    const bool unattended = capturing || command.request.autoRun;
    platform::setNobodyWaits(unattended);
    // Nor does it play a sound: the SoundFont that the start would load for
    // the first MIDI sound is left alone, and so is the route's speech, and
    // the end waits for neither.
    sound::setSoundsPrepared(!capturing);
    QApplication::setApplicationName(QStringLiteral("417"));
    QApplication::setApplicationVersion(QLatin1String(CommandLine::kVersion));
    platform::installQtTranslations(app);
    // The windows speak Japanese whatever the system's language; so do the
    // core's findings and errors that they show (the editor's check).
    platform::installMessageTranslations(app, QLocale(QLocale::Japanese, QLocale::Japan));
    fonts::installSubstitutions();
    // Beside the windows' construction, the display's panel picture.
    const PanelPicture::DrawnAhead panelPicture;
    // A capture shows no window, but in full screen, which has no frame.
    if (!capturing) {
        QApplication::setWindowIcon(AppIcon::make());
    }
    QtCompanion dialogs(FareCell::settingsPreview());
    setCompanion(&dialogs);
    if (!command.request.settingsFile.isEmpty()) {
        Settings::setSettingsFile(command.request.settingsFile);
    }
    StartChecks::run(!command.request.settingsFile.isEmpty());

    if (qgetenv(kQuitAfterFirstPaint) == "display") {
        DisplayWindow alone;
        alone.installEventFilter(new FirstPaintProbe(&alone));
        alone.blankAllCells();
        Model417::applyModelDefaults(alone);
        alone.show();
        return QApplication::exec();
    }

    // A second run on the same settings file is told so before any window.
    // A capture keeps no settings: it neither holds the lock nor looks at it.
    SettingsLock settingsLock;
    if (!capturing &&
        settingsLock.take(Settings::settingsFilePath(),
                          !unattended ? SettingsLock::Asking::Operator
                                      : SettingsLock::Asking::Nobody) == SettingsLock::Start::End) {
        return 0;
    }

    // A MIDI sound's SoundFont loads beside the whole start: its first play
    // may come as soon as the display shows.
    Announcements::Announcer::preloadSoundsOfFile(Settings::settingsFilePath());
    Windows windows;
    if (qEnvironmentVariableIsSet(kQuitAfterFirstPaint)) {
        windows.display.installEventFilter(new FirstPaintProbe(&windows.display));
    }
    windows.displaySettingsPath = DisplaySettings::pathBesideSettingsFile();
    // A capture's picture needs no window on the screen, and a script's
    // user sees none flash by.
    windows.offScreen = capturing;
    // The control panel is loaded, shown and placed in its turn, but paints
    // after the display: the display is what the operator waits for.
    windows.paintDisplayFirst();
    // The display window's load is the start of the system: it blanks the
    // cells, applies the model defaults, loads and places the control panel
    // and the window, and reads the settings file last.
    windows.start();
    windows.show();
    if (const int captured = runRequest(windows, command.request); captured >= 0) {
        if (capturing && !windows.menu.recorder->isRecording()) {
            // The pictures are written whole by now, and a capture keeps no
            // settings and holds no lock: taking the windows, the fonts and
            // the X connection apart one by one would only keep the script
            // waiting. The system takes them back at once.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(captured);
        }
        return captured;
    }
    quitSignals.setHandler([&windows](int) { windows.panel.endRun(); });
    if (qEnvironmentVariableIsSet(kSayWhenRunning)) {
        QTimer::singleShot(0, [] {
            std::fputs("running\n", stdout);
            std::fflush(stdout);
        });
    }
    const int code = QApplication::exec();
    // An end that went round the run's end (the event loop left some other
    // way) still closes the recording.
    windows.menu.recorder->stop(true);
    return code;
}
