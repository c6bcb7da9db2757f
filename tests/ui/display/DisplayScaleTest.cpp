/*
 * Checks that the display window enlarges by whole factors without changing what it shows or where
 * input lands. The tests grab a picture at 1x as the reference, change the scale or go full
 * screen, and compare the new picture and the control positions with it. Labels are judged
 * separately, because their text is redrawn at the scale. The last test works on the scale
 * arithmetic alone, without a window.
 */
#include "core/unit/UnitModel.h"
#include "core/unit/UnitScale.h"
#include "support/Fixtures.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/display/StopNameStrip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using namespace PanelLayout;
constexpr int kFareCells = kModel417.fareCells;

/// A display window showing something on every kind of control: fares in
/// the cells (lit and unlit segments), a stop name on the strip, numbered
/// labels.
struct ShowingDisplay {
    // Declared before the form, so the window is both built and destroyed while the manual clock
    // is in place.
    ScopedManualClock clock;
    DisplayWindow form;

    ShowingDisplay() {
        form.blankAllCells();
        Model417::applyModelDefaults(form);
        for (int n = 1; n <= kFareCells; ++n) {
            // Every seventh cell shows 0 and the others differ from one another, from 187 in cell
            // 1 to 1260 in cell 30, so a picture taken from the wrong cell would not match.
            form.fareCell[static_cast<size_t>(n)]->setValue(n % 7 == 0 ? 0 : 150 + 37 * n);
        }
        form.stopNameStrip->showName(QStringLiteral("みどり台駅北口"));
    }
    // One fixed pixel format lets pictures be compared directly, with no alpha involved.
    QImage shot() { return form.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Takes unit coordinates at 1x. The block comparison uses it to skip label areas, where scaled
// pixels need not repeat the 1x ones.
bool inLabel(QPoint p) {
    for (int n = 1; n <= kFareCells; ++n) {
        if (labelRect(n).contains(p)) {
            return true;
        }
    }
    return false;
}

/// The ink of a label: the rectangle of its pixels that differ from the
/// pixel at its top-left corner (the panel behind it).
QRect inkOf(const QImage& image, const QRect& area) {
    const QRgb back = image.pixel(area.topLeft());
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. An area of one
    // colour therefore returns an empty rectangle, which the caller asserts against.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != back) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

class ScaledDisplay : public ::testing::TestWithParam<int> {};

TEST_P(ScaledDisplay, EveryUnitPixelBecomesABlockOfTheSameColourOutsideTheLabels) {
    const int s = GetParam();
    ShowingDisplay display;
    const QImage one = display.shot();
    ASSERT_EQ(one.size(), QSize(kWidth, kHeight));
    display.form.setDisplayScale(s);
    const QImage scaled = display.shot();
    ASSERT_EQ(scaled.size(), QSize(kWidth * s, kHeight * s));
    EXPECT_EQ(display.form.size(), scaled.size());

    // Reporting stops soon after ten mismatches. The limit is tested per unit pixel, not inside a
    // block, so at scale 3 nine failures followed by a wholly wrong block can still give eighteen.
    int mismatches = 0;
    for (int y = 0; y < kHeight && mismatches < 10; ++y) {
        for (int x = 0; x < kWidth && mismatches < 10; ++x) {
            if (inLabel(QPoint(x, y))) {
                continue;
            }
            for (int dy = 0; dy < s; ++dy) {
                for (int dx = 0; dx < s; ++dx) {
                    // At scale 3, unit pixel 2,1 has to fill x 6 to 8 and y 3 to 5 of the scaled
                    // picture.
                    if (scaled.pixel(x * s + dx, y * s + dy) != one.pixel(x, y)) {
                        ADD_FAILURE()
                            << "unit pixel " << x << "," << y << " block " << dx << "," << dy;
                        ++mismatches;
                    }
                }
            }
        }
    }
    // The cells and the strip keep their bitmaps in unit pixels.
    EXPECT_EQ(display.form.fareCell[12]->bitmap().size(), QSize(kCellWidth, kCellHeight));
    EXPECT_EQ(display.form.fareCell[12]->unitSize(), QSize(kCellWidth, kCellHeight));
    EXPECT_EQ(display.form.stopNameStrip->geometry(), UnitScale::toScreen(kStrip, s));

    // Back at 1x the window is as it was.
    display.form.setDisplayScale(1);
    EXPECT_EQ(display.shot(), one);
}

// Kept apart from ScaledDisplay because it runs only at 2 and 3. At 1x the enlarged copy would
// equal the picture itself and the inequality check would fail.
class EnlargedDisplay : public ::testing::TestWithParam<int> {};

TEST_P(EnlargedDisplay, LabelsAreDrawnAtTheScaleNotEnlarged) {
    const int s = GetParam();
    ShowingDisplay display;
    const QImage one = display.shot();
    display.form.setDisplayScale(s);
    const QImage scaled = display.shot();
    for (int n : {1, 18, 30}) {
        const QRect ink1 = inkOf(one, labelRect(n));
        const QRect inks = inkOf(scaled, UnitScale::toScreen(labelRect(n), s));
        ASSERT_FALSE(ink1.isEmpty()) << n;
        // As large as the unit's, within a pixel of the unit's at the scale...
        EXPECT_NEAR(inks.height(), ink1.height() * s, s + 1) << n;
        // The width is allowed more slack than the height: at scale 2 it may be 6 pixels off, the
        // height 3.
        EXPECT_NEAR(inks.width(), ink1.width() * s, 2 * s + 2) << n;
        // ...but drawn anew: an enlarged copy of the 1x text would be the
        // same in every block.
        const QImage enlarged = one.copy(labelRect(n)).scaled(labelRect(n).size() * s);
        EXPECT_NE(scaled.copy(UnitScale::toScreen(labelRect(n), s)), enlarged) << n;
    }
}

TEST_P(ScaledDisplay, InputFindsTheControlsAtTheirScaledPlaces) {
    const int s = GetParam();
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    form.setDisplayScale(s);
    for (int n = 1; n <= kFareCells; ++n) {
        const QRect cell = UnitScale::toScreen(cellRect(n), s);
        EXPECT_EQ(form.childAt(cell.center()), form.fareCell[static_cast<size_t>(n)]) << n;
        // QRect's bottomRight is the last pixel inside the rectangle, so this hit shows that the
        // cell reaches its full scaled extent.
        EXPECT_EQ(form.childAt(cell.bottomRight()), form.fareCell[static_cast<size_t>(n)]) << n;
    }
    // A double-click on a scaled cell opens the digit dialog for that cell.
    ScopedCompanion dialogs;
    const QPoint inCell = UnitScale::toScreen(cellRect(23), s).center();
    QWidget* target = form.childAt(inCell);
    ASSERT_NE(target, nullptr);
    // The event goes straight to the child, so its local position is converted from window to cell
    // coordinates.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, target->mapFrom(&form, inCell),
                    form.mapToGlobal(inCell), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dbl);
    ASSERT_EQ(dialogs.lib.digitCalls.size(), 1u);
    EXPECT_EQ(dialogs.lib.digitCalls[0].owner, form.fareCell[23]);

    // The panel itself still drags, and the place is the unit's top-left.
    form.move(100, 100);
    // Scaled with the unit so that it stays on the same bare spot of the panel. The assertion
    // below matters because a control there would be the one to receive a real press.
    const QPoint bare(5 * s, 5 * s);
    ASSERT_EQ(form.childAt(bare), nullptr);
    const QPoint start = form.mapToGlobal(bare);
    QMouseEvent press(QEvent::MouseButtonPress, bare, start, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
    QMouseEvent move(QEvent::MouseMove, bare + QPoint(40, 20), start + QPoint(40, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &move);
    EXPECT_EQ(form.pos(), QPoint(140, 120));
    // The place is stored as 15 per screen pixel, here 2100 and 1800, and the display scale does
    // not enter into it.
    EXPECT_EQ(form.windowPlace(), (DisplayWindow::FormInfo{140 * 15, 120 * 15}));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDisplay, ::testing::Values(1, 2, 3));
INSTANTIATE_TEST_SUITE_P(Scales, EnlargedDisplay, ::testing::Values(2, 3));

TEST(DisplayScale, OnlyOneToThreeAreChosenAndTheWindowKeepsItsPlace) {
    DisplayWindow form;
    form.move(30, 40);
    form.setDisplayScale(3);
    EXPECT_EQ(form.size(), QSize(kWidth * 3, kHeight * 3));
    EXPECT_EQ(form.pos(), QPoint(30, 40));
    form.setDisplayScale(7);
    EXPECT_EQ(form.displayScale(), 3);
    // The scale is 3 at this point, so ending at 1 shows that 0 is raised to the lowest scale and
    // not ignored.
    form.setDisplayScale(0);
    EXPECT_EQ(form.displayScale(), 1);
    EXPECT_EQ(form.size(), QSize(kWidth, kHeight));
}

TEST(DisplayFullScreen, TheUnitIsCentredAtTheLargestFittingScaleWithBlackAroundAndEscapeLeaves) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    const QImage one = display.shot();
    // A scale other than 1 lets the end of the test tell a restored window size from a default
    // one.
    form.setDisplayScale(2);
    form.show();
    form.move(30, 40);
    form.setFullScreen(true);
    ASSERT_TRUE(form.fullScreen());
    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(form.size(), screen.size());
    // Computed and not fixed, since the screen size depends on where the test runs.
    const int s = UnitScale::fitting(QSize(kWidth, kHeight), screen.size());
    EXPECT_EQ(form.shownScale(), s);
    const QRect unit = form.unitRect();
    EXPECT_EQ(unit.size(), QSize(kWidth * s, kHeight * s));
    // QRect's right is left plus width minus 1, hence the extra 1. On a 1920-wide screen at scale
    // 2 the unit takes 1304 and leaves 308 on each side. An odd remainder may put one pixel more
    // on one side.
    EXPECT_LE(std::abs(unit.left() - (screen.width() - unit.right() - 1)), 1);
    EXPECT_LE(std::abs(unit.top() - (screen.height() - unit.bottom() - 1)), 1);

    const QImage shot = display.shot();
    for (QPoint p : {QPoint(0, 0), QPoint(screen.width() - 1, screen.height() - 1),
                     unit.topLeft() - QPoint(1, 1), unit.bottomRight() + QPoint(1, 1)}) {
        // Where the unit touches a screen edge there is no field, so points that fall off the
        // picture or inside the unit are skipped.
        if (!unit.contains(p) && shot.rect().contains(p)) {
            EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
        }
    }
    // A cell's segments, where the unit is.
    const QRect cell = cellRect(12);
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            // Samples the top-left pixel of each enlarged block, which is enough to show that the
            // cell sits at the right offset and scale.
            ASSERT_EQ(shot.pixel(unit.topLeft() + QPoint(x * s, y * s)), one.pixel(x, y))
                << x << "," << y;
        }
    }
    EXPECT_EQ(form.childAt(unit.topLeft() + UnitScale::toScreen(cell, s).center()),
              form.fareCell[12]);
    // The file keeps the place from before.
    EXPECT_EQ(form.windowPlace(), (DisplayWindow::FormInfo{30 * 15, 40 * 15}));

    int changes = 0;
    // Connected only after full screen was entered, so the count covers the leaving alone.
    QObject::connect(&form, &DisplayWindow::displayModeChanged, [&] { ++changes; });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_FALSE(form.fullScreen());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.size(), QSize(kWidth * 2, kHeight * 2));
    EXPECT_EQ(form.unitRect(), form.rect());
    EXPECT_EQ(form.pos(), QPoint(30, 40));
    // Escape outside full screen does nothing of this.
    QApplication::sendEvent(&form, &escape);
    EXPECT_EQ(changes, 1);
}

