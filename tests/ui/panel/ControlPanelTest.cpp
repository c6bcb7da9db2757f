/*
 * Runs the control panel inside a whole loaded system and checks what the operator sees and hears:
 * fare cells, stop-name strip, message boxes, sound commands, focus and single pixels.
 * ControlPanelTest installs a clock that moves only when something sleeps, builds the system and
 * points its fare folder at a temporary directory, so a test writes its route file first, then
 * sets the route, then steps. Fares are compared by value and the strip by its picture against a
 * reference strip of the same look. Message boxes and sound commands collect in logs, which tests
 * clear just before the action they look at. ActivePanel adds shown windows with an active panel,
 * which the focus and Tab tests need.
 */
#include "ui/panel/ControlPanel.h"

#include "core/route/FareFixtures.h"
#include "core/route/RunState.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"
#include "ui/announce/Announcements.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"
#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"
#include "ui/settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::MsgBoxCall;

/// A clock whose sleep tells the test what the panel showed while it held
/// still (the lamp test).
class ProbeClock final : public platform::Clock {
public:
    // Gets the milliseconds asked for, before the clock moves on, so code in the hook still sees
    // the time at which the sleep began. It may stay empty, and then sleeping only advances the
    // time.
    std::function<void(int64_t)> onSleep;
    int64_t nowMs() const override { return m_ms; }
    QDateTime now() const override {
        // The day starts at 09:00 and moves with m_ms alone: after the 3000 ms of a lamp test it
        // is 09:00:03. Tests can therefore compare dates and positions exactly.
        return QDateTime(QDate(2026, 4, 1), QTime(9, 0)).addMSecs(m_ms);
    }
    // Returns without really waiting. Whatever the panel shows while it believes it is held still
    // can be looked at from the hook.
    void sleepMs(int64_t ms) override {
        if (onSleep) {
            onSleep(ms);
        }
        // A negative sleep counts as 0, so the time cannot run backwards.
        m_ms += std::max<int64_t>(ms, 0);
    }

private:
    int64_t m_ms = 0;
};

// Common ground of the panel tests. The guards declared before the system are built earlier and
// destroyed later than it, so clock, message boxes, companion, sound output and folder last as
// long as the windows that use them.
struct ControlPanelTest : ::testing::Test {
    ProbeClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio;
    QTemporaryDir dir;
    std::unique_ptr<LoadedSystem> system;
    // These three point into *system and own nothing; they are invalid once TearDown has reset it.
    DisplayWindow* form = nullptr;
    ControlPanel* panel = nullptr;
    OptionsDialog* opt = nullptr;

    void SetUp() override {
        // The clock goes in before the system is built, so that construction and start() already
        // read the fixed date and not the real one.
        platform::setClock(&clock);
        system = std::make_unique<LoadedSystem>();
        system->start();
        form = &system->form;
        panel = &system->panel;
        opt = &system->opt;
        // The first folder box is where the panel looks for fare files, so the files of writeRoute
        // are found without any other setting.
        opt->folderBoxes[0]->setText(dir.path());
    }
    void TearDown() override {
        // The system is destroyed while its clock is still installed; the other way round its
        // windows could still ask for the time after the clock had been taken away.
        system.reset();
        platform::setClock(nullptr);
    }

    // The number is used as the index unchanged, and the tests count the fare cells from 1 to 30.
    FareCell& cell(int n) { return *form->fareCell[static_cast<size_t>(n)]; }
    StopNameStrip& strip() { return *form->stopNameStrip; }

    // The file name is the route number without leading zeros, as in 123.hy3 for the lists' 00123.
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and then fails on the missing route as well.
    void writeRoute(const QString& fileName, const std::vector<RouteData::FareRow>& rows) {
        ASSERT_TRUE(writeBytes(dir.filePath(fileName), routeBytes(rows)));
    }
    // Gives list i the i-th character, where the row number is the digit itself: "00123" selects
    // rows 0, 0, 1, 2, 3. A shorter text ends the loop at its terminator and leaves the remaining
    // lists as they are. The characters must be '0' to '9'.
    void selectDigits(const std::array<QListWidget*, 5>& lists, const char* digits) {
        for (size_t i = 0; i < lists.size() && digits[i] != 0; ++i) {
            lists[i]->setCurrentRow(digits[i] - '0');
        }
    }
    QString soundFile(const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(soundtest::writeWav(path, 0.25f, 300));
        return path;
    }
    // Copies the texts in the order they were sent. The log belongs to the one shared MediaControl
    // and grows until clearLog(), so a test that looks at a single action clears it first.
    std::vector<QString> commands() const {
        std::vector<QString> texts;
        for (const sound::MciCommand& c : sound::MediaControl::instance().log()) {
            texts.push_back(c.text);
        }
        return texts;
    }
    /// The strip as it looks after showing name with the given prefix mode.
    QImage stripShowing(const QString& text, int tsugiwaMode) {
        // The picture is drawn by a second strip and not stored as a file, so the comparison holds
        // whatever fonts the machine has. Each property that changes the look must be copied here;
        // one left out would make equal texts compare as different.
        StopNameStrip reference;
        const StopNameStrip& real = strip();
        reference.setBackColor(real.BackColor());
        reference.setForeColor(real.ForeColor());
        reference.setFontMode(real.FontMode());
        reference.setFontBold(real.FontBold());
        reference.setTsugiwaColor(real.TsugiwaColor());
        reference.setTsugiwaFontMode(real.TsugiwaFontMode());
        reference.setTsugiwaBold(real.TsugiwaBold());
        // The prefix mode comes from the caller and not from the real strip, because the two may
        // differ: on the first row the strip's mode reads 2 while the name is drawn as with 0.
        reference.setTsugiwaMode(tsugiwaMode);
        QString name = text;
        reference.showName(name);
        return reference.picture();
    }
};

// Every fare tells its row and column: 100 * row + cell, so 205 can only be row 2 in cell 5. The
// values are 16 bits wide, which allows 327 rows at most (32730); the longest route used here, 301
// rows, ends at 30130.
std::vector<RouteData::FareRow> fareRoute(int n) {
    std::vector<RouteData::FareRow> rows = makeRoute(n, 1);
    for (int r = 1; r <= n; ++r) {
        // Rows are counted from 1 in the fares and names but from 0 in the vector, so row 1 with
        // "停留所1" is rows[0] and run.CurrentIndex 0.
        RouteData::FareRow& row = rows[static_cast<size_t>(r - 1)];
        row.StopName = QStringLiteral("停留所%1").arg(r);
        for (int i = 1; i <= 30; ++i) {
            row.Values[i] = static_cast<int16_t>(100 * r + i);
        }
    }
    return rows;
}

// --- route set ---------------------------------------------------------------

