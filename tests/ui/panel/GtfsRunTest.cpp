/*
 * Converts route MK31 of the sample feed into a temporary folder, points both folder boxes at it,
 * and drives the route through the digit lists and the announce button. After each press the test
 * compares what was spoken, where the run stands and what the first fare cell shows with one row
 * of the loaded table. The conversion has to come before the reset, because the reset reads the
 * files it wrote.
 */
#include "core/gtfs/GtfsFixtures.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"
#include "ui/announce/SpeechRecorder.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/options/OptionsDialog.h"
#include "ui/panel/ControlPanel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An imported route runs on the control panel as an operator runs it: the
// route set loads both files, and every "送り" speaks the next stop and,
// from the second announcement on, steps the display to the stop it names.
TEST(GtfsRun, AnImportedRouteRunsWithItsAnnouncements) {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio;
    QTemporaryDir dir;
    LoadedSystem system;
    tapetest::ScopedSpeech speech{system.panel.announcer};
    system.start();
    ASSERT_EQ(runTool({QStringLiteral("fromgtfs"), sampleFeed(), dir.path(),
                       QStringLiteral("--route"), QStringLiteral("MK31")})
                  .code,
              Hy3Tool::kExitOk);
    system.opt.folderBoxes[0]->setText(dir.path());
    system.opt.folderBoxes[1]->setText(dir.path());
    ControlPanel& panel = system.panel;
    const char route[] = "00031";
    // Each list's row number is its digit, so "00031" selects rows 0, 0, 0, 3 and 1.
    for (int i = 0; i < 5; ++i) {
        panel.routeDigitLists[static_cast<std::size_t>(i)]->setCurrentRow(route[i] - '0');
    }
    // The three section digits become 0, 0 and 1: the run starts from section 1.
    for (std::size_t i = 0; i < 3; ++i) {
        panel.sectionDigitLists[i]->setCurrentRow(i == 2 ? 1 : 0);
    }
    panel.resetFromLists();
    ASSERT_TRUE(boxes.shown.empty());
    // Stops the test here if the table is short, as the loop below indexes rows 1 to 36.
    ASSERT_EQ(panel.run.RecordCount, 36);
    ASSERT_TRUE(panel.announceNextButton->isEnabled());

    for (int k = 1; k <= 36; ++k) {
        SCOPED_TRACE(k);
        panel.announceNextButton->click();
        const RouteData::FareRow& row = panel.run.FareTable[k];
        EXPECT_EQ(speech.takeSpoken(),
                  std::vector<QString>{QStringLiteral("次は、") + row.StopName +
                                       QStringLiteral("です。")});
        // FareTable counts from 1 and CurrentIndex from 0: after press 36 the row is 36 and the
        // index 35.
        EXPECT_EQ(panel.run.CurrentIndex, k - 1);
        EXPECT_EQ(system.form.fareCell[1]->Value(), QVariant(row.Values[1]));
    }
    EXPECT_EQ(panel.run.FareTable[36].StopName, QStringLiteral("ダム湖公園"));
    EXPECT_EQ(panel.run.FareTable[36].Values[1], 680);
    EXPECT_EQ(panel.run.FareTable[14].StopName, QStringLiteral("吉野町"));
}

} // namespace
