#include "app/SettingsLock.h"
#include "core/platform/Twips.h"
#include "core/settings/SettingsFile.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program itself on an X server of the test's own, with or without a
// window manager: where its windows go, how they stack and what the settings
// file keeps of them, as a user sees it.

const QString kDisplayTitle = QStringLiteral("ミモザ表示盤ソフト - 型番:417");
const QString kPanelTitle = QStringLiteral("集中操作盤");
const QString kExitTitle = QStringLiteral("ミモザの終了確認");

constexpr int kWaitMs = 15000;
constexpr int kQuestionMs = 3000;

QString programPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/417");
}

/// A run of 417 on a session, its settings in a folder of the test's; killed
/// at the end if it is still running.
class ProgramRun {
public:
    ProgramRun(const XSession& x, const QString& settingsFile) : m_x(x) {
        m_process.setProcessEnvironment(x.environment());
        m_process.setWorkingDirectory(QFileInfo(settingsFile).absolutePath());
        m_process.start(programPath(), {QStringLiteral("--settings"), settingsFile});
    }
    ~ProgramRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(XSession::kStopMs);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    /// The window titled title once it shows; 0 when it does not in time.
    qulonglong window(const QString& title) const {
        std::optional<qulonglong> id;
        XSession::waitFor(
            [&] { return (id = m_x.window(m_process.processId(), title)).has_value(); }, kWaitMs);
        return id.value_or(0);
    }

    /// Ends the program as a user does: the panel's close box (Alt+F4 on the
    /// panel, as the window manager has it), then "はい" on the question.
    /// The key is pressed again while no question shows, in case the window
    /// manager was still starting. Its exit code; -1 when it did not end in
    /// time.
    int quit() {
        const qulonglong panel = window(kPanelTitle);
        std::optional<qulonglong> question;
        const bool asked = XSession::waitFor(
            [&] {
                m_x.tool(QStringLiteral("xdotool"),
                         {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                          QString::number(panel), QStringLiteral("key"), QStringLiteral("alt+F4")});
                return XSession::waitFor(
                    [&] {
                        return (question = m_x.window(m_process.processId(), kExitTitle))
                            .has_value();
                    },
                    kQuestionMs);
            },
            kWaitMs);
        if (!asked) {
            return -1;
        }
        m_x.tool(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                  QString::number(*question), QStringLiteral("key"), QStringLiteral("Return")});
        if (!m_process.waitForFinished(kWaitMs)) {
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    const XSession& m_x;
    QProcess m_process;
};

/// Skips the test where the program or the X tools are missing.
#define SKIP_WITHOUT_X(manager)                                                                    \
    do {                                                                                           \
        if (!QFileInfo(programPath()).isExecutable()) {                                            \
            GTEST_SKIP() << "417 is not built beside the tests";                                   \
        }                                                                                          \
        if (const QStringList missing = XSession::missingTools(manager); !missing.isEmpty()) {     \
            GTEST_SKIP() << "not installed: " << missing.join(QLatin1Char(' ')).toStdString();     \
        }                                                                                          \
    } while (false)

Settings::SettingsBuffer readSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return SettingsFile::decode(file.readAll());
}

bool writeSettings(const QString& path, const Settings::SettingsBuffer& buffer) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(SettingsFile::encode(buffer)) >= 0;
}

QPoint twips(QPoint px) {
    return QPoint(platform::toTwips(px.x()), platform::toTwips(px.y()));
}

