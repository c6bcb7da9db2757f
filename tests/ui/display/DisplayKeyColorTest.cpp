#include "core/unit/UnitModel.h"
#include "support/Fixtures.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/display/StopNameStrip.h"

#include <QScreen>
#include <gtest/gtest.h>

namespace {

using namespace PanelLayout;

const QColor kGreen(0, 255, 0);

/// A display showing fares and a stop name, as a recording would catch it.
struct ShowingDisplay {
    ScopedManualClock clock;
    DisplayWindow form;

    ShowingDisplay() {
        form.blankAllCells();
        Model417::applyModelDefaults(form);
        for (int n = 1; n <= kModel417.fareCells; ++n) {
            form.fareCell[static_cast<size_t>(n)]->setValue(120 + 30 * n);
        }
        form.stopNameStrip->showName(QStringLiteral("市役所前"));
    }
    QImage shot() { return form.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

/// The panel's black, beyond the border and within it.
bool isPanelBlack(QRgb c) {
    return qRed(c) <= 16 && qGreen(c) <= 16 && qBlue(c) <= 16;
}
/// A pixel of the light border, or more than half one where it is smoothed.
bool isBorderLit(QRgb c) {
    return qGreen(c) >= (8 + 214) / 2;
}

// At every scale each pixel of the window is either outside the unit's shape,
// and then the key colour, or the unit's own pixel as it shows without a key.
TEST(DisplayKeyColor, TheCornersTakeTheKeyColourAndTheUnitsOwnPixelsStay) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ShowingDisplay display;
        DisplayWindow& form = display.form;
        form.setDisplayScale(scale);
        const QImage plain = display.shot();
        form.setKeyColor(kGreen);
        const QImage keyed = display.shot();
        const QRegion outside = form.outsideShapeShown();
        ASSERT_FALSE(outside.isEmpty());
        ASSERT_EQ(keyed.size(), plain.size());
        // All four corner pixels of the window are cut; the middle of each
        // edge, where the border runs, is not.
        const QRect all = keyed.rect();
        for (const QPoint p :
             {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()}) {
            EXPECT_TRUE(outside.contains(p)) << p.x() << "," << p.y();
        }
        EXPECT_FALSE(outside.contains(QPoint(all.center().x(), 0)));
        EXPECT_FALSE(outside.contains(QPoint(0, all.center().y())));
        int cut = 0;
        for (int y = 0; y < keyed.height(); ++y) {
            for (int x = 0; x < keyed.width(); ++x) {
                const QPoint p(x, y);
                if (outside.contains(p)) {
                    ++cut;
                    ASSERT_EQ(keyed.pixel(p), kGreen.rgb()) << x << "," << y;
                    // Only what lies beyond the light border is cut.
                    ASSERT_FALSE(isBorderLit(plain.pixel(p))) << x << "," << y;
                } else {
                    ASSERT_EQ(keyed.pixel(p), plain.pixel(p)) << x << "," << y;
                }
            }
        }
        EXPECT_GT(cut, 4 * scale * scale);
        // From each corner inward along the diagonal, every pixel of plain
        // panel black before the border is cut: no dark rim is left to show.
        const int s = scale;
        for (const auto& [corner, dir] :
             {std::pair{QPoint(0, 0), QPoint(1, 1)}, std::pair{all.topRight(), QPoint(-1, 1)},
              std::pair{all.bottomLeft(), QPoint(1, -1)},
              std::pair{all.bottomRight(), QPoint(-1, -1)}}) {
            QPoint p = corner;
            int steps = 0;
            while (isPanelBlack(plain.pixel(p)) && steps < 20 * s) {
                EXPECT_TRUE(outside.contains(p)) << p.x() << "," << p.y();
                p += dir;
                ++steps;
            }
            EXPECT_GT(steps, 2 * s); // the corner is rounded well inside
            EXPECT_LT(steps, 20 * s);
        }
    }
}

TEST(DisplayKeyColor, TheFullScreenFieldTakesTheKeyColourAndNoneGivesBlackBack) {
    ShowingDisplay display;
    DisplayWindow& form = display.form;
    int changes = 0;
    QObject::connect(&form, &DisplayWindow::keyColorChanged, [&] { ++changes; });
    const QColor magenta(255, 0, 255);
    form.setKeyColor(magenta);
    form.setKeyColor(magenta);
    EXPECT_EQ(changes, 1);
    form.show();
    form.setFullScreen(true);
    ASSERT_TRUE(form.fullScreen());
    const QRect unit = form.unitRect();
    ASSERT_GT(form.width(), unit.width()); // a field to key
    const QImage keyed = display.shot();
    const QRegion outside = form.outsideShapeShown();
    EXPECT_TRUE(outside.contains(unit.topLeft()));
    for (const QPoint p : {QPoint(0, 0), QPoint(keyed.width() - 1, keyed.height() - 1),
                           unit.topLeft() - QPoint(1, 1), unit.bottomRight() + QPoint(1, 1),
                           unit.topLeft(), unit.bottomRight()}) {
        if (keyed.rect().contains(p)) {
            EXPECT_EQ(keyed.pixel(p), magenta.rgb()) << p.x() << "," << p.y();
        }
    }
    // The unit inside its shape is as it was: a fare cell's middle.
    const QPoint cell = unit.topLeft() + kModel417.cellRect(5).center() * form.shownScale();
    form.setKeyColor(QColor());
    EXPECT_EQ(changes, 2);
    const QImage plain = display.shot();
    EXPECT_EQ(keyed.pixel(cell), plain.pixel(cell));
    EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_NE(plain.pixel(unit.topLeft()), magenta.rgb());
    form.setFullScreen(false);
}

} // namespace
