/*
 * Presses the announcement buttons of a control panel in a loaded system and checks what is
 * spoken, how the fare run moves and which sounds are opened. A typical test writes a fare file
 * and an announcement file into two temporary folders, sets the route through the digit lists and
 * then clicks. Speech, message boxes and media commands are recorded, so each result can be read
 * straight after the click. The folders have to be in the options before a route is set, which
 * SetUp sees to.
 */
#include "core/route/FareFixtures.h"
#include "core/route/RunState.h"
#include "core/text/Cp932.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"
#include "ui/announce/SpeechRecorder.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"
#include "ui/panel/ControlPanel.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tapetest;

namespace {

struct AnnouncementPanel : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the guards are in place before
    // system is built and outlast it, while speech comes after system because it needs the panel's
    // announcer.
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio;
    QTemporaryDir fares;
    QTemporaryDir tapes;
    LoadedSystem system;
    ScopedSpeech speech{system.panel.announcer};
    DisplayWindow* form = &system.form;
    ControlPanel* panel = &system.panel;
    OptionsDialog* opt = &system.opt;

    void SetUp() override {
        system.start();
        // Folders without a trailing separator: the route set adds it.
        opt->folderBoxes[0]->setText(fares.path());
        opt->folderBoxes[1]->setText(tapes.path());
    }

