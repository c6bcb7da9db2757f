/*
 * Drives the control panel of a fully loaded system through its click handlers and widgets, and
 * reads the outcome from the fare cells, the strip picture, the message boxes and the log of sound
 * commands. A route set loads a fare file from a temporary folder and puts it into panel->run;
 * stepping then moves CurrentIndex, redraws the cells and the strip and plays a sound. Options are
 * set directly on the settings form before the action that uses them. Clock, message boxes,
 * companion library and audio output are replaced by test doubles, so a test needs neither an
 * operator nor real waiting time.
 */
#include "farerun/frmCtl.h"

#include "display/ChimeiCtl_C2.h"
#include "display/Form1.h"
#include "display/H_Degit.h"
#include "farerun/DataIo.h"
#include "farerun/FareFixtures.h"
#include "settings/OptionControls.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIoEx.h"
#include "sound/mdlH_Tape.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::MsgBoxCall;

/// A clock whose sleep tells the test what the panel showed while it held
/// still (the lamp test).
class ProbeClock final : public platform::Clock {
public:
    // Runs before the time moves on, while the caller is still inside its sleep, so the hook sees
    // exactly what is on display during the wait.
    std::function<void(int64_t)> onSleep;
    int64_t nowMs() const override { return m_ms; }
    QDateTime now() const override {
        return QDateTime(QDate(2026, 4, 1), QTime(9, 0)).addMSecs(m_ms);
    }
    void sleepMs(int64_t ms) override {
        if (onSleep) {
            onSleep(ms);
        }
        // A negative wait counts as 0, so the clock never runs backwards.
        m_ms += std::max<int64_t>(ms, 0);
    }

private:
    int64_t m_ms = 0;
};

// form, panel and opt point into system and are valid only between SetUp and TearDown. The doubles
// are declared before system, so they outlive it even if it is destroyed with the fixture.
struct ControlPanel : ::testing::Test {
    ProbeClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio;
    QTemporaryDir dir;
    std::unique_ptr<LoadedSystem> system;
    Form1* form = nullptr;
    frmCtl* panel = nullptr;
    frmOption* opt = nullptr;

    void SetUp() override {
        // The clock goes in before the system is built, so start-up already runs on test time.
        platform::setClock(&clock);
        system = std::make_unique<LoadedSystem>();
        system->start();
        form = &system->form;
        panel = &system->panel;
        opt = &system->opt;
        // Fare files are looked up in the folder named here, which is where writeRoute puts them.
        opt->Text2[0]->setText(dir.path());
    }
    void TearDown() override {
        // The system goes first, because its windows may still ask for the time while they are
        // taken down; only then is the clock withdrawn.
        system.reset();
        platform::setClock(nullptr);
    }

    // n is the cell number from 1 to 30 as the tests count it.
    H_Degit& cell(int n) { return *form->Degit[static_cast<size_t>(n)]; }
    ChimeiCtl_C2& strip() { return *form->ChimeiCtl; }

    void writeRoute(const QString& fileName, const std::vector<DataIo::FareRow>& rows) {
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // without its fare file.
        ASSERT_TRUE(writeBytes(dir.filePath(fileName), routeBytes(rows)));
    }
    // Sets one list per digit from the left, row n standing for digit n. A shorter string leaves
    // the remaining lists untouched.
    void selectDigits(const std::array<QListWidget*, 5>& lists, const char* digits) {
        for (size_t i = 0; i < lists.size() && digits[i] != 0; ++i) {
            lists[i]->setCurrentRow(digits[i] - '0');
        }
    }
    QString soundFile(const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        // ASSERT cannot be used in a function that returns a value, so a failed write is only
        // recorded and the path is still returned.
        EXPECT_TRUE(soundtest::writeWav(path, 0.25f, 300));
        return path;
    }
    // The log belongs to a single shared object and keeps growing, oldest command first. Tests
    // that care about one action call clearLog just before it.
    std::vector<QString> commands() const {
        std::vector<QString> texts;
        for (const sound::MciCommand& c : sound::MediaControl::instance().log()) {
            texts.push_back(c.text);
        }
        return texts;
    }
    /// The strip as it looks after showing name with the given prefix mode.
    QImage stripShowing(const QString& text, int tsugiwaMode) {
        // A second strip takes over the settings of the real one and draws the text by itself, so
        // two pictures can be compared pixel by pixel. The prefix mode comes from the argument
        // instead, because the panel can draw a row without the prefix while the strip's own mode
        // stays set.
        ChimeiCtl_C2 reference;
        const ChimeiCtl_C2& real = strip();
        reference.setBackColor(real.BackColor());
        reference.setForeColor(real.ForeColor());
        reference.setFontMode(real.FontMode());
        reference.setFontBold(real.FontBold());
        reference.setTsugiwaColor(real.TsugiwaColor());
        reference.setTsugiwaFontMode(real.TsugiwaFontMode());
        reference.setTsugiwaBold(real.TsugiwaBold());
        reference.setTsugiwaMode(tsugiwaMode);
        QString name = text;
        reference.SetChimei(name);
        return reference.picture();
    }
};

