#pragma once

#include <QCoreApplication>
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
