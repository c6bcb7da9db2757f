#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program itself, started as a script would: `417 --route 12 --capture`
// ends on route 12's first stop, the very picture the wired windows show.
TEST(CaptureRun, RouteTwelveFromTheCommandLineStartsOnItsFirstStop) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/417");
    if (!QFileInfo(program).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QProcess run;
    run.setWorkingDirectory(QStringLiteral(FARE417_SAMPLES));
    run.start(program,
              {QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--settings"),
               dir.filePath(QStringLiteral("417.in4")), QStringLiteral("--capture"), shot});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage captured = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(captured.size(), QSize(652, 302));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("417.in4")))); // nothing saved

    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    system.opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
    system.start();
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QString());
    ASSERT_EQ(system.panel.run.FareTable[1].StopName, QStringLiteral("みどり台駅北口"));
    EXPECT_EQ(captured, system.form.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

} // namespace
