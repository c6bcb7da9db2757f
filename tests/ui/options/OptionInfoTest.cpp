/*
 * Moves settings records 1 to 6 between the shared settings buffer and the options dialog in both
 * directions. restoreSettings() puts the buffer into the controls and captureSettings() reads the
 * controls back, and neither takes an argument, so a test has to load Settings::buffer() before it
 * restores. A table of small edits, with the controls they must reach, drives the first two tests,
 * one edit at a time and then together. The others cover groups with nothing selected, zero and -1
 * values, records that capture must leave alone, the order of a restore and values that a control
 * refuses.
 */
#include "ui/options/OptionsFixture.h"

#include "support/SettingsBuffers.h"
#include "ui/display/FareCell.h"

#include <functional>

using Settings::SettingsBuffer;

namespace {

using Edit = std::function<void(SettingsBuffer&)>;
using Values = QMap<QString, QVariant>;

/// One field (or group) of records 1 to 6 and the controls it must land in.
struct FieldCase {
    // Printed with a failure, since the cases share one loop and the line number alone does not
    // tell them apart.
    const char* what;
    // Applied to a copy of the baseline, so it sets just the fields under test.
    Edit edit;
    // Keyed by the control names that savedOptions() uses. A control that is not listed is
    // expected to keep its baseline value.
    Values controls;
};

// Built once and shared by two tests. The order matters to the test that applies the edits one
// after another to the same buffer, where a later case overrides an earlier one on the same field.
const std::vector<FieldCase>& fieldCases() {
    static const std::vector<FieldCase> cases = {
        {"folderInfo.fareFolder",
         [](auto& b) { b.folderInfo.fareFolder = "C:\\bus\\運賃"; },
         {{"Text2(0)", "C:\\bus\\運賃"}}},
        {"folderInfo.tapeFolder",
         [](auto& b) { b.folderInfo.tapeFolder = "/home/u/tape"; },
         {{"Text2(1)", "/home/u/tape"}}},
        {"panelInfo.autoSeiriNum", [](auto& b) { b.panelInfo.autoSeiriNum = 0; }, {{"Check1", 0}}},
        {"panelInfo.autoSeiriNum grayed",
         [](auto& b) { b.panelInfo.autoSeiriNum = 2; },
         {{"Check1", 2}}},
        {"panelInfo.seiriColourOff",
         [](auto& b) { b.panelInfo.seiriColourOff = 0x010203; },
         {{"Command5(0)", 0x010203u}}},
        {"panelInfo.seiriColourOn1",
         [](auto& b) { b.panelInfo.seiriColourOn1 = 0x040506; },
         {{"Command5(1)", 0x040506u}}},
        {"panelInfo.seiriColourOn2",
         [](auto& b) { b.panelInfo.seiriColourOn2 = 0x070809; },
         {{"Command5(2)", 0x070809u}}},
        {"panelInfo.seiriNumMode",
         [](auto& b) { b.panelInfo.seiriNumMode = 11; },
         {{"Combo2", 11}}},
        {"panelInfo.leadingZero", [](auto& b) { b.panelInfo.leadingZero = 1; }, {{"Check2", 1}}},
        {"panelInfo.builtInPanels/panelsPerState",
         [](auto& b) {
             // An option pair is stored as two flags, -1 for selected and 0 for cleared. Both are
             // set here because the buttons exclude each other and the capture must give both
             // back: 0 and -1 become Option3(0) off and Option3(1) on.
             b.panelInfo.builtInPanels = 0;
             b.panelInfo.panelsPerState = -1;
         },
         {{"Option3(0)", false}, {"Option3(1)", true}}},
        {"panelInfo.offBuiltIn/offUser",
         [](auto& b) {
             // The control index does not follow the field order: offBuiltIn belongs to Option3(7)
             // and offUser to Option3(6).
             b.panelInfo.offBuiltIn = 0;
             b.panelInfo.offUser = -1;
         },
         {{"Option3(7)", false}, {"Option3(6)", true}}},
        {"panelInfo.on1BuiltIn/on1User",
         [](auto& b) {
             b.panelInfo.on1BuiltIn = 0;
             b.panelInfo.on1User = -1;
         },
         {{"Option3(3)", false}, {"Option3(2)", true}}},
        {"panelInfo.on2BuiltIn/on2User",
         [](auto& b) {
             // Here the built-in choice has the lower index, 4, and the user's choice 5, the
             // reverse of the two pairs above.
             b.panelInfo.on2BuiltIn = 0;
             b.panelInfo.on2User = -1;
         },
         {{"Option3(4)", false}, {"Option3(5)", true}}},
        {"panelInfo.panelFile[0]",
         [](auto& b) { b.panelInfo.panelFile[0] = "off.bmp"; },
         {{"txtSelectPanel(0)", "off.bmp"}}},
        {"panelInfo.panelFile[1]",
         [](auto& b) { b.panelInfo.panelFile[1] = "on1.gif"; },
         {{"txtSelectPanel(1)", "on1.gif"}}},
        {"panelInfo.panelFile[2]",
         [](auto& b) { b.panelInfo.panelFile[2] = "on2.jpg"; },
         {{"txtSelectPanel(2)", "on2.jpg"}}},
        {"degitInfo.backColour",
         [](auto& b) { b.degitInfo.backColour = 0x0A0B0C; },
         {{"Command8(0)", 0x0A0B0Cu}}},
        {"degitInfo.unlitColour",
         [](auto& b) { b.degitInfo.unlitColour = 0x0D0E0F; },
         {{"Command8(1)", 0x0D0E0Fu}}},
        {"degitInfo.litColour",
         [](auto& b) { b.degitInfo.litColour = 0x101112; },
         {{"Command8(2)", 0x101112u}}},
        {"degitInfo.showPosition",
         [](auto& b) { b.degitInfo.showPosition = 1; },
         {{"Check3(0)", 1}}},
        {"degitInfo.positionCell",
         [](auto& b) { b.degitInfo.positionCell = 29; },
         {{"Combo4(0)", 29}}},
        {"degitInfo.countFromZero",
         [](auto& b) { b.degitInfo.countFromZero = 1; },
         {{"Check3(4)", 1}}},
        {"degitInfo.showTicketNo",
         [](auto& b) { b.degitInfo.showTicketNo = 1; },
         {{"Check3(1)", 1}}},
        {"degitInfo.ticketNoCell",
         [](auto& b) { b.degitInfo.ticketNoCell = 5; },
         {{"Combo4(1)", 5}}},
        {"degitInfo.showRoute", [](auto& b) { b.degitInfo.showRoute = 2; }, {{"Check3(2)", 2}}},
        {"degitInfo.routeCell", [](auto& b) { b.degitInfo.routeCell = 6; }, {{"Combo4(2)", 6}}},
        {"degitInfo.showColumn", [](auto& b) { b.degitInfo.showColumn = 1; }, {{"Check3(3)", 1}}},
        {"degitInfo.column", [](auto& b) { b.degitInfo.column = 149; }, {{"Combo4(4)", 149}}},
        {"degitInfo.columnCell", [](auto& b) { b.degitInfo.columnCell = 7; }, {{"Combo4(3)", 7}}},
        {"chimeiInfo.backColour",
         [](auto& b) { b.chimeiInfo.backColour = 0x131415; },
         {{"Command9(0)", 0x131415u}}},
        {"chimeiInfo.textColour",
         [](auto& b) { b.chimeiInfo.textColour = 0x161718; },
         {{"Command9(1)", 0x161718u}}},
        {"chimeiInfo.fontMode", [](auto& b) { b.chimeiInfo.fontMode = 4; }, {{"Combo3", 4}}},
        {"chimeiInfo.bold", [](auto& b) { b.chimeiInfo.bold = 1; }, {{"Check4", 1}}},
        {"chimeiInfo.tsugiwaMode", [](auto& b) { b.chimeiInfo.tsugiwaMode = 2; }, {{"Combo6", 2}}},
        {"chimeiInfo.tsugiwaColour",
         [](auto& b) { b.chimeiInfo.tsugiwaColour = 0x191A1B; },
         {{"Command9(2)", 0x191A1Bu}}},
        {"chimeiInfo.tsugiwaFontMode",
         [](auto& b) { b.chimeiInfo.tsugiwaFontMode = 3; },
         {{"Combo5", 3}}},
        {"chimeiInfo.tsugiwaBold", [](auto& b) { b.chimeiInfo.tsugiwaBold = 2; }, {{"Check5", 2}}},
        {"soundInfo.routeSound",
         [](auto& b) { b.soundInfo.routeSound = "route.wav"; },
         {{"txtSelectSound(0)", "route.wav"}}},
        {"soundInfo.resetSound",
         [](auto& b) { b.soundInfo.resetSound = "reset.mp3"; },
         {{"txtSelectSound(1)", "reset.mp3"}}},
        {"soundInfo.stepFixed/stepByColumn",
         [](auto& b) {
             b.soundInfo.stepFixed = 0;
             b.soundInfo.stepByColumn = -1;
         },
         {{"Option2(0)", false}, {"Option2(1)", true}}},
        {"soundInfo.stepSync/stepAsync",
         [](auto& b) {
             // This case selects the first button of its pair, while the matching tape case below
             // selects the second.
             b.soundInfo.stepSync = -1;
             b.soundInfo.stepAsync = 0;
         },
         {{"Option6(0)", true}, {"Option6(1)", false}}},
        {"soundInfo.stepSound",
         [](auto& b) { b.soundInfo.stepSound = "step.wav"; },
         {{"txtSelectSound(7)", "step.wav"}}},
        {"soundInfo.stepColumn", [](auto& b) { b.soundInfo.stepColumn = 39; }, {{"Combo1", 39}}},
        {"soundInfo.stepSoundByValue[0]",
         [](auto& b) { b.soundInfo.stepSoundByValue[0] = "v1.wav"; },
         {{"txtSelectSound(8)", "v1.wav"}}},
        {"soundInfo.stepSoundByValue[1]",
         [](auto& b) { b.soundInfo.stepSoundByValue[1] = "v2.wav"; },
         {{"txtSelectSound(9)", "v2.wav"}}},
        {"soundInfo.stepSoundByValue[2]",
         [](auto& b) { b.soundInfo.stepSoundByValue[2] = "v3.mid"; },
         {{"txtSelectSound(10)", "v3.mid"}}},
        {"soundInfo.tapeFixed/tapeByFlag",
         [](auto& b) {
             b.soundInfo.tapeFixed = 0;
             b.soundInfo.tapeByFlag = -1;
         },
         {{"Option2(2)", false}, {"Option2(3)", true}}},
        {"soundInfo.tapeSync/tapeAsync",
         [](auto& b) {
             b.soundInfo.tapeSync = 0;
             b.soundInfo.tapeAsync = -1;
         },
         {{"Option7(0)", false}, {"Option7(1)", true}}},
        {"soundInfo.tapeSound",
         [](auto& b) { b.soundInfo.tapeSound = "tape.wav"; },
         {{"txtSelectSound(3)", "tape.wav"}}},
        {"soundInfo.tapeSoundByFlag[0]",
         [](auto& b) { b.soundInfo.tapeSoundByFlag[0] = "f1.wav"; },
         {{"txtSelectSound(4)", "f1.wav"}}},
        {"soundInfo.tapeSoundByFlag[1]",
         [](auto& b) { b.soundInfo.tapeSoundByFlag[1] = "f2.wav"; },
         {{"txtSelectSound(5)", "f2.wav"}}},
        {"soundInfo.tapeSoundByFlag[2]",
         [](auto& b) { b.soundInfo.tapeSoundByFlag[2] = "f3.wav"; },
         {{"txtSelectSound(6)", "f3.wav"}}},
        {"seiriPrevInfo.usePreview",
         [](auto& b) { b.seiriPrevInfo.usePreview = 1; },
         {{"chkUseSeiriPrev", 1}}},
        {"seiriPrevInfo.pluginFile",
         [](auto& b) { b.seiriPrevInfo.pluginFile = "/plg/a.4SP"; },
         {{"txtSeiriPlgDir", "/plg/a.4SP"}}},
        {"seiriPrevInfo.dateNow/dateAtRoute",
         [](auto& b) {
             // The date choice has three flags and this edit sets two, so it relies on a baseline
             // in which dateFixed is cleared.
             b.seiriPrevInfo.dateNow = 0;
             b.seiriPrevInfo.dateAtRoute = -1;
         },
         {{"Option4(0)", false}, {"Option4(1)", true}}},
        {"seiriPrevInfo.dateNow/dateFixed",
         [](auto& b) {
             // Clears dateNow as the case above does. Applied after that case to the same buffer,
             // it leaves dateAtRoute and dateFixed both at -1, which the all-at-once test has to
             // put right.
             b.seiriPrevInfo.dateNow = 0;
             b.seiriPrevInfo.dateFixed = -1;
         },
         {{"Option4(0)", false}, {"Option4(2)", true}}},
        {"seiriPrevInfo.fixedDate",
         [](auto& b) { b.seiriPrevInfo.fixedDate = "2009/03/25"; },
         {{"Label10", "2009/03/25"}}},
    };
    return cases;
}

// Takes a snapshot of the dialog as the base fixture left it, once as a buffer and once as control
// values, so that a test can change one thing and know what the rest must be.
class OptionInfoTest : public OptionsTest {
protected:
    OptionInfoTest() {
        dlg->captureSettings();
        // Copied straight after the capture, because the shared buffer is overwritten by the
        // tests. The control values are read in the same state, so the two snapshots describe the
        // same settings.
        baseline = Settings::buffer();
        baselineControls = savedOptions(*dlg);
    }