TEST(WindowsUnderWindowManager, ASmallerScreenKeepsTheSavedPlacesUntilTheUserMovesAWindow) {
    SKIP_WITHOUT_X(XSession::Manager::Openbox);
    // Saved on 1280 x 800: both windows lie mostly off a 1024 x 768 screen.
    Settings::SettingsBuffer saved;
    saved.ctrlDataInfo.scrollSpeed = 1;
    saved.ctrlDataInfo.left = platform::toTwips(900);
    saved.ctrlDataInfo.top = platform::toTwips(600);
    saved.formInfo.left = platform::toTwips(700);
    saved.formInfo.top = platform::toTwips(480);
    const struct {
        const char* what;
        bool moved;
    } cases[] = {{"untouched", false}, {"both moved by the user", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("417.in4"));
        ASSERT_TRUE(writeSettings(file, saved));
        XSession x(QSize(1024, 768), XSession::Manager::Openbox);
        ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
        ProgramRun run(x, file);
        const qulonglong panel = run.window(kPanelTitle);
        const qulonglong display = run.window(kDisplayTitle);
        ASSERT_NE(panel, 0u) << run.errors().toStdString();
        ASSERT_NE(display, 0u);
        const QRect screen(0, 0, 1024, 768);
        // Fitted onto the screen, both of them, with their frames.
        EXPECT_TRUE(XSession::waitFor(
            [&] { return screen.contains(x.frame(panel)) && screen.contains(x.frame(display)); },
            kWaitMs))
            << "panel " << x.geometry(panel).x() << "," << x.geometry(panel).y() << " display "
            << x.geometry(display).x() << "," << x.geometry(display).y();
        const QPoint panelTo(40, 50);
        const QPoint displayTo(120, 90);
        if (c.moved) {
            // As a drag by the title bar does: the window manager moves the
            // frame (the display has none).
            for (const auto& [window, to] :
                 {std::pair{panel, panelTo}, std::pair{display, displayTo}}) {
                x.tool(QStringLiteral("xdotool"),
                       {QStringLiteral("windowmove"), QString::number(window),
                        QString::number(to.x()), QString::number(to.y())});
            }
            ASSERT_TRUE(XSession::waitFor(
                [&] {
                    return x.frame(panel).topLeft() == panelTo &&
                           x.frame(display).topLeft() == displayTo;
                },
                kWaitMs))
                << "panel " << x.frame(panel).x() << "," << x.frame(panel).y() << " display "
                << x.frame(display).x() << "," << x.frame(display).y();
        }
        ASSERT_EQ(run.quit(), 0) << run.errors().toStdString();
        const Settings::SettingsBuffer kept = readSettings(file);
        if (c.moved) {
            EXPECT_EQ(QPoint(kept.ctrlDataInfo.left, kept.ctrlDataInfo.top), twips(panelTo));
            EXPECT_EQ(QPoint(kept.formInfo.left, kept.formInfo.top), twips(displayTo));
        } else {
            EXPECT_EQ(kept.ctrlDataInfo.left, saved.ctrlDataInfo.left);
            EXPECT_EQ(kept.ctrlDataInfo.top, saved.ctrlDataInfo.top);
            EXPECT_EQ(kept.formInfo, saved.formInfo);
        }
    }
}

/// Whether the window manager stacks above over below; both are managed.
bool stackedAbove(const XSession& x, qulonglong above, qulonglong below) {
    const QList<qulonglong> stack = x.stacking();
    return stack.contains(below) && stack.indexOf(above) > stack.indexOf(below);
}

// The panel is a child window of the display and belongs above it: at the
// start, and when the user then brings the display forward by a click.
TEST(WindowsUnderWindowManager, TheControlPanelStaysAboveTheDisplay) {
    SKIP_WITHOUT_X(XSession::Manager::Openbox);
    const struct {
        const char* what;
        bool savedPlaces;
    } cases[] = {{"a first start", false}, {"saved places that overlap", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("417.in4"));
        if (c.savedPlaces) {
            Settings::SettingsBuffer saved;
            saved.ctrlDataInfo.scrollSpeed = 1;
            saved.ctrlDataInfo.left = platform::toTwips(300);
            saved.ctrlDataInfo.top = platform::toTwips(200);
            saved.formInfo.left = platform::toTwips(100);
            saved.formInfo.top = platform::toTwips(100);
            ASSERT_TRUE(writeSettings(file, saved));
        }
        XSession x(QSize(1024, 768), XSession::Manager::Openbox);
        ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
        ProgramRun run(x, file);
        const qulonglong panel = run.window(kPanelTitle);
        const qulonglong display = run.window(kDisplayTitle);
        ASSERT_NE(panel, 0u) << run.errors().toStdString();
        ASSERT_NE(display, 0u);
        ASSERT_TRUE(XSession::waitFor(
            [&] {
                const QList<qulonglong> stack = x.stacking();
                return stack.contains(panel) && stack.contains(display);
            },
            kWaitMs));
        EXPECT_TRUE(XSession::waitFor([&] { return stackedAbove(x, panel, display); }, kWaitMs))
            << "the display covers the panel at the start";
        // The panel active, then a click on a part of the display that the
        // panel leaves free.
        x.tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                           QStringLiteral("--sync"), QString::number(panel)});
        const QRect shown = x.geometry(display);
        const QPoint free = shown.topLeft() + QPoint(8, 8);
        x.tool(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(free.x()), QString::number(free.y()),
                QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(XSession::waitFor(
            [&] {
                return x
                    .tool(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
                    .contains(QStringLiteral("0x%1").arg(display, 0, 16));
            },
            kWaitMs))
            << "the click did not bring the display forward";
        EXPECT_TRUE(stackedAbove(x, panel, display))
            << "the display covers the panel after a click";
    }
}

} // namespace

