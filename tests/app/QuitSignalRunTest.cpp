#include "support/ProgramRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr int kStartBoundMs = 60000;
constexpr int kEndBoundMs = 30000;
/// Below the 64 MiB a sound server's client library once asked for at start.
constexpr rlim_t kFileSizeLimit = rlim_t{1} << 20;

QString builtProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/417");
}

/// The program run as from a terminal, on route 12 of the samples, its
/// settings file and every user folder inside dir.
struct ProgramRun {
    QTemporaryDir dir;
    QProcess process;
    QString program = builtProgram();
    QString settingsFile = dir.filePath(QStringLiteral("417.in4"));
    /// Set over the environment the run is given.
    QProcessEnvironment extraEnvironment;

    /// Starts it with the sound driver given and waits, within a bound,
    /// until its event loop runs.
    bool startAndWaitUntilRunning(const QString& audioDriver = QStringLiteral("dummy")) {
        return startUntilRunning(process, program,
                                 {QStringLiteral("--route"), QStringLiteral("12"),
                                  QStringLiteral("--settings"), settingsFile},
                                 dir.path(), extraEnvironment, audioDriver, kStartBoundMs);
    }

    void signal(int number) const { ::kill(static_cast<pid_t>(process.processId()), number); }

    /// Waits for the end, bounded; a run still going is killed.
    bool waitForEnd() {
        if (process.waitForFinished(kEndBoundMs)) {
            return true;
        }
        process.kill();
        process.waitForFinished();
        return false;
    }

    std::string standardError() { return process.readAllStandardError().toStdString(); }
};

bool settingsWritten(const QString& path) {
    return QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
}

// Ctrl+C, kill (and timeout), and a logout end the program as "はい" in the
// exit question does: exit code 0 with the settings saved.
TEST(QuitSignalRun, EachQuitSignalEndsTheRunWithItsSettingsSaved) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        ProgramRun run;
        ASSERT_TRUE(run.startAndWaitUntilRunning()) << run.standardError();
        ASSERT_FALSE(QFileInfo::exists(run.settingsFile));
        run.signal(number);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.standardError();
        EXPECT_EQ(run.process.exitCode(), 0) << run.standardError();
        EXPECT_TRUE(settingsWritten(run.settingsFile));
    }
}

// A second signal does not wait for the first one's ending: it has the
// signal's default action. Both are sent while the program is stopped, so
// that they arrive together, however busy the machine is.
TEST(QuitSignalRun, ASecondSignalEndsTheRunAtOnce) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    ProgramRun run;
    ASSERT_TRUE(run.startAndWaitUntilRunning()) << run.standardError();
    const auto pid = static_cast<pid_t>(run.process.processId());
    run.signal(SIGSTOP);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT), 0);
    run.signal(SIGINT);
    run.signal(SIGTERM);
    run.signal(SIGCONT);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(run.process.exitCode() == SIGINT || run.process.exitCode() == SIGTERM)
        << run.process.exitCode();
}

/// A helper program of a test (an X server, a window manager), ended with
/// the test.
struct BackgroundProcess : QProcess {
    ~BackgroundProcess() override {
        terminate();
        if (!waitForFinished(kEndBoundMs)) {
            kill();
            waitForFinished();
        }
    }
};