    /// Puts b into the buffer, restores it into target and checks that a new
    /// capture gives b back.
    void restoreAndCapture(OptionsDialog& target, const SettingsBuffer& b, const char* what) {
        Settings::buffer() = b;
        target.restoreSettings();
        // Resets the shared buffer between the two directions. Without this, a field that
        // captureSettings() forgot would still hold the value from b and the comparison would
        // pass.
        Settings::buffer() = SettingsBuffer{};
        target.captureSettings();
        EXPECT_TRUE(Settings::buffer() == b) << what;
    }

    SettingsBuffer baseline;
    Values baselineControls;
};

} // namespace

// The cases share one dialog but start from a fresh copy of the baseline, so a restore must also
// undo the case before it. After the fareFolder case, for example, the tapeFolder case expects
// Text2(0) back at its baseline text.
TEST_F(OptionInfoTest, EachFieldLandsInItsOwnControlsAndComesBack) {
    for (const FieldCase& c : fieldCases()) {
        SettingsBuffer b = baseline;
        c.edit(b);
        restoreAndCapture(*dlg, b, c.what);
        Values expected = baselineControls;
        for (auto it = c.controls.begin(); it != c.controls.end(); ++it) {
            // Writing through operator[] would add an unknown name to the map, so a misspelt
            // control in the table is stopped here with its name.
            ASSERT_TRUE(expected.contains(it.key())) << it.key().toStdString();
            expected[it.key()] = it.value();
        }
        // Compares the whole map, so a field that also reaches a second control fails, as does one
        // that misses its own.
        EXPECT_EQ(savedOptions(*dlg), expected) << c.what;
    }
}