// Every refused route set keeps the unit's own words and adds a line naming
// the route looked for and the folder searched.
TEST_F(ControlPanelTest, ARefusedRouteSetNamesTheRouteAndTheFolderSearched) {
    // Three rows under route 5 serve the second case: the file is found, but section 9 lies beyond
    // its end. Route 42 has no file at all.
    writeRoute(QStringLiteral("5.hy3"), fareRoute(3));
    const QString searched = QDir::toNativeSeparators(QDir(dir.path()).absolutePath());
    struct Case {
        const char* route;
        const char* section;
        QString words;
        const char* shownRoute;
    };
    // The route is entered as "0042" but named as "42" in the message, so the added line must drop
    // the leading zeros.
    const Case cases[] = {
        {"0042", "1", QStringLiteral("指定した系統のデータがありません..."), "42"},
        {"5", "9", RouteData::sectionTooLargeMessage(), "5"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one below speaks for this route set alone.
        boxes.shown.clear();
        panel->setRouteFromKeypad(QString::fromLatin1(c.route), QString::fromLatin1(c.section));
        ASSERT_EQ(boxes.shown.size(), 1u) << c.route;
        EXPECT_EQ(boxes.shown[0].prompt,
                  c.words + QStringLiteral("\r\n系統 ") + QString::fromLatin1(c.shownRoute) +
                      QStringLiteral(" を次のフォルダで探しました：") + searched)
            << c.route;
    }
    // No fare folder: the search is in the current folder, named in full.
    EXPECT_EQ(ControlPanel::routeSearchedLine(QStringLiteral("7"), QString()),
              QStringLiteral("\r\n系統 7 を次のフォルダで探しました：") +
                  QDir::toNativeSeparators(QDir::currentPath()));
}

// ">>" with the ticket preview switched off says where to switch it on;
// with it on, or when the preview closes, nothing is said.
TEST_F(ControlPanelTest, OpeningThePreviewSwitchedOffSaysWhereToSwitchItOn) {
    // Three presses follow: the first opens with the preview off and brings the one message, the
    // second closes, and the third opens with the preview on. The count of messages must therefore
    // still be 1 at the end.
    opt->usePreview->setChecked(false);
    panel->previewButton->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(
        boxes.shown[0].prompt,
        QStringLiteral("整理券プレビューは使わない設定になっています。\r\n"
                       "「設定...」の「整理券プレビュー」のページで"
                       "「整理券プレビュー機能を使用する」にチェックを入れると表示されます。"));
    // The button stays pressed although no preview can be shown; the message informs and does not
    // undo the press.
    EXPECT_TRUE(panel->previewButton->isChecked());
    panel->previewButton->click();
    opt->usePreview->setChecked(true);
    panel->previewButton->click();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(panel->previewButton->isChecked());
}

TEST_F(ControlPanelTest, StartsWithSteppingDisabledAndTheCaptionOfTheModel) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ミモザ表示盤ソフト - 型番:tests417"));
    // There is no row to step to or to clear before the first successful route set, so these three
    // stay disabled until then.
    EXPECT_FALSE(panel->stepButtons[0]->isEnabled());
    EXPECT_FALSE(panel->stepButtons[1]->isEnabled());
    EXPECT_FALSE(panel->displayClearButton->isEnabled());
    // Speech depends on the engines this machine has.
    const bool speech = panel->announcer.speechAvailable() != 0;
    EXPECT_EQ(panel->announcementFrame->isEnabled(), speech);
    EXPECT_EQ(panel->announcementFrame->title(),
              speech ? QStringLiteral("音合使用可") : QStringLiteral("音合使用不可"));
    // This is the width with the preview closed; with it open the panel is 600 wide, as the Enter
    // and Space test checks.
    EXPECT_EQ(panel->size(), QSize(353, 173));
    EXPECT_TRUE(panel->backlightButtons[0]->isChecked());
    EXPECT_EQ(panel->scrollValues[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->scrollValues[1]->text(), QStringLiteral("0"));
}

TEST_F(ControlPanelTest, UntouchedListsLoadRouteZeroFromSectionOneAfterTheLampTest) {
    // Lists without a selection stand for route 0, so the file to be found is 0.hy3, and section 1
    // is taken.
    writeRoute(QStringLiteral("0.hy3"), fareRoute(5));
    std::vector<QString> lit;
    std::vector<QImage> stripDuringLampTest;
    // Reads the display at the only moment the lamp test can be seen. Once resetFromLists()
    // returns, the cells already hold the fares of the start row.
    clock.onSleep = [&](int64_t ms) {
        if (ms == 0) {
            return; // an asynchronous sound gives up its time slice
        }
        EXPECT_EQ(ms, 3000);
        for (int n = 1; n <= 30; ++n) {
            lit.push_back(cell(n).Value().toString());
        }
        stripDuringLampTest.push_back(strip().picture());
    };
    const QString chime = soundFile("chime.wav");
    // Box 0 holds the sound of the route set. With a real file in it, the command log shows that
    // it was opened.
    opt->soundBoxes[0]->setText(chime);

    panel->resetFromLists();

    EXPECT_TRUE(boxes.shown.empty());
    // Thirty entries also prove that the 3000 ms pause came exactly once: a second one would have
    // added another thirty.
    ASSERT_EQ(lit.size(), 30u);
    for (const QString& v : lit) {
        EXPECT_EQ(v, QStringLiteral("888"));
    }
    ASSERT_EQ(stripDuringLampTest.size(), 1u);
    EXPECT_EQ(stripDuringLampTest[0], stripShowing(QStringLiteral("系統設定"), 0));
    // The route text stays empty, as nothing was selected, although file 0 was loaded; the run
    // keeps what was entered and not the number derived from it.
    EXPECT_EQ(panel->run.RouteText, QString());
    EXPECT_EQ(panel->run.SectionNo, 1);
    // Sections count from 1 and the index from 0, so section 1 stands at index 0.
    EXPECT_EQ(panel->run.CurrentIndex, 0);
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(100 + n)) << n;
    }
    EXPECT_TRUE(panel->stepButtons[0]->isEnabled());
    EXPECT_TRUE(panel->stepButtons[1]->isEnabled());
    EXPECT_TRUE(panel->displayClearButton->isEnabled());
    // The date comes from the probe clock, 1 April 2026, written with the month first.
    EXPECT_EQ(panel->TicketDate, QStringLiteral("04-01-2026"));
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0));
    const std::vector<QString> sent = commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("open \"") + chime)) << sent[1].toStdString();
}

// The unit does not respond during the lamp test: clicks and keys that come
// meanwhile wait in the queue, and they must be dropped there, not run once it
// is over, inside the start row.
TEST_F(ControlPanelTest, PressesDuringTheLampTestAreDroppedNotReplayedInTheStartRow) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(5));
    form->show();
    panel->show();
    QApplication::processEvents();
    panel->activateWindow();
    QApplication::setActiveWindow(panel);
    QApplication::processEvents();
    // Keys sent to a null widget go to whatever has the focus or to the active window. Without an
    // active panel they would be lost, and the checks below would pass without having tested
    // anything.
    ASSERT_EQ(QApplication::activeWindow(), panel);
    panel->setFocus(); // the keys go to the window, where they are the step keys
    clock.onSleep = [&](int64_t ms) {
        // Asynchronous sounds also sleep, for 0 ms; only the long pause of the lamp test is the
        // time in which presses count as lost.
        if (ms != 3000) {
            return;
        }
        // What the operator presses now reaches the queue; it is handed on
        // at the first chance after the test.
        QTimer::singleShot(0, panel, [&] {
            // Each of these would leave a trace if it were replayed: the clicks and keys move
            // CurrentIndex away from 0, and the last click leaves the display cleared.
            QTest::mouseClick(panel->stepButtons[1], Qt::LeftButton);
            QTest::mouseClick(panel->stepButtons[1], Qt::LeftButton);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Right);
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
            QTest::mouseClick(panel->displayClearButton, Qt::LeftButton);
        });
    };
    // The first route set, with stepping still off, and a restart during the
    // run, with stepping on.
    for (const char* when : {"first route set", "restart during the run"}) {
        // The second pass starts at index 1, where the click at the end of the first pass left it,
        // so finding index 0 again shows that the restart went back to the start row.
        panel->resetFromLists();
        // Gives presses that were merely postponed their chance to arrive before the checks look.
        QApplication::processEvents();
        EXPECT_EQ(panel->run.CurrentIndex, 0) << when;
        EXPECT_FALSE(panel->displayClearButton->isChecked()) << when;
        for (int n = 1; n <= 30; ++n) {
            EXPECT_EQ(cell(n).Value(), QVariant(100 + n)) << when << " cell " << n;
        }
        EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0)) << when;
        // After the test the panel answers again, at once.
        QTest::mouseClick(panel->stepButtons[1], Qt::LeftButton);
        EXPECT_EQ(panel->run.CurrentIndex, 1) << when;
        EXPECT_EQ(cell(1).Value(), QVariant(201)) << when;
    }
}

TEST_F(ControlPanelTest, ListsGiveRouteAndSectionAndCellsBelowTheSectionShowTheZero) {
    writeRoute(QStringLiteral("123.hy3"), fareRoute(30));
    selectDigits(panel->routeDigitLists, "00123");
    // Digits 0, 0, 5 make section 5, which is index 4 and row 5: cells 5 to 30 show 505 to 530,
    // and cells 1 to 4 keep the zero of the route set.
    panel->sectionDigitLists[0]->setCurrentRow(0);
    panel->sectionDigitLists[1]->setCurrentRow(0);
    panel->sectionDigitLists[2]->setCurrentRow(5);
    panel->resetFromLists();
    EXPECT_EQ(panel->run.RouteText, QStringLiteral("00123"));
    EXPECT_EQ(panel->run.SectionNo, 5);
    EXPECT_EQ(panel->run.CurrentIndex, 4);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(0)) << n;
    }
    for (int n = 5; n <= 30; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(500 + n)) << n;
    }
    // Stepping back below the section keeps the zeros of cells 1 to 4.
    for (int i = 0; i < 4; ++i) {
        panel->stepBack();
    }
    // Four steps back from index 4 reach row 1, so cell 5 shows 105. Cell 4 still shows 0 and not
    // 104, since the section of the route set goes on deciding which cells are filled.
    EXPECT_EQ(panel->run.CurrentIndex, 0);
    EXPECT_EQ(cell(4).Value(), QVariant(0));
    EXPECT_EQ(cell(5).Value(), QVariant(105));
}