// Each fare names its own row and column: row r, column i holds 100 * r + i, so 201 is column 1 of
// the second row. Even row 301 stays within 16 bits (30130). Columns after 30 keep what makeRoute
// gave them.
std::vector<DataIo::FareRow> fareRoute(int n) {
    std::vector<DataIo::FareRow> rows = makeRoute(n, 1);
    for (int r = 1; r <= n; ++r) {
        DataIo::FareRow& row = rows[static_cast<size_t>(r - 1)];
        row.StopName = QStringLiteral("停留所%1").arg(r);
        for (int i = 1; i <= 30; ++i) {
            row.Values[i] = static_cast<int16_t>(100 * r + i);
        }
    }
    return rows;
}

// --- route set ---------------------------------------------------------------

TEST_F(ControlPanel, StartsWithSteppingDisabledAndTheCaptionOfTheModel) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ミモザ表示盤ソフト - 型番:tests417"));
    EXPECT_FALSE(panel->Command2[0]->isEnabled());
    EXPECT_FALSE(panel->Command2[1]->isEnabled());
    EXPECT_FALSE(panel->Check1->isEnabled());
    // Speech depends on the engines this machine has.
    const bool speech = panel->tape.SpeechAvailable() != 0;
    EXPECT_EQ(panel->grpH_Tape->isEnabled(), speech);
    EXPECT_EQ(panel->grpH_Tape->title(),
              speech ? QStringLiteral("音合使用可") : QStringLiteral("音合使用不可"));
    EXPECT_EQ(panel->size(), QSize(353, 173));
    EXPECT_TRUE(panel->Option4[0]->isChecked());
    EXPECT_EQ(panel->Label1[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->Label1[1]->text(), QStringLiteral("0"));
}

TEST_F(ControlPanel, UntouchedListsLoadRouteZeroFromSectionOneAfterTheLampTest) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(5));
    std::vector<QString> lit;
    std::vector<QImage> stripDuringLampTest;
    // The hook collects the cells and the strip during each real wait. The sizes checked below, 30
    // values and one picture, prove that there was exactly one such wait.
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
    opt->txtSelectSound[0]->setText(chime);

    panel->Command1_Click(0);

    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(lit.size(), 30u);
    for (const QString& v : lit) {
        EXPECT_EQ(v, QStringLiteral("888"));
    }
    ASSERT_EQ(stripDuringLampTest.size(), 1u);
    EXPECT_EQ(stripDuringLampTest[0], stripShowing(QStringLiteral("系統設定"), 0));
    // With no list touched the route text stays empty, yet the file read is 0.hy3. Section 1 is
    // the row with index 0, so cell n shows 100 + n.
    EXPECT_EQ(panel->run.RouteText, QString());
    EXPECT_EQ(panel->run.SectionNo, 1);
    EXPECT_EQ(panel->run.CurrentIndex, 0);
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(100 + n)) << n;
    }
    EXPECT_TRUE(panel->Command2[0]->isEnabled());
    EXPECT_TRUE(panel->Command2[1]->isEnabled());
    EXPECT_TRUE(panel->Check1->isEnabled());
    // The date comes from the test clock, which starts on 1 April 2026, and is written month
    // first.
    EXPECT_EQ(panel->TicketDate, QStringLiteral("04-01-2026"));
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0));
    const std::vector<QString> sent = commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("open \"") + chime)) << sent[1].toStdString();
}