/// Runs tool (a program of the X server's tools) to its end, within the bound;
/// its standard output, or empty when it failed.
QByteArray runTool(const QString& tool, const QStringList& arguments,
                   const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    if (!process.waitForFinished(kStartBoundMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               ? process.readAllStandardOutput().trimmed()
               : QByteArray();
}

// With the exit question open (the window manager's Alt+F4 on the control
// panel), a signal still ends the run with its settings saved and exit code
// 0. A virtual X server with a window manager, as a desktop has.
TEST(QuitSignalRun, ASignalWhileTheExitQuestionIsOpenEndsTheRun) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || openbox.isEmpty() || xdotool.isEmpty()) {
        GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
    }
    BackgroundProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1280x800x24")});
    QByteArray display;
    const QDeadlineTimer deadline(kStartBoundMs);
    while (!display.contains('\n') &&
           server.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        display += server.readAllStandardOutput();
    }
    ASSERT_TRUE(display.contains('\n')) << "the X server did not start";
    const QString displayName = QLatin1Char(':') + QString::fromLatin1(display.trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), displayName);
    BackgroundProcess manager;
    manager.setProcessEnvironment(env);
    manager.start(openbox, {});
    ASSERT_FALSE(runTool(xdotool,
                         {QStringLiteral("search"), QStringLiteral("--sync"),
                          QStringLiteral("--class"), QStringLiteral("openbox")},
                         env)
                     .isEmpty());

    ProgramRun run;
    run.extraEnvironment.insert(QStringLiteral("DISPLAY"), displayName);
    run.extraEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ASSERT_TRUE(run.startAndWaitUntilRunning()) << run.standardError();
    // The panel exists before it is mapped (it shows once the display has),
    // and the window manager may still be giving the focus around when the
    // key comes: the close is asked again until the question is there.
    const QByteArray panel = runTool(xdotool,
                                     {QStringLiteral("search"), QStringLiteral("--sync"),
                                      QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      QStringLiteral("集中操作盤")},
                                     env)
                                 .split('\n')
                                 .front();
    ASSERT_FALSE(panel.isEmpty());
    const QStringList closePanel{QStringLiteral("windowactivate"),   QStringLiteral("--sync"),
                                 QString::fromLatin1(panel),         QStringLiteral("key"),
                                 QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")};
    const QStringList findQuestion{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), QStringLiteral("ミモザの終了確認")};
    bool asked = false;
    const QDeadlineTimer askedBy(kStartBoundMs);
    while (!asked && !askedBy.hasExpired()) {
        runTool(xdotool, closePanel, env);
        const QDeadlineTimer shownBy(2000);
        while (!asked && !shownBy.hasExpired()) {
            asked = !runTool(xdotool, findQuestion, env).isEmpty();
            if (!asked) {
                QThread::msleep(50); // the X server's time, not the program's
            }
        }
    }
    ASSERT_TRUE(asked) << "the exit question did not show";
    EXPECT_FALSE(QFileInfo::exists(run.settingsFile));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.standardError();
    EXPECT_EQ(run.process.exitCode(), 0) << run.standardError();
    EXPECT_TRUE(settingsWritten(run.settingsFile));
}

// Without the voice "mei" the speech is eSpeak NG's. Under a file-size limit
// far below 64 MiB, with SIGXFSZ at its default, the program starts, prepares
// the route's announcements in memory and ends normally, on the null sound
// device and on the sound server's driver alike.
TEST(QuitSignalRun, WithoutTheVoiceMeiAFileSizeLimitDoesNotEndTheRun) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    for (const char* driver : {"dummy", "pulseaudio"}) {
        SCOPED_TRACE(driver);
        ProgramRun run;
        // A copy of its own, away from a voice installed beside the build.
        run.program = run.dir.filePath(QStringLiteral("bin/417"));
        ASSERT_TRUE(QDir(run.dir.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::copy(builtProgram(), run.program));
        QDir up(run.dir.filePath(QStringLiteral("bin")));
        for (int level = 0; level <= 3; ++level) {
            if (QFileInfo::exists(up.filePath(QStringLiteral(".deps/voice/mei")))) {
                GTEST_SKIP() << "the voice mei is installed above " << qPrintable(up.path());
            }
            up.cdUp();
        }
        if (QFileInfo::exists(QStringLiteral("/usr/share/hts-voice/mei"))) {
            GTEST_SKIP() << "the voice mei is installed for the whole system";
        }
        run.process.setChildProcessModifier([] {
            const struct rlimit limit { kFileSizeLimit, kFileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
        });
        ASSERT_TRUE(run.startAndWaitUntilRunning(QLatin1String(driver))) << run.standardError();
        run.signal(SIGTERM);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.standardError();
        EXPECT_EQ(run.process.exitCode(), 0) << run.standardError();
        EXPECT_TRUE(settingsWritten(run.settingsFile));
    }
}

} // namespace