TEST_F(ControlPanelTest, KeypadEntryIsLimitedAndTheSectionIsClampedToThreeHundred) {
    // One row more than the highest section. The clamped section 300 therefore exists in the data,
    // and one step forward is still possible before the end.
    writeRoute(QStringLiteral("12345.hy3"), fareRoute(301));
    panel->pressKeypadKey(4); // right after start digits go to the section
    EXPECT_EQ(panel->keypadReadouts[2]->text(), QStringLiteral("4"));
    panel->pressKeypadKey(10); // "系統"
    // Six digits for a field of five: the 6 is dropped and the readout keeps 12345.
    for (int k : {1, 2, 3, 4, 5, 6}) {
        panel->pressKeypadKey(k);
    }
    EXPECT_EQ(panel->keypadReadouts[0]->text(), QStringLiteral("12345"));
    panel->pressKeypadKey(11); // "区間" clears the section
    EXPECT_EQ(panel->keypadReadouts[2]->text(), QString());
    // The fourth 9 is dropped, as the section has three places. The readout shows 999; the limit
    // of 300 applies only when the route is set.
    for (int k : {9, 9, 9, 9}) {
        panel->pressKeypadKey(k);
    }
    EXPECT_EQ(panel->keypadReadouts[2]->text(), QStringLiteral("999"));
    panel->resetFromKeypad();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel->run.SectionNo, 300);
    EXPECT_EQ(panel->run.CurrentIndex, 299);
    // From section 300 on no fare cell is written: the cells keep the zeros
    // of the route set.
    EXPECT_EQ(cell(30).Value(), QVariant(0));
    panel->stepForward();
    EXPECT_EQ(panel->run.CurrentIndex, 300); // row 301
    // Index 300 is the last of 301 rows, so this step must change nothing.
    panel->stepForward();
    EXPECT_EQ(panel->run.CurrentIndex, 300);
}

TEST_F(ControlPanelTest, EmptyKeypadAndSectionZeroMeanRouteZeroSectionOne) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    // Key 11 empties the section, then 0 is typed. A section of 0 counts as 1, just as an empty
    // one does.
    panel->pressKeypadKey(11);
    panel->pressKeypadKey(0);
    panel->resetFromKeypad();
    EXPECT_EQ(panel->run.SectionNo, 1);
    // The three records show that 0.hy3 was loaded for the empty route field.
    EXPECT_EQ(panel->run.RecordCount, 3);
}

TEST_F(ControlPanelTest, MissingFareFileShowsOnlyItsMessageAndSteppingStaysAsItWas) {
    panel->resetFromLists();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt,
              QStringLiteral(
                  "指定した系統のデータがありません...\r\n系統 0 を次のフォルダで探しました：") +
                  QDir::toNativeSeparators(QDir(dir.path()).absolutePath()));
    EXPECT_EQ(boxes.shown[0].style, platform::vbOKOnly);
    EXPECT_FALSE(panel->stepButtons[1]->isEnabled());

    // A good route, then a missing one: the run goes on within the first.
    writeRoute(QStringLiteral("0.hy3"), fareRoute(4));
    panel->resetFromLists();
    // Key 10 must come first: right after the start digits go to the section, and the 7 would
    // otherwise end up there.
    panel->pressKeypadKey(10);
    panel->pressKeypadKey(7);
    panel->resetFromKeypad();
    // One message from the missing file at the beginning and one from route 7; the good route in
    // between says nothing.
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(panel->stepButtons[1]->isEnabled());
    panel->stepForward();
    // The refused route left the first one in place, so the step goes from index 0 to 1 and shows
    // the fare of its row 2, 201.
    EXPECT_EQ(panel->run.CurrentIndex, 1);
    EXPECT_EQ(cell(1).Value(), QVariant(201));
}

TEST_F(ControlPanelTest, ListsAndKeysPlayTheirSoundsOnChannelOne) {
    const QString route = soundFile("route.wav");
    const QString reset = soundFile("reset.wav");
    opt->soundBoxes[0]->setText(route);
    opt->soundBoxes[1]->setText(reset);
    // Box 1 sounds for the route lists and the keypad keys, box 0 for the section lists. Two
    // different files make a mix-up visible in the open command.
    const struct {
        std::function<void()> act;
        QString sound;
    } cases[] = {
        {[&] { panel->routeDigitLists[3]->setCurrentRow(4); }, reset},
        {[&] { panel->sectionDigitLists[1]->setCurrentRow(2); }, route},
        {[&] { panel->pressKeypadKey(7); }, reset},
    };
    for (const auto& c : cases) {
        sound::MediaControl::instance().clearLog();
        c.act();
        const std::vector<QString> sent = commands();
        ASSERT_GE(sent.size(), 2u);
        // A play first closes the channel's alias and then opens the file under it, so the file
        // name stands in the second command. The last digit of the alias is the channel.
        EXPECT_EQ(sent[0], QStringLiteral("close tests417S1"));
        EXPECT_TRUE(sent[1].startsWith(QStringLiteral("open \"") + c.sound));
    }
}

// --- stepping and row display ----------------------------------------------------

TEST_F(ControlPanelTest, SteppingStopsAtBothEndsWithoutSoundOrRedraw) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->soundBoxes[7]->setText(soundFile("step.wav"));
    panel->resetFromLists();
    sound::MediaControl::instance().clearLog();
    // A mark that no row contains. A redraw would replace it with a fare, so its survival shows
    // that the row was not drawn again.
    cell(30).setValue(QStringLiteral("x")); // would be overwritten by a redraw
    panel->stepBack();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(cell(30).Value(), QVariant(QStringLiteral("x")));
    // Two steps reach index 2, the last of three rows; the log is then cleared so that only the
    // step beyond the end is judged.
    panel->stepForward();
    panel->stepForward();
    sound::MediaControl::instance().clearLog();
    panel->stepForward();
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(panel->run.CurrentIndex, 2);
}

TEST_F(ControlPanelTest, StepSoundIsChosenByTheDataColumnOfTheNewRow) {
    std::vector<RouteData::FareRow> rows = fareRoute(4);
    // Column 40 of rows 2, 3 and 4 holds 2, 4 and 0. Only the 2 has a sound here; the other two
    // check that a value without one stays silent.
    rows[1].Values[40] = 2;
    rows[2].Values[40] = 4;
    rows[3].Values[40] = 0;
    writeRoute(QStringLiteral("0.hy3"), rows);
    const QString two = soundFile("two.wav");
    // Value 2 must pick box 9. Box 8 holds a different file, so a choice that is off by one would
    // open the wrong name.
    opt->soundBoxes[9]->setText(two);
    opt->soundBoxes[8]->setText(soundFile("one.wav"));
    optctl::setOptionValue(opt->soundChoice[1], true);
    // The list counts from 0 and the data columns from 1, so entry 39 is column 40.
    opt->stepSoundColumn->setCurrentIndex(39);
    panel->resetFromLists();
    sound::MediaControl::instance().clearLog();

    panel->stepForward();
    std::vector<QString> sent = commands();
    ASSERT_GE(sent.size(), 2u);
    // Step sounds use channel two, apart from the sounds of the lists and keys on channel one.
    EXPECT_EQ(sent[0], QStringLiteral("close tests417S2"));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("open \"") + two));
    EXPECT_EQ(cell(1).Value(), QVariant(201));

    for (int step = 0; step < 2; ++step) { // values 4 and 0: no sound, fares still change
        sound::MediaControl::instance().clearLog();
        panel->stepForward();
        EXPECT_TRUE(commands().empty());
    }
    // Three steps have been made, two of them silent, and the fares followed each time: row 4
    // gives 401.
    EXPECT_EQ(cell(1).Value(), QVariant(401));
}