TEST_F(ControlPanel, ListsGiveRouteAndSectionAndCellsBelowTheSectionShowTheZero) {
    writeRoute(QStringLiteral("123.hy3"), fareRoute(30));
    selectDigits(panel->List2, "00123");
    // The three lists are the digits of the section: 0, 0, 5 give section 5, which is index 4. The
    // route text keeps its leading zeros although the file is named 123.hy3.
    panel->List3[0]->setCurrentRow(0);
    panel->List3[1]->setCurrentRow(0);
    panel->List3[2]->setCurrentRow(5);
    panel->Command1_Click(0);
    EXPECT_EQ(panel->run.RouteText, QStringLiteral("00123"));
    EXPECT_EQ(panel->run.SectionNo, 5);
    EXPECT_EQ(panel->run.CurrentIndex, 4);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(0)) << n;
    }
    // Cells from the section number on take their fares from row 5 of the data, hence 500 + n.
    for (int n = 5; n <= 30; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(500 + n)) << n;
    }
    // Stepping back below the section keeps the zeros of cells 1 to 4.
    for (int i = 0; i < 4; ++i) {
        panel->Command2_Click(0);
    }
    EXPECT_EQ(panel->run.CurrentIndex, 0);
    EXPECT_EQ(cell(4).Value(), QVariant(0));
    // Back on the first row, cell 5 follows the data (105) while cell 4 still shows 0, although
    // that row holds 104 for it.
    EXPECT_EQ(cell(5).Value(), QVariant(105));
}

TEST_F(ControlPanel, KeypadEntryIsLimitedAndTheSectionIsClampedToThreeHundred) {
    writeRoute(QStringLiteral("12345.hy3"), fareRoute(301));
    panel->CommandButton1_Click(4); // right after start digits go to the section
    EXPECT_EQ(panel->Label2[2]->text(), QStringLiteral("4"));
    panel->CommandButton1_Click(10); // "系統"
    // The route takes five digits, so the sixth key is dropped; in the same way the section below
    // keeps three of its four nines.
    for (int k : {1, 2, 3, 4, 5, 6}) {
        panel->CommandButton1_Click(k);
    }
    EXPECT_EQ(panel->Label2[0]->text(), QStringLiteral("12345"));
    panel->CommandButton1_Click(11); // "区間" clears the section
    EXPECT_EQ(panel->Label2[2]->text(), QString());
    for (int k : {9, 9, 9, 9}) {
        panel->CommandButton1_Click(k);
    }
    EXPECT_EQ(panel->Label2[2]->text(), QStringLiteral("999"));
    // Argument 1 sets the route from the keypad, argument 0 from the lists. Section 999 is cut to
    // 300, which is index 299.
    panel->Command1_Click(1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(panel->run.SectionNo, 300);
    EXPECT_EQ(panel->run.CurrentIndex, 299);
    // From section 300 on no fare cell is written: the cells keep the zeros
    // of the route set.
    EXPECT_EQ(cell(30).Value(), QVariant(0));
    // The data has 301 rows, one more than the highest section, so one step forward is still
    // possible and the second one changes nothing.
    panel->Command2_Click(1);
    EXPECT_EQ(panel->run.CurrentIndex, 300); // row 301
    panel->Command2_Click(1);
    EXPECT_EQ(panel->run.CurrentIndex, 300);
}

TEST_F(ControlPanel, EmptyKeypadAndSectionZeroMeanRouteZeroSectionOne) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    // Key 11 empties the section and 0 is then typed into it. Section 0 is raised to 1, and the
    // empty route reads 0.hy3.
    panel->CommandButton1_Click(11);
    panel->CommandButton1_Click(0);
    panel->Command1_Click(1);
    EXPECT_EQ(panel->run.SectionNo, 1);
    EXPECT_EQ(panel->run.RecordCount, 3);
}

