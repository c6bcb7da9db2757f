#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

/// The program 417 as built beside the tests.
inline QString programPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/417");
}

/// How a command run by runCommand ended: its exit code (-1 when it did not
/// end by itself) and what it said on standard error.
struct Ran {
    int exitCode = -1;
    QString err;
};

/// Runs a command as a script would, in the samples folder. A run that has
/// not ended within a minute waits on something: it is killed, and fails the
/// test.
inline Ran
runCommand(const QString& command, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess run;
    run.setWorkingDirectory(QStringLiteral(FARE417_SAMPLES));
    run.setProcessEnvironment(environment);
    run.start(command, arguments);
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished(10000);
        ADD_FAILURE() << "the run did not end: " << run.readAllStandardError().toStdString();
        return {};
    }
    if (run.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the run crashed: " << run.readAllStandardError().toStdString();
        return {};
    }
    return {run.exitCode(), QString::fromUtf8(run.readAllStandardError())};
}

/// Starts program as from a terminal, in the samples folder with arguments,
/// offscreen, on the sound driver given, every user folder inside home and
/// extra set over the environment; then waits, within boundMs, until its
/// event loop runs (FARE417_SAY_WHEN_RUNNING). False when it does not.
inline bool startUntilRunning(QProcess& process, const QString& program,
                              const QStringList& arguments, const QString& home,
                              const QProcessEnvironment& extra = QProcessEnvironment(),
                              const QString& audioDriver = QStringLiteral("dummy"),
                              int boundMs = 60000) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FARE417_SAY_WHEN_RUNNING"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), audioDriver);
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME"}) {
        env.insert(QLatin1String(name), home);
    }
    for (const QString& name : extra.keys()) {
        env.insert(name, extra.value(name));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QStringLiteral(FARE417_SAMPLES));
    process.start(program, arguments);
    QByteArray out;
    const QDeadlineTimer deadline(boundMs);
    while (!out.contains("running\n")) {
        if (deadline.hasExpired() ||
            !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
        out += process.readAllStandardOutput();
    }
    return true;
}