TEST_F(OptionInfoTest, EveryControlChangedAtOnceIsRestoredIntoAFreshDialog) {
    SettingsBuffer b = baseline;
    Values expected = baselineControls;
    for (const FieldCase& c : fieldCases()) {
        // The edits pile up in one buffer, and expected is updated in the same order so that both
        // end on the same value. autoSeiriNum is set to 0 and later to 2, and Check1 likewise ends
        // at 2.
        c.edit(b);
        for (auto it = c.controls.begin(); it != c.controls.end(); ++it) {
            expected[it.key()] = it.value();
        }
    }
    // Options 6.3 to 6.5 are one group: its last case wins.
    expected["Option4(1)"] = false;
    // The earlier date case left this flag at -1 beside dateFixed. One group cannot have two
    // buttons selected, so without the reset no capture could give b back.
    b.seiriPrevInfo.dateAtRoute = 0;

    dlg->captureSettings(); // nothing of dlg leaks into the fresh one
    OptionsDialog fresh;
    restoreAndCapture(fresh, b, "all");
    EXPECT_EQ(savedOptions(fresh), expected);
    // And a second capture of the same dialog changes nothing.
    fresh.captureSettings();
    // The capture inside restoreAndCapture() started from a reset buffer, while this one runs over
    // a filled one, so writing the same state twice must change nothing.
    EXPECT_TRUE(Settings::buffer() == b);
}