TEST_F(ControlPanel, MissingFareFileShowsOnlyItsMessageAndSteppingStaysAsItWas) {
    panel->Command1_Click(0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("指定した系統のデータがありません..."));
    EXPECT_EQ(boxes.shown[0].style, platform::vbOKOnly);
    EXPECT_FALSE(panel->Command2[1]->isEnabled());

    // A good route, then a missing one: the run goes on within the first.
    writeRoute(QStringLiteral("0.hy3"), fareRoute(4));
    panel->Command1_Click(0);
    // Keypad route 7 has no file. The failed set must not touch the loaded run, so the next step
    // goes to row 2 of the first route and shows 201.
    panel->CommandButton1_Click(10);
    panel->CommandButton1_Click(7);
    panel->Command1_Click(1);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(panel->Command2[1]->isEnabled());
    panel->Command2_Click(1);
    EXPECT_EQ(panel->run.CurrentIndex, 1);
    EXPECT_EQ(cell(1).Value(), QVariant(201));
}

TEST_F(ControlPanel, ListsAndKeysPlayTheirSoundsOnChannelOne) {
    const QString route = soundFile("route.wav");
    const QString reset = soundFile("reset.wav");
    opt->txtSelectSound[0]->setText(route);
    opt->txtSelectSound[1]->setText(reset);
    // The route lists and the keypad share the sound in slot 1, while the section lists use slot
    // 0. Each play first closes the channel's alias and then opens the new file, so the file name
    // is in the second command.
    const struct {
        std::function<void()> act;
        QString sound;
    } cases[] = {
        {[&] { panel->List2[3]->setCurrentRow(4); }, reset},
        {[&] { panel->List3[1]->setCurrentRow(2); }, route},
        {[&] { panel->CommandButton1_Click(7); }, reset},
    };
    for (const auto& c : cases) {
        sound::MediaControl::instance().clearLog();
        c.act();
        const std::vector<QString> sent = commands();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], QStringLiteral("close tests417S1"));
        EXPECT_TRUE(sent[1].startsWith(QStringLiteral("open \"") + c.sound));
    }
}

// --- stepping and row display ----------------------------------------------------

TEST_F(ControlPanel, SteppingStopsAtBothEndsWithoutSoundOrRedraw) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->txtSelectSound[7]->setText(soundFile("step.wav"));
    panel->Command1_Click(0);
    sound::MediaControl::instance().clearLog();
    cell(30).setValue(QStringLiteral("x")); // would be overwritten by a redraw
    panel->Command2_Click(0);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(cell(30).Value(), QVariant(QStringLiteral("x")));
    // Three rows allow the indexes 0 to 2: two steps reach the end, and the third must leave both
    // the index and the sound log alone.
    panel->Command2_Click(1);
    panel->Command2_Click(1);
    sound::MediaControl::instance().clearLog();
    panel->Command2_Click(1);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(panel->run.CurrentIndex, 2);
}

TEST_F(ControlPanel, StepSoundIsChosenByTheDataColumnOfTheNewRow) {
    std::vector<DataIo::FareRow> rows = fareRoute(4);
    // Column 40 of the row being entered decides the sound. The first step enters rows[1], whose 2
    // selects the file in slot 9.
    rows[1].Values[40] = 2;
    rows[2].Values[40] = 4;
    rows[3].Values[40] = 0;
    writeRoute(QStringLiteral("0.hy3"), rows);
    const QString two = soundFile("two.wav");
    opt->txtSelectSound[9]->setText(two);
    opt->txtSelectSound[8]->setText(soundFile("one.wav"));
    optctl::setOptionValue(opt->Option2[1], true);
    // The list counts from 0, so entry 39 stands for data column 40.
    opt->Combo1->setCurrentIndex(39);
    panel->Command1_Click(0);
    sound::MediaControl::instance().clearLog();

    panel->Command2_Click(1);
    std::vector<QString> sent = commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], QStringLiteral("close tests417S2"));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("open \"") + two));
    EXPECT_EQ(cell(1).Value(), QVariant(201));

    for (int step = 0; step < 2; ++step) { // values 4 and 0: no sound, fares still change
        sound::MediaControl::instance().clearLog();
        panel->Command2_Click(1);
        EXPECT_TRUE(commands().empty());
    }
    EXPECT_EQ(cell(1).Value(), QVariant(401));
}