TEST_F(ControlPanelTest, SynchronousStepSoundChangesTheFaresOnlyAfterItHasPlayed) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->soundBoxes[7]->setText(soundFile("step.wav"));
    panel->resetFromLists();

    // The first pass goes from row 1 to row 2 and must see 101, the old fare, during the sound.
    // The second goes on to row 3 and must see 301, the new one. Had the timer not run at all,
    // seen would be 0 and fail in both.
    for (const bool synchronous : {true, false}) {
        optctl::setOptionValue(opt->stepPlayMode[synchronous ? 0 : 1], true);
        // A timer runs at the first chance the step gives: inside the wait of
        // a synchronous play, or when the row display lets events run.
        QVariant seen;
        // The timer must be set before the step, because stepForward() returns only when
        // everything is over.
        QTimer::singleShot(0, [&] { seen = cell(1).Value(); });
        const int before = cell(1).Value().toInt();
        panel->stepForward();
        EXPECT_EQ(seen.toInt(), synchronous ? before : cell(1).Value().toInt())
            << "synchronous " << synchronous;
    }
}

TEST_F(ControlPanelTest, LateNightDoublesFaresButNotMinusOneNorInformationDigits) {
    std::vector<RouteData::FareRow> rows = fareRoute(3);
    // One value for each rule: 230 becomes 460, -1 is a mark and stays as it is, 0 stays 0, and
    // 20000 becomes 40000, which is above the 16-bit limit of 32767 and so must be calculated in a
    // wider type.
    rows[0].Values[1] = 230;
    rows[0].Values[2] = -1;
    rows[0].Values[3] = 0;
    rows[0].Values[4] = 20000; // its double does not fit 16 bits
    rows[0].TicketNo = 7;
    writeRoute(QStringLiteral("0.hy3"), rows);
    opt->infoDigitChecks[1]->setCheckState(Qt::Checked);
    // Entry 9 is cell 10, as the list counts from 0. The cell shows ticket number 7 instead of its
    // fare, and undoubled: neither 220 nor 14.
    opt->infoDigitLists[1]->setCurrentIndex(9);
    panel->lateNightCheck->setChecked(true);
    panel->resetFromLists();
    EXPECT_EQ(cell(1).Value(), QVariant(460));
    EXPECT_EQ(cell(2).Value(), QVariant(-1));
    EXPECT_EQ(cell(3).Value(), QVariant(0));
    EXPECT_EQ(cell(4).Value(), QVariant(40000));
    EXPECT_EQ(cell(10).Value(), QVariant(7)); // the ticket number wins over the fare
}

TEST_F(ControlPanelTest, InformationDigitsShowPositionRouteAndColumn) {
    std::vector<RouteData::FareRow> rows = fareRoute(12);
    rows[11].Values[40] = 77;
    writeRoute(QStringLiteral("123.hy3"), rows);
    OptionsDialog& o = *opt;
    o.infoDigitChecks[0]->setCheckState(Qt::Checked);
    // Each digit's list chooses its cell, counted from 0: entry 29 puts the position in cell 30,
    // entry 0 the route in cell 1 and entry 1 the column value in cell 2. The list at index 4 is
    // different: its entry 39 selects data column 40.
    o.infoDigitLists[0]->setCurrentIndex(29);
    o.infoDigitChecks[4]->setCheckState(Qt::Checked);
    o.infoDigitChecks[2]->setCheckState(Qt::Checked);
    o.infoDigitLists[2]->setCurrentIndex(0);
    o.infoDigitChecks[3]->setCheckState(Qt::Checked);
    o.infoDigitLists[4]->setCurrentIndex(39);
    o.infoDigitLists[3]->setCurrentIndex(1);
    selectDigits(panel->routeDigitLists, "00123");
    panel->resetFromLists();
    EXPECT_EQ(cell(30).Value(), QVariant(0)); // counted from 0
    // The route is shown as it was selected, with its leading zeros, although the file is called
    // 123.hy3.
    EXPECT_EQ(cell(1).Value(), QVariant(QStringLiteral("00123")));
    // Eleven steps reach index 11, the last of twelve rows and the one whose column 40 was set to
    // 77.
    for (int i = 0; i < 11; ++i) {
        panel->stepForward();
    }
    EXPECT_EQ(cell(30).Value(), QVariant(11));
    EXPECT_EQ(cell(2).Value(), QVariant(77));
}

TEST_F(ControlPanelTest, FirstRowOfTheDataNeverGetsThePrefix) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->tsugiwaMode->setCurrentIndex(2);
    panel->resetFromLists();
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0));
    // The first row is drawn without the prefix, but the strip's mode still reads 2. The next row
    // then gets the prefix with nothing set anew.
    EXPECT_EQ(strip().TsugiwaMode(), 2);
    panel->stepForward();
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所2"), 2));
}

TEST_F(ControlPanelTest, DisplayClearBlanksAndLocksThenShowsTheRowAgain) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(5));
    panel->resetFromLists();
    // One step first, so that the return after clearing can be told from a restart: row 2 shows
    // 201, row 1 would show 101.
    panel->stepForward();
    const QImage before = strip().picture();

    panel->displayClearButton->click();
    for (int n = 1; n <= 30; ++n) {
        // Blank means an empty text and not an invalid value, nor a 0, which would be a fare.
        EXPECT_EQ(cell(n).Value(), QVariant(QString())) << n;
    }
    EXPECT_EQ(strip().picture(), stripShowing(QString(), 0));
    for (QWidget* w : {static_cast<QWidget*>(panel->entryFrames[0]),
                       static_cast<QWidget*>(panel->entryFrames[1]),
                       static_cast<QWidget*>(panel->stepButtons[0]),
                       static_cast<QWidget*>(panel->stepButtons[1]),
                       static_cast<QWidget*>(panel->announcementFrame),
                       static_cast<QWidget*>(panel->scrollFrame)}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(panel->settingsButton->isEnabled()); // settings stay usable
    EXPECT_FALSE(form->clockTimer->isActive());

    // The second press releases the toggle. It must unlock the controls and draw the same row
    // again, with the strip equal to the picture taken before.
    panel->displayClearButton->click();
    EXPECT_TRUE(panel->entryFrames[0]->isEnabled());
    EXPECT_TRUE(panel->stepButtons[1]->isEnabled());
    EXPECT_TRUE(panel->scrollFrame->isEnabled());
    // The frame comes back only where speech can be used; on a machine without an engine it was
    // disabled from the start and must stay so.
    EXPECT_EQ(panel->announcementFrame->isEnabled(), panel->announcer.speechAvailable() != 0);
    EXPECT_EQ(cell(1).Value(), QVariant(201));
    EXPECT_EQ(strip().picture(), before);
}

// --- the window ---------------------------------------------------------------

TEST_F(ControlPanelTest, DoubleClickSendsTheFrameToTheBackAndTwiceBringsItBack) {
    // This point lies inside both frames, which overlap, so the child found there tells which
    // frame is in front.
    const QPoint inside(60, 50);
    const auto front = [&] {
        QWidget* hit = panel->childAt(inside);
        return panel->entryFrames[0]->isAncestorOf(hit) || hit == panel->entryFrames[0] ? 0 : 1;
    };
    // Asks which frame is in front and does not assume it, so the test holds for either starting
    // order.
    const int first = front();
    panel->sendEntryFrameBack(first);
    EXPECT_EQ(panel->BackEntryFrame, first);
    EXPECT_EQ(front(), 1 - first);
    panel->sendEntryFrameBack(1 - first);
    EXPECT_EQ(front(), first);
}

TEST_F(ControlPanelTest, ScrollBarsFeedTheStripAndTheirLabels) {
    panel->scrollBars[0]->setValue(250);
    EXPECT_EQ(panel->scrollValues[0]->text(), QStringLiteral("250"));
    EXPECT_EQ(strip().Speed(), 250);
    // The bar starts at 0 and signals only changes, so it has to leave 0 before the return to 0
    // can reach the label and the strip.
    panel->scrollBars[1]->setValue(3000);
    panel->scrollBars[1]->setValue(0); // the right end
    EXPECT_EQ(panel->scrollValues[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(strip().ScrollStartWait(), 0);
    // The second bar sets only the waiting time; the speed from the first must be untouched.
    EXPECT_EQ(strip().Speed(), 250);
}

TEST_F(ControlPanelTest, SettingsRedrawTheStopNameWithThePrefixEvenOnTheFirstRow) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->tsugiwaMode->setCurrentIndex(2);
    panel->resetFromLists();
    bool panelsDisabled = false;
    // openSettings() comes back only when the dialog is closed. The timer is therefore set
    // beforehand and runs inside the dialog's event loop, where it looks at the two windows and
    // then presses OK.
    QTimer::singleShot(0, [&] {
        panelsDisabled = !panel->isEnabled() && !form->isEnabled();
        opt->okButton->click(); // "OK"
    });
    panel->openSettings();
    EXPECT_TRUE(panelsDisabled);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(form->isEnabled());
    // After the settings the prefix does appear on the first row, unlike after a route set, where
    // the first row is drawn as with mode 0.
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 2));
}

