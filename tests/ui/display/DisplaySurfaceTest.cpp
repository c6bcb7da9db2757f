#include "core/unit/DisplaySurface.h"
#include "core/route/FareFixtures.h"
#include "core/route/FareRun.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"
#include "ui/options/OptionControls.h"
#include "ui/settings/DisplayOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

/// The options of the information digits as the options dialog's controls
/// hold them: a cell or column from 1, 0 for a digit that is off.
struct Digits {
    int positionCell = 0;
    bool countFromZero = false;
    int ticketCell = 0;
    int routeCell = 0;
    int columnCell = 0;
    int column = 1;
};

/// A route whose fares tell their row and cell, with a -1 and a long name.
std::vector<RouteData::FareRow> route(int n) {
    std::vector<RouteData::FareRow> rows = makeRoute(n, 1);
    for (int r = 1; r <= n; ++r) {
        RouteData::FareRow& row = rows[static_cast<size_t>(r - 1)];
        row.StopName = QStringLiteral("停留所%1").arg(r);
        for (int i = 1; i <= kModel417.fareCells; ++i) {
            row.Values[i] = static_cast<int16_t>(10 * r + i);
        }
        row.Values[3] = -1;
        row.Values[40] = static_cast<int16_t>(500 + r);
    }
    rows[3].StopName = QStringLiteral("県立中央総合病院前・市民文化会館入口");
    return rows;
}

/// The whole system, at its defaults, with a route in its fare folder.
struct RunningSystem {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio;
    QTemporaryDir dir;
    std::unique_ptr<LoadedSystem> system = std::make_unique<LoadedSystem>();
    DisplayWindow& form = system->form;
    ControlPanel& panel = system->panel;
    OptionsDialog& opt = system->opt;

    RunningSystem() {
        system->start();
        opt.folderBoxes[0]->setText(dir.path());
        writeBytes(dir.filePath(QStringLiteral("12.hy3")), routeBytes(route(8)));
    }

    void setDigits(const Digits& d) {
        const auto digit = [this](int box, int combo, int cell) {
            opt.infoDigitChecks[static_cast<size_t>(box)]->setCheckState(cell > 0 ? Qt::Checked
                                                                                  : Qt::Unchecked);
            opt.infoDigitLists[static_cast<size_t>(combo)]->setCurrentIndex(std::max(cell - 1, 0));
        };
        digit(0, 0, d.positionCell);
        digit(1, 1, d.ticketCell);
        digit(2, 2, d.routeCell);
        digit(3, 3, d.columnCell);
        opt.infoDigitChecks[4]->setCheckState(d.countFromZero ? Qt::Checked : Qt::Unchecked);
        opt.infoDigitLists[4]->setCurrentIndex(d.column - 1);
    }

    /// Steps the control panel to row n.
    void stepTo(int n) {
        while (panel.run.CurrentIndex + 1 < n) {
            panel.stepForward();
        }
        while (panel.run.CurrentIndex + 1 > n) {
            panel.stepBack();
        }
        ASSERT_EQ(panel.run.CurrentIndex + 1, n);
    }

    /// The view of row n, from the run and the options as the control panel
    /// reads them.
    FareRun::StopView viewOf(int n) const {
        const FareRun::ShowContext context{panel.run.SectionNo, panel.run.RouteText,
                                           panel.lateNightCheck->checkState() == Qt::Checked,
                                           FareRun::infoDigits(opt.degitInfo()),
                                           opt.chimeiInfo().tsugiwaMode};
        return FareRun::stopView(FareRun::rowData(panel.run.FareTable[n]), n, context);
    }

    QImage shown() const { return form.grab().toImage(); }
};

/// Shows a view through the display interface alone.
void showThrough(DisplaySurface& display, const FareRun::StopView& view) {
    FareRun::showFares(view, display);
    FareRun::showStopName(view, display);
}

