#include "ui/info/RunInfo.h"

#include "app/DisplayMenu.h"
#include "audio/output/SoundChannels.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RunInfoTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    // Declared after the clock, message box and companion guards, so it is built while they are in
    // place and destroyed before they go. The two references below point into it and must stay
    // after it.
    LoadedSystem system;
    ControlPanel& panel = system.panel;
    DisplayMenu& menu = system.windows.menu;
    const QString samples = QStringLiteral(FARE417_SAMPLES);

    RunInfoTest() {
        SoundChannels::forgetLastProblem();
        // Both folders go in before start(), so the system comes up with the sample data.
        system.opt.folderBoxes[0]->setText(samples);
        system.opt.folderBoxes[1]->setText(samples);
        system.start();
    }
    ~RunInfoTest() override { SoundChannels::forgetLastProblem(); }

    /// The window's value of the field called name.
    QString shown(const QString& name) const {
        // The position in names() is used as the index into values, so the two must keep the same
        // order. An unknown name or an unopened window gives a placeholder text, which fails the
        // comparison instead of crashing.
        const qsizetype i = RunInfo::names().indexOf(name);
        return i >= 0 && menu.runInfoWindow != nullptr
                   ? menu.runInfoWindow->values[static_cast<size_t>(i)]->text()
                   : QStringLiteral("(no field)");
    }
};

// The window opens from the menu and follows the run as it goes: a route
// set, a step, the late-night check.
TEST_F(RunInfoTest, TheWindowFollowsTheRouteSetAndEachStep) {
    menu.runInfo->trigger();
    ASSERT_NE(menu.runInfoWindow, nullptr);
    EXPECT_TRUE(menu.runInfoWindow->isVisible());
    EXPECT_EQ(menu.runInfoWindow->windowTitle(), QStringLiteral("運行情報"));
    EXPECT_EQ(shown(QStringLiteral("運賃データのフォルダ")),
              QDir::toNativeSeparators(QDir(samples).absolutePath()));
    EXPECT_EQ(shown(QStringLiteral("系統")), QStringLiteral("（なし）"));
    EXPECT_EQ(shown(QStringLiteral("停留所")), QStringLiteral("（なし）"));

    // The window is already open and is not triggered again, so the new texts must come from its
    // own refresh.
    panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    const int count = panel.run.RecordCount;
    // The test steps to record 2 and reads FareTable[2] below, so a shorter route stops here.
    ASSERT_GT(count, 2);
    EXPECT_EQ(shown(QStringLiteral("系統")), QStringLiteral("12（区間 1 から）"));
    EXPECT_EQ(shown(QStringLiteral("停留所")), QStringLiteral("1 / %1　みどり台駅北口").arg(count));
    const Announcements::Announcer& announcer = panel.announcer;
    ASSERT_GT(announcer.count(), 0);
    // Entries count from 0 while the window counts from 1, so entries()[0] is shown as "1 /
    // count".
    const Announcements::TapeEntry& first = announcer.entries()[0];
    EXPECT_EQ(shown(QStringLiteral("次の放送")),
              QStringLiteral("1 / %1　%2（%3）")
                  .arg(announcer.count())
                  .arg(first.SpeakText, first.StepFlag == 1 ? QStringLiteral("表示も送ります")
                                                            : QStringLiteral("表示は送りません")));
    EXPECT_EQ(shown(QStringLiteral("深夜料金")), QStringLiteral("切"));

    panel.stepButtons[1]->click();
    EXPECT_EQ(shown(QStringLiteral("停留所")),
              QStringLiteral("2 / %1　%2").arg(count).arg(panel.run.FareTable[2].StopName));
    panel.lateNightCheck->click();
    EXPECT_EQ(shown(QStringLiteral("深夜料金")), QStringLiteral("入"));
    panel.stepButtons[0]->click();
    EXPECT_TRUE(shown(QStringLiteral("停留所")).startsWith(QStringLiteral("1 / ")));
}

// A sound that could not be played is named there, with why.
TEST_F(RunInfoTest, ASoundThatCouldNotBePlayedIsNamed) {
    const QString missing = dir.filePath(QStringLiteral("reset.wav"));
    // The path is set after start() and the file is not created, so setting the route is what runs
    // into it.
    system.opt.soundBoxes[0]->setText(missing);
    menu.runInfo->trigger();
    EXPECT_EQ(shown(QStringLiteral("鳴らせなかった音")), QStringLiteral("（なし）"));
    panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    EXPECT_EQ(shown(QStringLiteral("鳴らせなかった音")),
              QStringLiteral("音のファイルがありません：") + missing);
    // A file of a kind that is not played is named too.
    const QString text = dir.filePath(QStringLiteral("reset.txt"));
    {
        // The inner scope closes the file before play() looks at it. As the file exists, the
        // message for a missing file cannot be the one reported.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    SoundChannels::play(text, QStringLiteral("S1"), 0, 0);
    EXPECT_EQ(SoundChannels::lastProblem(), QStringLiteral("鳴らせない種類の音です：") + text);
}

// I opens the window from either window, as F1 the guide.
TEST_F(RunInfoTest, TheKeyIOpensItInEitherWindow) {
    system.form.show();
    panel.show();
    for (QWidget* window : {static_cast<QWidget*>(&system.form), static_cast<QWidget*>(&panel)}) {
        // Hidden again so that the second round cannot pass on the window left open by the first.
        if (menu.runInfoWindow != nullptr) {
            menu.runInfoWindow->hide();
        }
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window);
        // With a null widget QTest sends the key to the widget that has the focus, or else to the
        // active window, as real typing would go.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_I);
        ASSERT_NE(menu.runInfoWindow, nullptr) << window->objectName().toStdString();
        EXPECT_TRUE(menu.runInfoWindow->isVisible()) << window->objectName().toStdString();
    }
    EXPECT_TRUE(DisplayMenu::guideText().contains(QStringLiteral("I 運行情報")));
}

} // namespace