TEST_F(ControlPanelTest, VersionTextNamesTheModel) {
    panel->showVersion();
    ASSERT_EQ(companionGuard.lib.textShown.size(), 1u);
    EXPECT_TRUE(companionGuard.lib.textShown[0].startsWith(
        QStringLiteral("機種：tests417\r\nバージョン：4.0.0  ServiceRelease 1\r\n\r\n")));
    EXPECT_TRUE(companionGuard.lib.textShown[0].endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(ControlPanelTest, ClosingAsksAndOnYesEmptiesTheStripFirstAndSavesLast) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    panel->resetFromLists();
    std::vector<QString> order;
    // Notes the state at the moment of saving: "save" appears in the order only if the strip was
    // already empty by then, otherwise "?".
    panel->saveSettings = [&] {
        order.push_back(strip().picture() == stripShowing(QString(), 0) ? QStringLiteral("save")
                                                                        : QStringLiteral("?"));
    };
    panel->onShutdown = [&] { order.push_back(QStringLiteral("end")); };

    boxes.answers = {platform::vbNo};
    panel->close();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("ミモザを終了しますか？"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ミモザの終了確認"));
    EXPECT_EQ(boxes.shown[0].style, platform::vbYesNo + platform::vbQuestion);
    // After "いいえ" neither saving nor ending may have run, and the strip must still show the stop.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0));

    boxes.answers = {platform::vbYes};
    panel->close();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("save"), QStringLiteral("end")}));
    const std::vector<QString> sent = commands();
    ASSERT_GE(sent.size(), 4u);
    // Ending also releases the sound channels, and closing channel four is the very last command
    // sent.
    EXPECT_EQ(sent.back(), QStringLiteral("close tests417S4"));
}

} // namespace

namespace {

// A close request to either window goes through the one confirmation: "いいえ"
// leaves both as they were, "はい" ends the program once. Escape on the panel
// asks nothing.
TEST_F(ControlPanelTest, EitherWindowsCloseRequestAsksOnceAndEndsOnce) {
    form->show();
    panel->show();
    int ended = 0;
    panel->saveSettings = [] {};
    panel->onShutdown = [&] { ++ended; };

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(panel, &escape);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(panel->isVisible());

    for (QWidget* target : {static_cast<QWidget*>(form), static_cast<QWidget*>(panel)}) {
        boxes.shown.clear();
        boxes.answers = {platform::vbNo};
        // close() returns false when the window refused. After "いいえ" both windows must still be
        // visible, whichever of them was asked.
        EXPECT_FALSE(target->close()) << target->objectName().toStdString();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("ミモザを終了しますか？"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(ended, 0);
    }

    boxes.shown.clear();
    boxes.answers = {platform::vbYes};
    form->close();
    EXPECT_EQ(ended, 1);
    // A request still on its way while the program ends asks nothing more.
    form->close();
    panel->close();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(ended, 1);
}

/// A close request as the window system makes it (the close box, Alt+F4): to
/// the window itself, not through QWidget::close(). True when it was accepted.
bool requestClose(QWidget* w) {
    // Sent to the QWindow, as the platform does it. The window must have been shown before, since
    // windowHandle() is null until then.
    QCloseEvent request;
    QApplication::sendEvent(w->windowHandle(), &request);
    return request.isAccepted();
}

/// Shown, with a window of its own on the screen.
bool onScreen(const QWidget* w) {
    // Looks at the platform window too. Qt may destroy that one while the widget still counts as
    // visible, and the operator would then see nothing.
    return w->isVisible() && w->windowHandle() != nullptr && w->windowHandle()->handle() != nullptr;
}

// One exit question at a time, whichever window asked: while it is open, a
// close request on either window is answered by it. After "いいえ" both
// windows stay, and the next request asks again.
TEST_F(ControlPanelTest, OneExitQuestionAtATimeWhicheverWindowAsked) {
    form->show();
    panel->show();
    int ended = 0;
    panel->saveSettings = [] {};
    panel->onShutdown = [&] { ++ended; };
    const struct {
        const char* what;
        QWidget* asks;
        // These requests come while the question is open, and they include one more from the
        // window that asked.
        std::vector<QWidget*> meanwhile;
    } cases[] = {
        {"asked for the display", form, {panel, form, panel}},
        {"asked for the panel", panel, {form, panel, form}},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        boxes.answers = {platform::vbNo};
        std::vector<bool> accepted;
        // Runs while the box is open. The size check keeps a wrongly opened second question from
        // starting the requests all over again. The hook holds references to accepted and c, so it
        // must be replaced or cleared before another box appears outside this pass.
        boxes.whileOpen = [&](const MsgBoxCall&) {
            if (boxes.shown.size() == 1) {
                for (QWidget* w : c.meanwhile) {
                    accepted.push_back(requestClose(w));
                }
            }
        };
        EXPECT_FALSE(requestClose(c.asks)) << c.what;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("ミモザを終了しますか？"));
        EXPECT_EQ(accepted, std::vector<bool>(c.meanwhile.size(), false)) << c.what;
        EXPECT_TRUE(onScreen(form)) << c.what;
        EXPECT_TRUE(onScreen(panel)) << c.what;
        EXPECT_EQ(ended, 0) << c.what;
    }
    // The program can still be closed, from either window.
    boxes.whileOpen = {};
    boxes.shown.clear();
    // Answers are used up in order: the panel's request gets "いいえ", the display's "はい".
    boxes.answers = {platform::vbNo, platform::vbYes};
    EXPECT_FALSE(requestClose(panel));
    // Even after "はい" the close event itself is refused. The program ends through onShutdown,
    // counted in ended, and not through the window closing by itself.
    EXPECT_FALSE(requestClose(form));
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(ended, 1);
}

// ">>" restored from a stored 2 shows pressed and is saved as 2 again, until
// the operator presses it.
TEST_F(ControlPanelTest, APreviewButtonRestoredGrayedIsSavedGrayed) {
    Settings::CtrlDataInfo& r = Settings::buffer().ctrlDataInfo;
    r.scrollSpeed = 1;
    r.previewOpen = 2;
    panel->restoreSettings();
    EXPECT_TRUE(panel->previewButton->isChecked());
    // Overwritten so that the 2 found after capturing must come from the button and cannot be left
    // over from before.
    r.previewOpen = 0;
    panel->captureSettings();
    EXPECT_EQ(r.previewOpen, 2);
    // Two presses leave the button pressed as before, but the grayed state is gone, so 1 is saved.
    panel->previewButton->click();
    panel->previewButton->click();
    panel->captureSettings();
    EXPECT_EQ(r.previewOpen, 1);
}

} // namespace

// --- everyday operation: scroll bars, wheel, keyboard, readable controls -----