// A stop shown through the display interface looks, pixel for pixel, as the
// control panel shows it: fares from the section on over what the cells below
// keep, the late-night fares, the information digits over their fares and
// the name with or without "次は".
TEST(DisplaySurface, AStopShownThroughTheInterfaceLooksAsTheControlPanelShowsIt) {
    const struct {
        const char* what;
        const char* routeText;
        const char* section;
        bool lateNight;
        Digits digits;
        int tsugiwaMode;
        int row;   ///< the stop compared
        int other; ///< the stop shown before it
    } cases[] = {
        {"the first row never gets the prefix", "12", "1", false, {}, 2, 1, 2},
        {"a later row gets it", "12", "1", false, {}, 1, 2, 1},
        {"late night from section 5, every digit, two on one cell",
         "00012",
         "5",
         true,
         {30, true, 6, 6, 12, 40},
         2,
         7,
         6},
        {"back below the section: the lower cells keep their zeros", "12", "5", false, {}, 2, 2, 3},
        {"a long name scrolls", "012", "2", true, {1, false, 0, 0, 0, 1}, 0, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunningSystem s;
        s.setDigits(c.digits);
        s.opt.tsugiwaMode->setCurrentIndex(c.tsugiwaMode);
        s.panel.lateNightCheck->setChecked(c.lateNight);
        s.panel.setRouteFromKeypad(QString::fromLatin1(c.routeText),
                                   QString::fromLatin1(c.section));
        ASSERT_TRUE(s.boxes.shown.empty());

        s.stepTo(c.row);
        const QImage byPanel = s.shown();
        const QVariant cell1 = s.form.fareCell[1]->Value();

        s.stepTo(c.other);
        const QImage before = s.shown();
        ASSERT_NE(before, byPanel);
        showThrough(s.form, s.viewOf(c.row));
        EXPECT_EQ(s.shown(), byPanel);
        EXPECT_EQ(s.form.fareCell[1]->Value(), cell1);
        EXPECT_EQ(s.form.stopNameStrip->TsugiwaMode(), c.tsugiwaMode);
    }
}

// The options' colours and faces applied through the interface look as the
// options dialog's "OK" applies them: two systems with the same options, one
// applying them from the dialog, the other through the interface.
TEST(DisplaySurface, AStyleAppliedThroughTheInterfaceLooksAsTheOptionsApplyIt) {
    const auto chooseOptions = [](OptionsDialog& opt) {
        opt.digitColours[0]->setBackColor(platform::rgb(0, 0, 64));
        opt.digitColours[1]->setBackColor(platform::rgb(40, 40, 90));
        opt.digitColours[2]->setBackColor(platform::rgb(0, 255, 128));
        opt.stripColours[0]->setBackColor(platform::rgb(30, 0, 0));
        opt.stripColours[1]->setBackColor(platform::rgb(255, 255, 0));
        opt.stripColours[2]->setBackColor(platform::rgb(0, 200, 255));
        opt.nameFontMode->setCurrentIndex(1);
        opt.nameBold->setCheckState(Qt::Checked);
        opt.tsugiwaFontMode->setCurrentIndex(1);
        opt.tsugiwaBold->setCheckState(Qt::Checked);
        opt.tsugiwaMode->setCurrentIndex(1);
    };
    QImage byOptions;
    // The clock cells are hidden on this model: their colours tell.
    const auto clockColours = [](const DisplayWindow& form) {
        const FareCell& clock = *form.clockCells[1];
        return std::vector<platform::OleColor>{clock.BackColor(), clock.BaseForeColor(),
                                               clock.DegitForeColor()};
    };
    std::vector<platform::OleColor> clockByOptions;
    {
        RunningSystem s;
        chooseOptions(s.opt);
        s.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
        applyDisplayOptions(s.form, s.opt.panelInfo(), s.opt.degitInfo(), s.opt.chimeiInfo(),
                            &s.panel);
        s.stepTo(3);
        byOptions = s.shown();
        clockByOptions = clockColours(s.form);
    }
    RunningSystem s;
    chooseOptions(s.opt);
    s.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    s.stepTo(2);
    ASSERT_NE(s.shown(), byOptions);
    DisplaySurface& display = s.form;
    display.applyStyle(displayStyle(s.opt.degitInfo(), s.opt.chimeiInfo()));
    showThrough(display, s.viewOf(3));
    EXPECT_EQ(s.shown(), byOptions);
    EXPECT_EQ(clockColours(s.form), clockByOptions);
}

// Blanking, the lamp test, clearing the strip and the scroll pace do what the
// control panel does with the cells and the strip.
TEST(DisplaySurface, CellsBlankAndLightAndTheStripClearsAndPacesAsTheControlPanelHasThem) {
    RunningSystem s;
    s.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    DisplaySurface& display = s.form;
    EXPECT_EQ(&display.unit(), &kModel417);

    // The panel's display clear: cells and strip blank.
    s.panel.displayClearButton->click();
    const QImage cleared = s.shown();
    s.panel.displayClearButton->click();
    ASSERT_NE(s.shown(), cleared);
    display.clearStopName();
    display.blankAllCells();
    EXPECT_EQ(s.shown(), cleared);

    display.setCell(5, 123);
    display.blankCell(5);
    display.blankCell(0); // ignored, as is a cell past the last
    display.setCell(31, 1);
    EXPECT_EQ(s.shown(), cleared);

    display.lampTest();
    for (int n = 1; n <= kModel417.fareCells; ++n) {
        EXPECT_EQ(s.form.fareCell[static_cast<size_t>(n)]->shownText(), QStringLiteral("888")) << n;
    }
    display.setCell(7, QStringLiteral("00123"));
    EXPECT_EQ(s.form.fareCell[7]->shownText(), QStringLiteral("123"));
    EXPECT_EQ(s.form.fareCell[8]->shownText(), QStringLiteral("888"));

    display.setScrollPace(400, 1500);
    EXPECT_EQ(s.form.stopNameStrip->Speed(), 400);
    EXPECT_EQ(s.form.stopNameStrip->ScrollStartWait(), 1500);

    display.setTsugiwaMode(2);
    display.setStopName(QStringLiteral("系統設定"), false);
    EXPECT_EQ(s.form.stopNameStrip->TsugiwaMode(), 2);
    const QImage withoutPrefix = s.form.stopNameStrip->picture();
    display.setStopName(QStringLiteral("系統設定"), true);
    EXPECT_NE(s.form.stopNameStrip->picture(), withoutPrefix);
}

} // namespace