// Clears the flags of both buttons in a pair, a state that clicking cannot reach. Qt keeps the
// checked button of an exclusive group checked when it is merely told to uncheck, so the restore
// needs more than setChecked(false) to arrive here.
TEST_F(OptionInfoTest, GroupsEndExactlyAsSavedEvenWithNothingSelected) {
    SettingsBuffer b = baseline;
    auto& p = b.panelInfo;
    p.builtInPanels = p.panelsPerState = p.offBuiltIn = p.offUser = 0;
    p.on1BuiltIn = p.on1User = p.on2BuiltIn = p.on2User = 0;
    auto& s = b.soundInfo;
    s.stepFixed = s.stepByColumn = s.stepSync = s.stepAsync = 0;
    s.tapeFixed = s.tapeByFlag = s.tapeSync = s.tapeAsync = 0;
    b.seiriPrevInfo.dateNow = b.seiriPrevInfo.dateAtRoute = b.seiriPrevInfo.dateFixed = 0;
    restoreAndCapture(*dlg, b, "none selected");
    // Searches the dialog's whole widget tree instead of a list of names, so a radio button still
    // checked on another page is found too.
    for (QRadioButton* option : dlg->findChildren<QRadioButton*>()) {
        EXPECT_FALSE(option->isChecked()) << option->objectName().toStdString();
    }
    // Back to the saved selection from there.
    restoreAndCapture(*dlg, baseline, "baseline");
    // Starting from empty groups, the saved selection must come back in full, which shows that
    // clearing them did not stop the groups from working.
    EXPECT_EQ(savedOptions(*dlg), baselineControls);
}