TEST_F(ControlPanel, SynchronousStepSoundChangesTheFaresOnlyAfterItHasPlayed) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->txtSelectSound[7]->setText(soundFile("step.wav"));
    panel->Command1_Click(0);

    // Two steps over three rows. In the synchronous one the timer still sees 101, in the
    // asynchronous one already 301. If the timer never ran, seen would read as 0 and match
    // neither.
    for (const bool synchronous : {true, false}) {
        optctl::setOptionValue(opt->Option6[synchronous ? 0 : 1], true);
        // A timer runs at the first chance the step gives: inside the wait of
        // a synchronous play, or when the row display lets events run.
        QVariant seen;
        QTimer::singleShot(0, [&] { seen = cell(1).Value(); });
        const int before = cell(1).Value().toInt();
        panel->Command2_Click(1);
        EXPECT_EQ(seen.toInt(), synchronous ? before : cell(1).Value().toInt())
            << "synchronous " << synchronous;
    }
}

TEST_F(ControlPanel, LateNightDoublesFaresButNotMinusOneNorInformationDigits) {
    std::vector<DataIo::FareRow> rows = fareRoute(3);
    rows[0].Values[1] = 230;
    rows[0].Values[2] = -1;
    rows[0].Values[3] = 0;
    rows[0].Values[4] = 20000; // its double does not fit 16 bits
    rows[0].TicketNo = 7;
    writeRoute(QStringLiteral("0.hy3"), rows);
    // Switches on the ticket number and sends it to cell 10, entry 9 counted from 0. It shows as 7
    // and not 14, since only fares are doubled.
    opt->Check3[1]->setCheckState(Qt::Checked);
    opt->Combo4[1]->setCurrentIndex(9);
    panel->Check2->setChecked(true);
    panel->Command1_Click(0);
    EXPECT_EQ(cell(1).Value(), QVariant(460));
    EXPECT_EQ(cell(2).Value(), QVariant(-1));
    EXPECT_EQ(cell(3).Value(), QVariant(0));
    // The doubled fare is calculated in a wider type than the stored one; in 16 bits 40000 would
    // turn negative.
    EXPECT_EQ(cell(4).Value(), QVariant(40000));
    EXPECT_EQ(cell(10).Value(), QVariant(7)); // the ticket number wins over the fare
}

TEST_F(ControlPanel, InformationDigitsShowPositionRouteAndColumn) {
    std::vector<DataIo::FareRow> rows = fareRoute(12);
    rows[11].Values[40] = 77;
    writeRoute(QStringLiteral("123.hy3"), rows);
    frmOption& o = *opt;
    o.Check3[0]->setCheckState(Qt::Checked);
    // The entries are one less than what they select: 29 is cell 30 for the position, 0 is cell 1
    // for the route, 1 is cell 2 for the data column, and 39 is that column, 40.
    o.Combo4[0]->setCurrentIndex(29);
    o.Check3[4]->setCheckState(Qt::Checked);
    o.Check3[2]->setCheckState(Qt::Checked);
    o.Combo4[2]->setCurrentIndex(0);
    o.Check3[3]->setCheckState(Qt::Checked);
    o.Combo4[4]->setCurrentIndex(39);
    o.Combo4[3]->setCurrentIndex(1);
    selectDigits(panel->List2, "00123");
    panel->Command1_Click(0);
    EXPECT_EQ(cell(30).Value(), QVariant(0)); // counted from 0
    // The route is shown as text, which keeps its leading zeros.
    EXPECT_EQ(cell(1).Value(), QVariant(QStringLiteral("00123")));
    // Eleven steps lead from index 0 to rows[11], the last row and the one that holds 77 in column
    // 40.
    for (int i = 0; i < 11; ++i) {
        panel->Command2_Click(1);
    }
    EXPECT_EQ(cell(30).Value(), QVariant(11));
    EXPECT_EQ(cell(2).Value(), QVariant(77));
}