TEST(UnitScaleRule, TheFirstStartTakesTheLargestScaleThatLeavesHalfTheScreenFree) {
    const QSize unit(kWidth, kHeight);
    struct Case {
        QSize available;
        int scale;
    };
    // The unit is 652 by 302, and a scale is taken when it needs at most half of each dimension.
    // 2608 by 1208 is exactly four units each way, so 2 just fits, while 2560 is too narrow for
    // it. The result stays within 1 to 3: 7680 by 4280 would allow 5, and 400 by 300 is smaller
    // than the unit itself.
    for (const Case& c : {Case{{800, 600}, 1}, Case{{1920, 1040}, 1}, Case{{2560, 1400}, 1},
                          Case{{2608, 1208}, 2}, Case{{3840, 2120}, 2}, Case{{3912, 1812}, 3},
                          Case{{7680, 4280}, 3}, Case{{400, 300}, 1}}) {
        EXPECT_EQ(UnitScale::firstStart(unit, c.available), c.scale)
            << c.available.width() << "x" << c.available.height();
    }
    // Fitting has no such upper limit: 3840 / 652 is 5.8 and 2160 / 302 is 7.1, so the smaller,
    // rounded down, gives 5.
    EXPECT_EQ(UnitScale::fitting(unit, QSize(2560, 1440)), 3);
    EXPECT_EQ(UnitScale::fitting(unit, QSize(3840, 2160)), 5);
    // Rounds outward so that partly covered unit pixels are included: x 3 to 6 touches unit
    // columns 1 to 3, and y 5 to 6 touches rows 2 and 3.
    EXPECT_EQ(UnitScale::toUnit(QRect(3, 5, 4, 2), 2), QRect(1, 2, 3, 2));
}

} // namespace