namespace {

TEST(WindowsWithoutWindowManager, FullScreenKeptBesideTheSettingsCoversTheScreenAtStart) {
    SKIP_WITHOUT_X(XSession::Manager::None);
    const struct {
        const char* what;
        QSize screen;
        int scale;                       ///< 0: the file, written by hand, keeps full screen alone
        std::optional<QPoint> displayAt; ///< the settings file's place; none: no file
    } cases[] = {
        {"a first start", {1024, 768}, 1, std::nullopt},
        {"a saved place", {1024, 768}, 1, QPoint(100, 80)},
        {"a saved place at twice the size", {1920, 1080}, 2, QPoint(100, 80)},
        {"three times on a large screen", {1920, 1080}, 3, QPoint(300, 200)},
        {"three times on a small screen", {800, 600}, 3, QPoint(300, 200)},
        {"full screen alone, written by hand", {1024, 768}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("417.in4"));
        if (c.displayAt) {
            Settings::SettingsBuffer saved;
            saved.ctrlDataInfo.scrollSpeed = 1;
            saved.formInfo.left = platform::toTwips(c.displayAt->x());
            saved.formInfo.top = platform::toTwips(c.displayAt->y());
            ASSERT_TRUE(writeSettings(file, saved));
        }
        QFile ini(dir.filePath(QStringLiteral("417.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        const QString scale = c.scale > 0 ? QStringLiteral("Scale=%1\n").arg(c.scale) : QString();
        ini.write((QStringLiteral("[Display]\n") + scale + QStringLiteral("FullScreen=true\n"))
                      .toLatin1());
        ini.close();
        XSession x(c.screen, XSession::Manager::None);
        ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
        ProgramRun run(x, file);
        const qulonglong display = run.window(kDisplayTitle);
        ASSERT_NE(display, 0u) << run.errors().toStdString();
        // The panel is on the screen as well.
        EXPECT_NE(run.window(kPanelTitle), 0u);
        EXPECT_TRUE(XSession::waitFor(
            [&] { return x.geometry(display) == QRect(QPoint(0, 0), c.screen); }, kWaitMs))
            << x.geometry(display).x() << "," << x.geometry(display).y() << " "
            << x.geometry(display).width() << "x" << x.geometry(display).height();
    }
}

// A capture keeps no settings, and nobody reaches its windows through
// assistive technology: it looks at no settings lock (a run that holds it
// hears of no note), and talks to no session bus, so that where none runs it
// starts no program to launch one. Its picture is written all the same.
TEST(WindowsWithoutWindowManager, ACaptureLeavesTheSettingsLockAndTheSessionBusAlone) {
    SKIP_WITHOUT_X(XSession::Manager::None);
    XSession x(QSize(1024, 768), XSession::Manager::None);
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("417.in4"));
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QLockFile held(SettingsLock::lockPath(settings));
    ASSERT_TRUE(held.tryLock(0));
    // The D-Bus library looks for dbus-launch on the path to start a bus.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString launched = dir.filePath(QStringLiteral("launched"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile launcher(bin + QStringLiteral("/dbus-launch"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\n: > \"$FARE417_TEST_LAUNCHED\"\nexit 1\n");
    launcher.close();
    launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = x.environment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("FARE417_TEST_LAUNCHED"), launched);
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QStringLiteral(FARE417_SAMPLES));
    run.start(programPath(), {QStringLiteral("--settings"), settings, QStringLiteral("--route"),
                              QStringLiteral("12"), QStringLiteral("--capture"), shot});
    ASSERT_TRUE(run.waitForFinished(kWaitMs));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
    EXPECT_FALSE(errors.contains(SettingsLock::note(settings, QCoreApplication::applicationPid())))
        << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(launched));
}

} // namespace