TEST_F(ControlPanel, FirstRowOfTheDataNeverGetsThePrefix) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->Combo6->setCurrentIndex(2);
    panel->Command1_Click(0);
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0));
    // The mode stays set on the strip; only the first row is drawn without the prefix, and the
    // second row shows it again.
    EXPECT_EQ(strip().TsugiwaMode(), 2);
    panel->Command2_Click(1);
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所2"), 2));
}

TEST_F(ControlPanel, DisplayClearBlanksAndLocksThenShowsTheRowAgain) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(5));
    panel->Command1_Click(0);
    panel->Command2_Click(1);
    const QImage before = strip().picture();

    // The click blanks the display and disables whatever could draw on it again. The row index is
    // kept, so the second click can bring the same row back.
    panel->Check1->click();
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(cell(n).Value(), QVariant(QString())) << n;
    }
    EXPECT_EQ(strip().picture(), stripShowing(QString(), 0));
    for (QWidget* w :
         {static_cast<QWidget*>(panel->Frame1[0]), static_cast<QWidget*>(panel->Frame1[1]),
          static_cast<QWidget*>(panel->Command2[0]), static_cast<QWidget*>(panel->Command2[1]),
          static_cast<QWidget*>(panel->grpH_Tape), static_cast<QWidget*>(panel->Frame6)}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(panel->Command4->isEnabled()); // settings stay usable
    EXPECT_FALSE(form->Timer1->isActive());

    panel->Check1->click();
    EXPECT_TRUE(panel->Frame1[0]->isEnabled());
    EXPECT_TRUE(panel->Command2[1]->isEnabled());
    EXPECT_TRUE(panel->Frame6->isEnabled());
    // Speech is not simply switched on again: the group returns to what the machine supports.
    EXPECT_EQ(panel->grpH_Tape->isEnabled(), panel->tape.SpeechAvailable() != 0);
    // 201 is column 1 of the second row, the one shown before the clearing.
    EXPECT_EQ(cell(1).Value(), QVariant(201));
    EXPECT_EQ(strip().picture(), before);
}

// --- the window ---------------------------------------------------------------

TEST_F(ControlPanel, DoubleClickSendsTheFrameToTheBackAndTwiceBringsItBack) {
    // Both frames cover this point, so the child found there tells which one lies on top.
    const QPoint inside(60, 50);
    const auto front = [&] {
        QWidget* hit = panel->childAt(inside);
        return panel->Frame1[0]->isAncestorOf(hit) || hit == panel->Frame1[0] ? 0 : 1;
    };
    // The starting order is read and not assumed, so the test holds whichever frame is in front at
    // first.
    const int first = front();
    panel->Frame1_DblClick(first);
    EXPECT_EQ(panel->BackEntryFrame, first);
    EXPECT_EQ(front(), 1 - first);
    panel->Frame1_DblClick(1 - first);
    EXPECT_EQ(front(), first);
}

TEST_F(ControlPanel, ScrollBarsFeedTheStripAndTheirLabels) {
    panel->HScroll1[0]->setValue(250);
    EXPECT_EQ(panel->Label1[0]->text(), QStringLiteral("250"));
    EXPECT_EQ(strip().Speed(), 250);
    // A scroll bar signals only when its value changes. It starts at 0, so it has to be moved away
    // before setting it to 0 can reach the handler.
    panel->HScroll1[1]->setValue(3000);
    panel->HScroll1[1]->setValue(0); // the right end
    EXPECT_EQ(panel->Label1[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(strip().ScrollStartWait(), 0);
    // Moving the second bar must not disturb the speed set by the first.
    EXPECT_EQ(strip().Speed(), 250);
}

TEST_F(ControlPanel, SettingsRedrawTheStopNameWithThePrefixEvenOnTheFirstRow) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    opt->Combo6->setCurrentIndex(2);
    panel->Command1_Click(0);
    bool panelsDisabled = false;
    // The timer is set up beforehand because Command4_Click does not return until the settings
    // window is closed. It fires inside that window's event loop, notes that both windows are
    // locked, and presses OK; without it the call would wait forever.
    QTimer::singleShot(0, [&] {
        panelsDisabled = !panel->isEnabled() && !form->isEnabled();
        opt->Command4->click(); // "OK"
    });
    panel->Command4_Click();
    EXPECT_TRUE(panelsDisabled);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(form->isEnabled());
    // After the settings the name is drawn with prefix mode 2 even on row 1, unlike after a route
    // set, where the first row goes without it.
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 2));
}