namespace {

/// The thumb of a scroll bar as its style places it.
QRect thumbOf(const QScrollBar* bar) {
    // The option is filled by hand because QScrollBar keeps its own initStyleOption() protected.
    // What is missing here would make the style calculate a thumb other than the one on the
    // screen.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // The inverted appearance decides at which end the largest value lies; without it the
    // rectangle would come out mirrored for such a bar.
    option.upsideDown = bar->invertedAppearance();
    // Set without asking for the orientation, so this helper is meant for horizontal bars only.
    option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

// Press and release are delivered at once, without the event queue, so the effect can be checked
// right after the call.
void clickAt(QWidget* target, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// One notch of a common wheel is 120; a positive delta turns it away from the operator. The event
// is placed at the middle of the target.
void turnWheel(QWidget* target, int delta) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

QImage shotOf(QWidget* w) {
    // One fixed format without transparency, so that two shots can be compared with == and read
    // pixel by pixel.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString nameOf(const QWidget* w) {
    return w != nullptr ? w->objectName() : QStringLiteral("(none)");
}

} // namespace

/// The control panel shown and active, as the operator has it.
struct ActivePanel : ControlPanelTest {
    void SetUp() override {
        ControlPanelTest::SetUp();
        form->show();
        panel->show();
        panel->activateWindow();
        // Focus works only in an active window, so the panel is made active before any focus is
        // set or read.
        QApplication::setActiveWindow(panel);
        QApplication::processEvents();
    }
    /// Names of the controls Tab (or Shift+Tab) visits from the focus on,
    /// the focus first, until it comes round.
    std::vector<QString> tabRound(bool forward) {
        std::vector<QString> names;
        QWidget* first = QApplication::focusWidget();
        names.push_back(nameOf(first));
        // The limit ends a round that never returns to its first control; the names collected up
        // to then make the comparison fail with a readable list.
        for (int i = 0; i < 60; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (at == nullptr) {
                break;
            }
            pressKey(at, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                     forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (QApplication::focusWidget() == first) {
                break;
            }
            // A lost focus is entered as "(none)" before the next pass ends the loop, so it shows
            // up in the result. After a full round the focus is back where it started, and another
            // round can begin there.
            names.push_back(nameOf(QApplication::focusWidget()));
        }
        return names;
    }
};

std::vector<QString> names(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* n : list) {
        out.push_back(QLatin1String(n));
    }
    return out;
}

// Both bars keep their largest value at the left end: whatever moves the
// thumb left raises the value, whatever moves it right lowers it, in every
// style.
TEST_F(ActivePanel, ScrollBarsRaiseTheirValueTowardsTheLeftInEveryStyle) {
    // The starting value must leave room for the move: a click left of the thumb needs the thumb
    // at the right, the lowest value, and a click right of it needs the highest.
    enum Start { Middle, Lowest, Highest };
    const struct {
        const char* what;
        Start start;
        std::function<void(QScrollBar*)> act;
        int direction; ///< +1 the value rises, -1 it falls
    } cases[] = {
        {"left arrow", Middle, [](QScrollBar* b) { clickAt(b, QPoint(2, b->height() / 2)); }, +1},
        {"right arrow", Middle,
         [](QScrollBar* b) { clickAt(b, QPoint(b->width() - 3, b->height() / 2)); }, -1},
        {"track left of the thumb", Lowest,
         [](QScrollBar* b) { clickAt(b, QPoint(thumbOf(b).left() - 3, b->height() / 2)); }, +1},
        {"track right of the thumb", Highest,
         [](QScrollBar* b) { clickAt(b, QPoint(thumbOf(b).right() + 3, b->height() / 2)); }, -1},
        {"key Left", Middle,
         [](QScrollBar* b) {
             b->setFocus(Qt::TabFocusReason);
             pressKey(b, Qt::Key_Left);
         },
         +1},
        {"key Right", Middle,
         [](QScrollBar* b) {
             b->setFocus(Qt::TabFocusReason);
             pressKey(b, Qt::Key_Right);
         },
         -1},
        {"wheel away", Middle, [](QScrollBar* b) { turnWheel(b, 120); }, +1},
        {"wheel back", Middle, [](QScrollBar* b) { turnWheel(b, -120); }, -1},
    };
    for (const char* styleName : {"Fusion", "Windows"}) {
        // QWidget::setStyle() does not take ownership, so the style lives here and each bar gets
        // the application's style back before this one is destroyed.
        std::unique_ptr<QStyle> style(QStyleFactory::create(QLatin1String(styleName)));
        ASSERT_NE(style, nullptr) << styleName;
        for (QScrollBar* bar : panel->scrollBars) {
            bar->setStyle(style.get());
            const std::string where = std::string(styleName) + " " + nameOf(bar).toStdString();
            bar->setValue(bar->maximum());
            const int leftEnd = thumbOf(bar).left();
            bar->setValue(bar->minimum());
            EXPECT_LT(leftEnd, thumbOf(bar).left()) << where << ": the largest value at the left";
            // The label and the strip follow the operator's moves.
            bar->setValue(bar->maximum());
            EXPECT_EQ(panel->scrollValues[bar == panel->scrollBars[0] ? 0 : 1]->text(),
                      QString::number(bar->maximum()));
            for (const auto& c : cases) {
                const int start = c.start == Lowest    ? bar->minimum()
                                  : c.start == Highest ? bar->maximum()
                                                       : (bar->minimum() + bar->maximum()) / 2;
                bar->setValue(start);
                const QRect before = thumbOf(bar);
                c.act(bar);
                const int moved = bar->value() - start;
                // Only the direction is compared, because an arrow, a click on the track and a
                // wheel notch move by different amounts.
                EXPECT_EQ(moved > 0   ? 1
                          : moved < 0 ? -1
                                      : 0,
                          c.direction)
                    << where << ", " << c.what;
                const QRect after = thumbOf(bar);
                if (c.direction > 0) {
                    // Equal positions are allowed: on a long range a single step may be less than
                    // one pixel of the thumb.
                    EXPECT_LE(after.left(), before.left()) << where << ", " << c.what;
                } else {
                    EXPECT_GE(after.left(), before.left()) << where << ", " << c.what;
                }
            }
            bar->setStyle(QApplication::style());
        }
    }
    EXPECT_EQ(strip().Speed(), panel->scrollBars[0]->value());
    EXPECT_EQ(strip().ScrollStartWait(), panel->scrollBars[1]->value());
}

// A notch of the wheel selects the next or previous digit, with the list's
// sound, and the view shows the digit selected: the route set reads what the
// lists show.
TEST_F(ControlPanelTest, TheWheelSelectsTheDigitInViewSoTheRouteSetReadsWhatIsShown) {
    const QString routeSound = soundFile("route.wav");
    const QString listSound = soundFile("digit.wav");
    opt->soundBoxes[0]->setText(routeSound);
    opt->soundBoxes[1]->setText(listSound);
    const auto shownDigit = [](QListWidget* list) {
        // Looks two pixels below the top of the view, so the answer is the digit the operator sees
        // there, whether or not it is the one selected.
        return list->indexAt(QPoint(list->viewport()->width() / 2, 2)).row();
    };
    const auto soundsPlayed = [&] {
        int n = 0;
        for (const QString& c : commands()) {
            n += c.startsWith(QStringLiteral("open \"") + listSound) ||
                         c.startsWith(QStringLiteral("open \"") + routeSound)
                     ? 1
                     : 0;
        }
        return n;
    };
    // The cases share lists and build on one another, so their order matters: the third route list
    // goes to 9 and then back to 0. A list without a selection counts from 0, so one notch gives
    // 1. In "half notches add up" two of -60 make one notch and the third is left over. The first
    // upward notch at the top selects 0 and sounds; the second changes nothing and is silent.
    const struct {
        const char* what;
        QListWidget* list;
        std::vector<int> deltas;
        int digit;
        int sounds; ///< one for every change of the selection
    } cases[] = {
        {"one notch towards the operator", panel->routeDigitLists[3], {-120}, 1, 1},
        {"two notches at once", panel->routeDigitLists[4], {-240}, 2, 1},
        {"three down, one up", panel->sectionDigitLists[1], {-120, -120, -120, 120}, 2, 4},
        {"half notches add up", panel->sectionDigitLists[2], {-60, -60, -60}, 1, 1},
        {"past the last digit", panel->routeDigitLists[2], {-120 * 12}, 9, 1},
        {"back past the first digit", panel->routeDigitLists[2], {120 * 12}, 0, 1},
        {"up at the first digit", panel->sectionDigitLists[0], {120}, 0, 1},
        {"and once more", panel->sectionDigitLists[0], {120}, 0, 0},
    };
    for (const auto& c : cases) {
        sound::MediaControl::instance().clearLog();
        for (int delta : c.deltas) {
            // A list takes its wheel events at the viewport and not at its frame.
            turnWheel(c.list->viewport(), delta);
        }
        EXPECT_EQ(c.list->currentRow(), c.digit) << c.what;
        ASSERT_NE(c.list->currentItem(), nullptr) << c.what;
        EXPECT_TRUE(c.list->currentItem()->isSelected()) << c.what;
        EXPECT_EQ(shownDigit(c.list), c.digit) << c.what;
        EXPECT_EQ(soundsPlayed(), c.sounds) << c.what;
    }

    // The operator's case: 0 0 0 1 2 selected, one notch turns the 2 into 3.
    std::vector<RouteData::FareRow> twelve = fareRoute(3);
    std::vector<RouteData::FareRow> thirteen = fareRoute(3);
    // Only this value tells the two files apart: 12.hy3 would give 101 in the same cell.
    thirteen[0].Values[1] = 1313;
    writeRoute(QStringLiteral("12.hy3"), twelve);
    writeRoute(QStringLiteral("13.hy3"), thirteen);
    selectDigits(panel->routeDigitLists, "00012");
    for (int i = 0; i < 3; ++i) {
        panel->sectionDigitLists[static_cast<size_t>(i)]->setCurrentRow(i == 2 ? 1 : 0);
    }
    turnWheel(panel->routeDigitLists[4]->viewport(), -120);
    QString shown;
    for (QListWidget* list : panel->routeDigitLists) {
        // Built from the digits in view and not from the selection, so the comparison with
        // RouteText proves that the operator and the program read the same number.
        shown += QString::number(shownDigit(list));
    }
    EXPECT_EQ(shown, QStringLiteral("00013"));
    panel->resetFromLists();
    EXPECT_EQ(panel->run.RouteText, QStringLiteral("00013"));
    EXPECT_EQ(cell(1).Value(), QVariant(1313));
}

// Tab visits what the operator can see and use, in reading order, and
// Shift+Tab the same the other way: not the lists behind the keypad, not the
// company list beyond the closed window's edge, not what is disabled.
TEST_F(ActivePanel, TabVisitsOnlyTheVisibleUsableControlsInOrderBothWays) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    // Each case continues from the state the one before left behind, so the order cannot be
    // changed: first no route, then a route with the preview open, then the same with the display
    // cleared.
    const struct {
        const char* what;
        std::function<void()> setUp;
        std::vector<QString> round;
    } cases[] = {
        {"at the start: the keypad in front", [] {},
         names({"CommandButton1(7)",
                "CommandButton1(8)",
                "CommandButton1(9)",
                "CommandButton1(4)",
                "CommandButton1(5)",
                "CommandButton1(6)",
                "CommandButton1(1)",
                "CommandButton1(2)",
                "CommandButton1(3)",
                "CommandButton1(0)",
                "CommandButton1(10)",
                "CommandButton1(11)",
                "Command1(1)",
                "Option4(0)",
                "HScroll1(0)",
                "HScroll1(1)",
                "Check2",
                "Command4",
                "Command8",
                "Check4"})},
        {"a route set, the lists in front, ON1, the preview open",
         [this] {
             // A route must be set first; only then do the stepping and clear controls become
             // enabled and join the round.
             panel->resetFromKeypad();
             panel->sendEntryFrameBack(1);
             panel->backlightButtons[1]->click();
             panel->previewButton->click();
             // A round is listed from the control that has the focus, so the focus must be on the
             // first name expected.
             panel->routeDigitLists[0]->setFocus();
         },
         names({"List2(0)",    "List2(1)",    "List2(2)",   "List2(3)",    "List2(4)",
                "List3(0)",    "List3(1)",    "List3(2)",   "Command1(0)", "Check1",
                "Command2(0)", "Command2(1)", "Option4(1)", "HScroll1(0)", "HScroll1(1)",
                "Check2",      "Command4",    "Command8",   "Check4",      "Combo1"})},
        {"the display cleared",
         [this] {
             // The clear button keeps the focus while the controls around it are disabled, and so
             // it heads the expected round.
             panel->displayClearButton->setFocus();
             panel->displayClearButton->click();
         },
         names({"Check1", "Option4(1)", "Command4", "Command8", "Check4", "Combo1"})},
    };
    for (const auto& c : cases) {
        c.setUp();
        const std::vector<QString> forward = tabRound(true);
        EXPECT_EQ(forward, c.round) << c.what;
        std::vector<QString> backward = tabRound(false);
        ASSERT_FALSE(backward.empty());
        // Backwards from A the visits are A, D, C, B. Turning round all but the first gives A, B,
        // C, D, the forward order.
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(backward, c.round) << c.what << " (Shift+Tab)";
    }
}

// A frame sent to the back takes the focus with it to the frame in front.
TEST_F(ActivePanel, TheFocusLeavesAnEntryFrameSentToTheBack) {
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("CommandButton1(7)"));
    panel->sendEntryFrameBack(1);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("List2(0)"));
    panel->sendEntryFrameBack(0);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("CommandButton1(7)"));
}