    // The file name takes route as given, so pass it without leading zeros ("12", not "00012"). A
    // failed ASSERT leaves only this helper; the calling test fails but runs on.
    void writeFares(const char* route, int stops) {
        ASSERT_TRUE(writeBytes(fares.filePath(QLatin1String(route) + ".hy3"),
                               routeBytes(makeRoute(stops, 1))));
    }
    // Writes utf8 converted to CP932. Each row is the spoken text, the step flag and a further
    // field that is 0 throughout these tests.
    void writeTape(const char* fileName, const char* utf8) {
        ASSERT_TRUE(soundtest::writeBytes(tapes.filePath(QLatin1String(fileName)),
                                          cp932::encode(QString::fromUtf8(utf8))));
    }
    /// Route set from the digit lists: route digits, section digits.
    void routeSet(const char* route, const char* section) {
        // Row numbers equal digits, so "00012" selects rows 0, 0, 0, 1 and 2. The route needs five
        // digits and the section three, as the loops read that many without checking.
        for (size_t i = 0; i < 5; ++i) {
            panel->routeDigitLists[i]->setCurrentRow(route[i] - '0');
        }
        for (size_t i = 0; i < 3; ++i) {
            panel->sectionDigitLists[i]->setCurrentRow(section[i] - '0');
        }
        // Comes after all eight lists are set, so the route set works from the complete number.
        panel->resetFromLists();
    }
    // Searches the whole media log, so clear it first if earlier opens must not count. The name
    // may stand anywhere in an open command.
    bool opened(const QString& fileName) const {
        for (const sound::MciCommand& c : sound::MediaControl::instance().log()) {
            if (c.text.startsWith(QStringLiteral("open \"")) && c.text.contains(fileName)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(AnnouncementPanel, FourButtonsInAGridInsideTheFrameDisabledAtStart) {
    struct Row {
        PanelButton* button;
        const char* name;
        const char* caption;
    };
    const Row rows[] = {{panel->announceBackButton, "cmdTapeBack", "戻し"},
                        {panel->announceNextButton, "cmdTapeNext", "送り"},
                        {panel->announceStopButton, "cmdTapeStop", "■"},
                        {panel->voiceAdjustButton, "cmdTapeSet", "調整"}};
    const QRect inside(QPoint(0, 0), panel->announcementFrame->size());
    EXPECT_EQ(panel->announcementFrame->size(), QSize(86, 85));
    QRegion covered;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.button, nullptr);
        EXPECT_EQ(panel->findChild<PanelButton*>(QLatin1String(r.name)), r.button);
        EXPECT_EQ(r.button->parentWidget(), panel->announcementFrame);
        EXPECT_EQ(r.button->text(), QString::fromUtf8(r.caption));
        EXPECT_FALSE(r.button->isEnabled());
        EXPECT_TRUE(inside.contains(r.button->geometry()));
        // Tested before the button's own area is added to covered; the other way round each button
        // would overlap itself.
        EXPECT_FALSE(covered.intersects(r.button->geometry()));
        covered += r.button->geometry();
    }
    // Back and forward side by side as the stepping buttons are, stop and
    // adjust below them.
    EXPECT_LT(panel->announceBackButton->x(), panel->announceNextButton->x());
    EXPECT_EQ(panel->announceBackButton->y(), panel->announceNextButton->y());
    EXPECT_LT(panel->announceNextButton->y(), panel->announceStopButton->y());
}

TEST_F(AnnouncementPanel, RouteSetLoadsTheRoutesFileByItsNumberWithoutLeadingZeros) {
    writeFares("12", 5);
    // The capital TP, against tp in the other tests, checks that the file is found whatever the
    // case of its name.
    writeTape("12TP.csv", "一,0,0\r\n二,0,0\r\n");
    // A decoy: if the lookup used the five digits as set, this file's text would be spoken instead
    // of 一.
    writeTape("00012tp.csv", "違う,0,0\r\n");
    routeSet("00012", "001");
    EXPECT_TRUE(panel->announcementFrame->isEnabled());
    EXPECT_TRUE(panel->announceNextButton->isEnabled());
    EXPECT_TRUE(panel->voiceAdjustButton->isEnabled());
    panel->announceNextButton->click();
    EXPECT_EQ(speech.takeSpoken(), std::vector<QString>{QStringLiteral("一")});
}

TEST_F(AnnouncementPanel, AMissingOrEmptyFileDisablesTheFrameWhileTheFaresStillLoad) {
    writeFares("12", 5);
    writeFares("3", 4);
    writeTape("12tp.csv", "一,0,0\r\n");
    // Route 3 has an announcement file of zero bytes, while route 4 gets none at all; both must
    // end the same way.
    writeTape("3tp.csv", "");
    for (const char* route : {"00003", "00004"}) {
        SCOPED_TRACE(route);
        // Each pass starts from a route with announcements, so the disabled frame below is the
        // work of the second route set and not left over from the pass before.
        routeSet("00012", "001");
        ASSERT_TRUE(panel->announcementFrame->isEnabled());
        if (route[4] == '4') {
            writeFares("4", 4); // fares, but no announcements
        }
        routeSet(route, "002");
        EXPECT_FALSE(panel->announcementFrame->isEnabled());
        EXPECT_EQ(panel->run.RecordCount, 4);
        // Section 002 is index 1; route 12 was set at section 001, so this shows that the new
        // route's position was taken over.
        EXPECT_EQ(panel->run.CurrentIndex, 1);
        EXPECT_TRUE(panel->stepButtons[1]->isEnabled());
        EXPECT_TRUE(boxes.shown.empty());
    }
}

TEST_F(AnnouncementPanel, StepFlagStepsTheFareDisplayWithItsOwnSound) {
    ASSERT_TRUE(soundtest::writeWav(fares.filePath("step.wav"), 0.25f, 50));
    // Box 7 holds the sound of the forward step, which the checks on step.wav below rely on.
    opt->soundBoxes[7]->setText(fares.filePath("step.wav"));
    writeFares("12", 6);
    writeTape("12tp.csv", "一,0,0\r\n二,1,0\r\n三,0,0\r\n");
    routeSet("00012", "002");
    ASSERT_EQ(panel->run.CurrentIndex, 1);
    // Drops whatever the route set logged, so that opened() sees only what the clicks cause.
    sound::MediaControl::instance().clearLog();

    panel->announceNextButton->click(); // 一: no step
    EXPECT_EQ(panel->run.CurrentIndex, 1);
    EXPECT_FALSE(opened(QStringLiteral("step.wav")));
    panel->announceNextButton->click(); // 二: spoken, then the display steps forward
    EXPECT_EQ(panel->run.CurrentIndex, 2);
    EXPECT_TRUE(opened(QStringLiteral("step.wav")));
    // The cell shows the fare row one past the index: with CurrentIndex 2 it is row 3.
    EXPECT_EQ(form->fareCell[5]->Value(), QVariant(panel->run.FareTable[3].Values[5]));
    EXPECT_EQ(speech.takeSpoken(),
              (std::vector<QString>{QStringLiteral("一"), QStringLiteral("二")}));

    // The flag of the entry arrived at decides, not that of the one left: 二 has flag 1, but 一 has
    // 0, so the run stays at 2.
    panel->announceBackButton->click(); // back to 一: no step
    EXPECT_EQ(panel->run.CurrentIndex, 2);
}

TEST_F(AnnouncementPanel, BackAtAFirstEntryWithStepFlagStepsBackEveryPress) {
    writeFares("12", 6);
    writeTape("12tp.csv", "一,1,0\r\n二,0,0\r\n");
    // Section 004 is index 3, which leaves room for exactly three steps back: 2, 1 and 0. The
    // announcer stays on 一 meanwhile, and its flag 1 takes effect at each press.
    routeSet("00012", "004");
    ASSERT_EQ(panel->run.CurrentIndex, 3);
    panel->announceBackButton->click(); // right after the load: to 一 silently, and a step
    EXPECT_EQ(panel->announcer.index(), 1);
    EXPECT_EQ(panel->run.CurrentIndex, 2);
    EXPECT_TRUE(speech.takeSpoken().empty());
    panel->announceBackButton->click();
    panel->announceBackButton->click();
    EXPECT_EQ(panel->run.CurrentIndex, 0);
    EXPECT_TRUE(speech.takeSpoken().empty());
}

TEST_F(AnnouncementPanel, StopAndAdjustButtonsReachTheSpeechObject) {
    writeFares("12", 3);
    writeTape("12tp.csv", "一,0,0\r\n");
    routeSet("00012", "001");
    // Removes any speech calls made up to the route set, since the comparison below expects
    // exactly two.
    speech.log->calls.clear();
    panel->announceStopButton->click();
    panel->voiceAdjustButton->click();
    EXPECT_EQ(speech.log->calls,
              (std::vector<QString>{QStringLiteral("stop"), QStringLiteral("adjust:音声の調節")}));
    EXPECT_EQ(speech.log->adjustOwner, panel);
}

TEST_F(AnnouncementPanel, VersionTextCreditsTheVoice) {
    EXPECT_TRUE(ControlPanel::versionText().contains(QStringLiteral("HTS Voice \"Mei\"")));
    // The CC BY licence asks for attribution, so the voice's name and its licence both have to
    // stay in the text.
    EXPECT_TRUE(ControlPanel::versionText().contains(QStringLiteral("CC BY 3.0")));
}

namespace {

// A refused route (count 0) still loads its announcements: their step flags
// must not walk the run into rows the route does not have.
TEST_F(AnnouncementPanel, StepFlagsAfterARefusedRouteKeepTheRunOnItsFirstRow) {
    ASSERT_TRUE(writeBytes(fares.filePath("5.hy3"), routeBytes({})));
    std::string lines;
    // Every entry carries step flag 1, so each one that is reached asks the run to move forward.
    for (int i = 0; i < 20; ++i) {
        lines += "次は,1,0\r\n";
    }
    writeTape("5tp.csv", lines.c_str());
    routeSet("00005", "001");
    ASSERT_EQ(boxes.shown.size(), 1u); // the count-0 message
    ASSERT_TRUE(panel->announceNextButton->isEnabled());
    // Far more presses than the 20 entries, so pressing on at the end of the list is covered as
    // well.
    for (int press = 0; press < 300; ++press) {
        panel->announceNextButton->click();
        // An ASSERT, so the loop stops at the first press that moves the run and reports its
        // number.
        ASSERT_EQ(panel->run.CurrentIndex, 0) << press;
    }
    // Still only the message from the route set: none of the presses raised another.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

} // namespace