TEST_F(OptionInfoTest, AnEmptyBufferGivesZeroValues) {
    restoreAndCapture(*dlg, zeroBuffer(), "zeros");
    for (auto [name, value] : savedOptions(*dlg).asKeyValueRange()) {
        // The stored type decides what zero means: empty text for strings, not selected for
        // options, and the number 0 for the rest.
        switch (value.typeId()) {
        case QMetaType::QString:
            EXPECT_TRUE(value.toString().isEmpty()) << name.toStdString();
            break;
        case QMetaType::Bool:
            EXPECT_FALSE(value.toBool()) << name.toStdString();
            break;
        default: // check boxes unchecked, lists on their first item, colours black
            EXPECT_EQ(value.toLongLong(), 0) << name.toStdString();
        }
    }
    // A list with nothing selected stores -1 and restores to nothing selected.
    SettingsBuffer b = zeroBuffer();
    // Index 0 is the first item and -1 is no selection, so the two must stay distinct through a
    // restore and a capture.
    b.chimeiInfo.fontMode = -1;
    b.degitInfo.column = -1;
    restoreAndCapture(*dlg, b, "-1");
    // Looks at the lists themselves, because the buffer comparison alone would not show whether
    // they really have nothing selected.
    EXPECT_EQ(optctl::listIndex(dlg->nameFontMode), -1);
    EXPECT_EQ(optctl::listIndex(dlg->infoDigitLists[4]), -1);
}

TEST_F(OptionInfoTest, CaptureTouchesOnlyRecordsOneToSix) {
    // A reference to the shared buffer, not a copy as in the other tests, so the values set here
    // are in place when captureSettings() runs and its writes can be read through b.
    SettingsBuffer& b = Settings::buffer();
    b.ctrlDataInfo.scrollSpeed = 77;
    b.formInfo.top = 1500;
    b.customColors[3] = 0x333333;
    b.degitFormat[29].FillZero = 3;
    dlg->captureSettings();
    EXPECT_EQ(b.ctrlDataInfo.scrollSpeed, 77);
    EXPECT_EQ(b.formInfo.top, 1500);
    EXPECT_EQ(b.customColors[3], 0x333333u);
    EXPECT_EQ(b.degitFormat[29].FillZero, 3);
    // From here on the fields belong to the captured records and hold the dialog's own state: the
    // first panel option selected, its partner cleared, and -1 for a list with nothing selected.
    EXPECT_EQ(b.seiriPrevInfo.fixedDate, "2026/04/01");
    EXPECT_EQ(b.panelInfo.builtInPanels, Settings::kFlagSelected);
    EXPECT_EQ(b.panelInfo.panelsPerState, Settings::kFlagCleared);
    EXPECT_EQ(b.chimeiInfo.tsugiwaMode, -1);
}