// Every Tab stop looks different while it has the focus, a digit list with
// its digit selected included.
TEST_F(ActivePanel, EveryTabStopShowsThatItHasTheFocus) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    // With a route set the step and clear buttons are enabled and are looked at too.
    panel->resetFromKeypad();
    panel->previewButton->click();
    selectDigits(panel->routeDigitLists, "00012");
    panel->sectionDigitLists[2]->setCurrentRow(1);
    panel->keypadKeys[7]->setFocus();
    const std::vector<QString> keypadRound = tabRound(true);
    panel->sendEntryFrameBack(1);
    std::vector<QString> round = tabRound(true);
    // Only the length of this list is used, as the upper limit of the loops below. The keypad adds
    // its twelve keys and its own set button, 13 stops, to the 20 of the round with the lists in
    // front.
    round.insert(round.end(), keypadRound.begin(), keypadRound.begin() + 13);
    ASSERT_GE(round.size(), 30u);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            panel->sendEntryFrameBack(0);
        }
        for (size_t i = 0; i < round.size(); ++i) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            const QImage focused = shotOf(w);
            pressKey(w, Qt::Key_Tab);
            // The focus must really have moved, otherwise both shots would show the same state and
            // the comparison would say nothing about the focus.
            ASSERT_NE(QApplication::focusWidget(), w);
            EXPECT_NE(shotOf(w), focused) << nameOf(w).toStdString();
            // These are the first stops of the two frames. Reaching one means that the round is
            // complete and the next pass can begin there.
            if (nameOf(QApplication::focusWidget()) == QStringLiteral("List2(0)") ||
                nameOf(QApplication::focusWidget()) == QStringLiteral("CommandButton1(7)")) {
                break; // round done for this frame
            }
        }
    }
}

// Enter and Space press the button that has the focus, the keypad's keys
// included.
TEST_F(ActivePanel, EnterAndSpacePressTheFocusedButton) {
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"Enter of the number pad", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& k : keys) {
        // The section key empties the readout and sends the next digit there, so exactly one 7
        // must appear for every key tried; a key that pressed twice would show 77.
        panel->pressKeypadKey(FareRun::kKeySection);
        panel->keypadKeys[7]->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(panel->keypadKeys[7]->hasFocus());
        pressKey(panel->keypadKeys[7], k.key, k.modifiers);
        EXPECT_EQ(panel->keypadReadouts[2]->text(), QStringLiteral("7")) << k.what;

        panel->previewButton->setFocus(Qt::TabFocusReason);
        pressKey(panel->previewButton, k.key, k.modifiers);
        EXPECT_TRUE(panel->previewButton->isChecked()) << k.what;
        EXPECT_EQ(panel->width(), 600) << k.what;
        // The second press closes the preview again, so the next key starts from the same state.
        pressKey(panel->previewButton, k.key, k.modifiers);
        EXPECT_FALSE(panel->previewButton->isChecked()) << k.what;
    }
}

namespace {

int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int n = 0;
    // The area is cut to the image, so no pixel outside is read; if nothing is left, the loops do
    // not run and the count is 0.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Brightness as the eye weighs it, from 0 for black to 1 for white. The channels are first made
// linear, because the stored values are not proportional to light.
double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Runs from 1 for equal colours to 21 for black and white (1.05 / 0.05). The order of the two
// colours does not matter.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// How well a button's caption stands out: the contrast of every pixel the
/// caption changes against what lies there without it, the upper quartile
/// (the strokes, not their soft edges).
double captionContrast(QPushButton* button) {
    const QImage with = shotOf(button);
    const QString caption = button->text();
    // The button is drawn once without its caption, so that the pixels that differ are exactly the
    // ones the caption covers; the caption is then put back.
    button->setText(QString());
    const QImage without = shotOf(button);
    button->setText(caption);
    std::vector<double> ink;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ink.push_back(contrast(with.pixel(x, y), without.pixel(x, y)));
            }
        }
    }
    // A caption that changes no pixel counts as 0, and the index below stays within the list.
    if (ink.empty()) {
        return 0;
    }
    std::sort(ink.begin(), ink.end());
    // Of 100 sorted values this is the one at index 75. The average would be pulled down by the
    // soft edges of the letters.
    return ink[ink.size() * 3 / 4];
}