TEST_F(ControlPanel, VersionTextNamesTheModel) {
    panel->Command8_Click();
    ASSERT_EQ(companionGuard.lib.textShown.size(), 1u);
    // Only the start and the end of the text are fixed here; what stands between them is left
    // open.
    EXPECT_TRUE(companionGuard.lib.textShown[0].startsWith(
        QStringLiteral("機種：tests417\r\nバージョン：4.0.0  ServiceRelease 1\r\n\r\n")));
    EXPECT_TRUE(companionGuard.lib.textShown[0].endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(ControlPanel, ClosingAsksAndOnYesEmptiesTheStripFirstAndSavesLast) {
    writeRoute(QStringLiteral("0.hy3"), fareRoute(3));
    panel->Command1_Click(0);
    std::vector<QString> order;
    // The callback looks at the strip at the moment of saving: "save" is noted only if the strip
    // is already empty, so the order of the steps can be checked afterwards.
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
    // After "no" neither callback has run and the strip still shows the stop name.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(strip().picture(), stripShowing(QStringLiteral("停留所1"), 0));

    boxes.answers = {platform::vbYes};
    panel->close();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("save"), QStringLiteral("end")}));
    const std::vector<QString> sent = commands();
    ASSERT_GE(sent.size(), 4u);
    // Ending the program also closes the sound channels, and channel 4 is the last command sent.
    EXPECT_EQ(sent.back(), QStringLiteral("close tests417S4"));
}

} // namespace

namespace {

// A close request to either window goes through the one confirmation: "いいえ"
// leaves both as they were, "はい" ends the program once. Escape on the panel
// asks nothing.
TEST_F(ControlPanel, EitherWindowsCloseRequestAsksOnceAndEndsOnce) {
    form->show();
    panel->show();
    int ended = 0;
    panel->saveSettings = [] {};
    panel->onShutdown = [&] { ++ended; };

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the checks can follow directly.
    QApplication::sendEvent(panel, &escape);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(panel->isVisible());

    for (QWidget* target : {static_cast<QWidget*>(form), static_cast<QWidget*>(panel)}) {
        boxes.shown.clear();
        boxes.answers = {platform::vbNo};
        // close returns false when the window refuses the request, which is how "no" reaches the
        // caller.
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

// ">>" restored from a stored 2 shows pressed and is saved as 2 again, until
// the operator presses it.
TEST_F(ControlPanel, APreviewButtonRestoredGrayedIsSavedGrayed) {
    // r refers to the shared settings buffer: SetCtrlDataInfo reads it into the panel and
    // GetCtrlDataInfo writes the panel back into it.
    mdlIniIoEx::CtrlDataInfo& r = mdlIniIoEx::buffer().ctrlDataInfo;
    r.scrollSpeed = 1;
    r.previewOpen = 2;
    panel->SetCtrlDataInfo();
    EXPECT_TRUE(panel->Check4->isChecked());
    // Wiping the field makes sure that the 2 read below comes from the panel and is not left over
    // from the line that set it.
    r.previewOpen = 0;
    panel->GetCtrlDataInfo();
    EXPECT_EQ(r.previewOpen, 2);
    // Two clicks release the button and press it again. It looks the same as before, but is now an
    // ordinary pressed button and is saved as 1.
    panel->Check4->click();
    panel->Check4->click();
    panel->GetCtrlDataInfo();
    EXPECT_EQ(r.previewOpen, 1);
}

} // namespace