TEST_F(OptionInfoTest, RestoreAppliesTheRulesAndCallsOutInOrder) {
    SettingsBuffer b = baseline;
    b.panelInfo.autoSeiriNum = 0;
    b.panelInfo.panelFile[2] = "on2.bmp";
    b.degitInfo.backColour = 0x123456;
    b.degitInfo.showColumn = 1;
    b.seiriPrevInfo.pluginFile = "/plg/ticket.4SP";
    b.seiriPrevInfo.fixedDate = "2009/03/25";

    std::vector<std::string> calls;
    // Runs inside restoreSettings(), at the moment the plug-in is asked for. Finding the new date
    // in the label at that point proves that the label was filled before the call.
    scripted.onGetPlgInfo = [&](const QString& path) {
        calls.push_back("plugin " + path.toStdString());
        EXPECT_EQ(dlg->fixedDateLabel->text(), "2009/03/25"); // last of all
    };
    Settings::buffer() = b;
    dlg->restoreSettings();
    // Comparing the whole list also checks that the plug-in was asked for once and not again.
    EXPECT_EQ(calls, std::vector<std::string>{"plugin /plg/ticket.4SP"});
    // autoSeiriNum is 0 in b, and the restore must apply what depends on it, not just set the
    // check box.
    EXPECT_FALSE(dlg->ticketNumberFrame->isEnabled());
    // Switching on showColumn enables two lists, 3 for the cell and 4 for the column. List 0
    // belongs to another check box and stays disabled.
    EXPECT_TRUE(dlg->infoDigitLists[3]->isEnabled());
    EXPECT_TRUE(dlg->infoDigitLists[4]->isEnabled());
    EXPECT_FALSE(dlg->infoDigitLists[0]->isEnabled());
    EXPECT_EQ(dlg->previewCell->BackColor(), 0x123456u);

    // An empty plug-in path asks for no plug-in.
    calls.clear();
    // The callback is still installed and the path is the one field changed, so an empty list of
    // calls can be put down to the empty path.
    b.seiriPrevInfo.pluginFile.clear();
    Settings::buffer() = b;
    dlg->restoreSettings();
    EXPECT_TRUE(calls.empty());
}

TEST_F(OptionInfoTest, ARefusedValueStopsTheRestoreWhereItIs) {
    // One value that its control cannot take, with the name of the control that the error must
    // report.
    struct Refusal {
        const char* what;
        Edit edit;
        const char* control;
    };
    // The values sit close to the accepted limits. For the mode list 11 is accepted in the table
    // above and 12 is refused here; for the column list -1 means no selection and -2 is refused.
    // Check boxes accept 0 to 2, so for them -1 is an error as well as 3.
    const Refusal refusals[] = {
        {"list index past the end", [](auto& b) { b.panelInfo.seiriNumMode = 12; }, "Combo2"},
        {"list index below -1", [](auto& b) { b.degitInfo.column = -2; }, "Combo4(4)"},
        {"column list past 150", [](auto& b) { b.soundInfo.stepColumn = 150; }, "Combo1"},
        {"check value 3", [](auto& b) { b.chimeiInfo.bold = 3; }, "Check4"},
        {"negative check value", [](auto& b) { b.seiriPrevInfo.usePreview = -1; },
         "chkUseSeiriPrev"},
    };
    for (const Refusal& r : refusals) {
        // A new dialog for each refusal, since one reused from the round before would already show
        // "/set/before" and the check on it would prove nothing.
        OptionsDialog fresh;
        SettingsBuffer b = baseline;
        // These two fields bracket the refused one: the folder is restored before it and the date
        // after it, so together they show where the restore stopped.
        b.folderInfo.fareFolder = "/set/before";
        b.seiriPrevInfo.fixedDate = "1999/12/31";
        r.edit(b);
        Settings::buffer() = b;
        try {
            fresh.restoreSettings();
            // Reached when the restore throws nothing. It records the failure without leaving the
            // loop, so the remaining refusals are still tried.
            ADD_FAILURE() << r.what << ": no error";
        } catch (const optctl::ControlValueError& e) {
            // The five refusals share this number, so it is the control name that tells which
            // field was at fault.
            EXPECT_EQ(e.number(), 380) << r.what;
            EXPECT_FALSE(e.description().isEmpty());
            EXPECT_EQ(e.control(), r.control) << r.what;
        }
        // What was set before the refused value stays; nothing after it is set.
        EXPECT_EQ(fresh.folderBoxes[0]->text(), "/set/before") << r.what;
        // The date a new dialog starts with, not the "1999/12/31" in the buffer, so the label was
        // not reached.
        EXPECT_EQ(fresh.fixedDateLabel->text(), "2026/04/01") << r.what;
    }
    // A refused value leaves its list as it was.
    OptionsDialog fresh;
    // Index 4 is neither the first item nor -1, so a refused call that fell back to the first item
    // or cleared the list would be noticed.
    fresh.ticketNumberMode->setCurrentIndex(4);
    EXPECT_THROW(optctl::setListIndex(fresh.ticketNumberMode, 12), optctl::ControlValueError);
    EXPECT_EQ(optctl::listIndex(fresh.ticketNumberMode), 4);
}