// Red must lead clearly with almost no blue: (255, 128, 0) passes, white fails on its blue and
// pure yellow on its green, which equals its red.
bool isOrange(QRgb c) {
    return qRed(c) > 96 && qRed(c) > qGreen(c) + 32 && qBlue(c) < 64;
}

/// First and last row of area that hold an orange pixel.
std::pair<int, int> orangeRows(const QImage& image, const QRect& area) {
    // Both stay -1 when the area holds no orange, so callers must check before they calculate with
    // the rows.
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (countPixels(image, QRect(area.left(), y, area.width(), 1), isOrange) > 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return {top, bottom};
}

} // namespace

// "深夜料金" shows its box on the dark blue in every state: white with a black
// tick when ticked, white and empty when not, grey when grayed.
TEST_F(ControlPanelTest, TheLateNightBoxShowsWhiteWithABlackTick) {
    // Limits and not exact counts, as the shape of the tick comes from the drawing. An empty box
    // has at least 9 * 9 = 81 white pixels; the tick may take 30 of them, which leaves 51, and
    // must bring at least 15 black ones.
    const struct {
        Qt::CheckState state;
        int minWhite, maxWhite; ///< pure white pixels in the box's place
        int minBlack, maxBlack;
    } cases[] = {
        {Qt::Unchecked, 9 * 9, 1000, 0, 0},
        {Qt::Checked, 9 * 9 - 30, 1000, 15, 1000},
        {Qt::PartiallyChecked, 0, 2 * 13, 0, 0}, // no more than the box's lit edges
    };
    QCheckBox* box = panel->lateNightCheck;
    // The box lies in the first 18 pixels; everything to the right of them counts as caption.
    const QRect indicator(0, 0, 18, box->height());
    const auto white = [](QRgb p) { return p == qRgb(255, 255, 255); };
    // All three channels must be dark, so the dark blue background with its blue of 128 is not
    // taken for the tick.
    const auto black = [](QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; };
    for (const auto& c : cases) {
        box->setCheckState(c.state);
        const QImage image = shotOf(box);
        const int whites = countPixels(image, indicator, white);
        EXPECT_GE(whites, c.minWhite) << c.state;
        EXPECT_LE(whites, c.maxWhite) << c.state;
        const int blacks = countPixels(image, indicator, black);
        EXPECT_GE(blacks, c.minBlack) << c.state;
        EXPECT_LE(blacks, c.maxBlack) << c.state;
        // The caption stays light yellow on dark blue.
        EXPECT_GT(countPixels(image, QRect(18, 0, box->width() - 18, box->height()),
                              [](QRgb p) { return contrast(p, qRgb(0, 0, 128)) > 7; }),
                  20)
            << c.state;
    }
}

// The pressed toggle "<<" reads at least as well as the released one, the
// same caption on both.
TEST_F(ControlPanelTest, APressedToggleReadsAsWellAsAReleasedOne) {
    PanelButton* toggle = panel->previewButton;
    ASSERT_FALSE(toggle->isChecked());
    // Taken with ">>" on it, for the comparison at the end.
    const QImage up = shotOf(toggle);
    // The released button borrows the caption of the pressed one, so both contrasts are measured
    // on the same strokes and differ only by the button's colours.
    toggle->setText(QStringLiteral("<<"));
    const double released = captionContrast(toggle);
    // Put back before the click, so that the "<<" found afterwards shows that the click itself
    // changes the caption.
    toggle->setText(QStringLiteral(">>"));
    toggle->click();
    ASSERT_EQ(toggle->text(), QStringLiteral("<<"));
    const double pressed = captionContrast(toggle);
    EXPECT_GE(pressed, released);
    // Pressed still looks pressed.
    toggle->setText(QStringLiteral(">>"));
    // The caption is the same as in the first shot, so any difference comes from the pressed look
    // of the button alone.
    EXPECT_NE(shotOf(toggle), up);
}

// The keypad's "-" stands between route and section at the height of the
// digits' middle, not above them.
TEST_F(ControlPanelTest, TheKeypadDashSitsOnTheLineOfTheDigits) {
    panel->keypadReadouts[0]->setText(QStringLiteral("12"));
    panel->keypadReadouts[2]->setText(QStringLiteral("3"));
    QWidget* frame = panel->entryFrames[1];
    // The image and the geometries below share the coordinates of this entry frame, whose child
    // the readout frame is.
    const QImage image = shotOf(frame);
    const QRect display = panel->keypadReadoutFrame->geometry();
    const QRect dashArea(panel->keypadReadouts[1]->x(), display.top(),
                         panel->keypadReadouts[1]->width(), display.height());
    // Only the part left of the dash is searched, which holds the route's digits; the dash is
    // searched in its own columns.
    const auto digits =
        orangeRows(image, QRect(display.left(), display.top(),
                                panel->keypadReadouts[1]->x() - display.left(), display.height()));
    const auto dash = orangeRows(image, dashArea);
    ASSERT_GE(digits.first, 0);
    ASSERT_GE(dash.first, 0);
    const double middle = (digits.first + digits.second) / 2.0;
    // The dash may lie up to a third of the digits' height from their middle: for digits in rows
    // 10 to 28 the middle is 19 and the third 6, so rows 13 to 25 are allowed.
    const double third = (digits.second - digits.first) / 3.0;
    EXPECT_GE(dash.first, middle - third) << digits.first << ".." << digits.second;
    EXPECT_LE(dash.second, middle + third) << digits.first << ".." << digits.second;
    // The display's frame stays whole under the dash.
    EXPECT_EQ(image.pixel(dashArea.center().x(), display.bottom()), qRgb(255, 255, 255));
}

// "深夜料金" shows the fares of the stop the run stands at, at once; nothing
// sounds and the stop name goes on scrolling.
TEST_F(ControlPanelTest, LateNightShowsTheCurrentFaresAtOnceWithoutSoundOrRestart) {
    std::vector<RouteData::FareRow> rows = fareRoute(3);
    // A name too long for the strip, because a short one would not scroll and there would be no
    // movement to interrupt.
    rows[1].StopName = QStringLiteral("みどり台駅北口循環線経由総合運動公園前");
    writeRoute(QStringLiteral("0.hy3"), rows);
    opt->soundBoxes[7]->setText(soundFile("step.wav"));
    panel->scrollBars[0]->setValue(2000);
    panel->scrollBars[1]->setValue(0);
    panel->resetFromLists();
    panel->stepForward();
    // The probe clock stands still by itself, so the test moves it by 100 ms at a time and has the
    // strip catch up.
    for (int i = 0; i < 5; ++i) {
        clock.sleepMs(100);
        strip().advanceScroll();
    }
    ASSERT_EQ(strip().scrollState(), StopNameStrip::ScrollState::Scrolling);
    // The step before has sounded; cleared so that only the tick box can put something in the log.
    sound::MediaControl::instance().clearLog();

    for (const bool late : {true, false}) {
        const double left = strip().pictureLeft();
        panel->lateNightCheck->click();
        EXPECT_EQ(panel->lateNightCheck->isChecked(), late);
        for (int n = 1; n <= 30; ++n) {
            EXPECT_EQ(cell(n).Value(), QVariant((200 + n) * (late ? 2 : 1))) << n;
        }
        EXPECT_TRUE(commands().empty());
        // A new showing of the stop name would put the picture back to its starting place. The
        // clock does not move here, so the position must be exactly equal.
        EXPECT_EQ(strip().pictureLeft(), left);
        EXPECT_EQ(strip().scrollState(), StopNameStrip::ScrollState::Scrolling);
    }

    // A cleared display stays blank.
    panel->displayClearButton->click();
    // The loop left the box unticked, so this is a real change. It must not write a fare such as
    // 402 into the blank cells.
    panel->lateNightCheck->setChecked(true);
    EXPECT_EQ(cell(1).Value(), QVariant(QString()));
}
