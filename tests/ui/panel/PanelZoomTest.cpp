/*
 * Checks that the control panel at a whole-number zoom is the same panel drawn larger. One group
 * of helpers collects the geometry and font size of the named controls, another compares grabbed
 * pictures pixel by pixel. The tests measure the panel at zoom 1 first, change the zoom, measure
 * again and expect the multiple, so the measurements at 1 must be taken before the change. Zoom is
 * set either on the panel itself or through the shared setting that the panel follows.
 */
#include "ui/panel/ControlPanel.h"

#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/common/FormZoom.h"
#include "ui/ticket/TicketPreview.h"

#include <QFontInfo>
#include <QLabel>
#include <QMap>
#include <gtest/gtest.h>

namespace {

/// Every control of the panel's table, by objectName: the panel's own
/// windows (its menu) and Qt's parts of a control left out.
QMap<QString, QWidget*> tableControls(ControlPanel& panel) {
    QMap<QString, QWidget*> controls;
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        bool inWindow = true;
        // Climbs from the widget to the panel, which ends because findChildren returns only
        // descendants of the panel. One unnamed, "qt_" or window widget on the way is enough to
        // drop w, so the inner parts of a list or combo box go even if they have a name
        // themselves.
        for (const QWidget* up = w; up != &panel; up = up->parentWidget()) {
            inWindow = inWindow && !up->isWindow() && !up->objectName().isEmpty() &&
                       !up->objectName().startsWith(QLatin1String("qt_"));
        }
        if (inWindow) {
            // The map sorts by name, which lets two layouts be compared key by key. Names have to
            // be unique, since a second widget of the same name would replace the first.
            controls.insert(name, w);
        }
    }
    return controls;
}

// The geometry is relative to the control's parent, so at zoom 2 each rectangle simply doubles,
// however deeply the control is nested. The font size is the one QFontInfo resolves, not the one
// requested.
struct Control {
    QRect geometry;
    int fontPx;
};

QMap<QString, Control> layoutOf(ControlPanel& panel) {
    QMap<QString, Control> layout;
    const QMap<QString, QWidget*> controls = tableControls(panel);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        layout.insert(it.key(),
                      {it.value()->geometry(), QFontInfo(it.value()->font()).pixelSize()});
    }
    return layout;
}

// One fixed format without alpha, so that pictures can be compared by pixel value and by
// operator==.
QImage picture(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// The pixels of one inside a flat area (its eight neighbours alike) that
/// the 2 x 2 block of two at twice the place does not repeat exactly.
struct Faithfulness {
    int flat = 0;
    int differing = 0;
};
// The image two must be at least twice as wide and high as one, which the caller asserts first.
// The outermost pixels of one are skipped, as they lack a full ring of neighbours. Pixel (10, 7),
// for example, is compared with (20, 14), (21, 14), (20, 15) and (21, 15).
Faithfulness compareAtTwice(const QImage& one, const QImage& two) {
    Faithfulness f;
    for (int y = 1; y + 1 < one.height(); ++y) {
        for (int x = 1; x + 1 < one.width(); ++x) {
            const QRgb c = one.pixel(x, y);
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy) {
                for (int dx = -1; dx <= 1 && flat; ++dx) {
                    flat = one.pixel(x + dx, y + dy) == c;
                }
            }
            if (!flat) {
                continue;
            }
            ++f.flat;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    if (two.pixel(2 * x + dx, 2 * y + dy) != c) {
                        ++f.differing;
                        // Ends both loops, so a pixel counts once however many of its four differ
                        // and differing never exceeds flat.
                        dy = dx = 2;
                    }
                }
            }
        }
    }
    return f;
}

/// The box round the pixels of area that are not its top-left one's colour.
QRect inkIn(const QImage& image, const QRect& area) {
    // The area has to begin on background: its first pixel decides what counts as ink.
    const QRgb back = image.pixel(area.topLeft());
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != back) {
                // Uniting with a null rectangle gives the other one, so the first ink pixel starts
                // the box. Without ink the result stays null, which the caller tests with
                // isEmpty().
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

struct PanelZoomTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    // Bound to a member of system, so it must stay declared after it.
    ControlPanel& panel = system.panel;

    PanelZoomTest() { system.start(); }
};

TEST_F(PanelZoomTest, AtZoomTwoEveryControlSitsAtTwiceItsPlaceAndSizeWithTwiceItsText) {
    const QMap<QString, Control> one = layoutOf(panel);
    ASSERT_GE(one.size(), 58); // every widget of the table
    const QSize windowOne = panel.size();

    panel.setZoom(2);
    EXPECT_EQ(panel.zoomFactor(), 2);
    EXPECT_EQ(panel.size(), windowOne * 2);
    EXPECT_EQ(panel.minimumSize(), windowOne * 2);
    const QMap<QString, Control> two = layoutOf(panel);
    ASSERT_EQ(two.keys(), one.keys());
    for (auto it = one.begin(); it != one.end(); ++it) {
        // On a const map a missing key would give a default Control; the key comparison above
        // rules that out.
        const Control& at2 = two[it.key()];
        if (it.key() == QLatin1String("picSeirikenPrev")) {
            // Its size is its bitmap's, which the plug-in draws into.
            EXPECT_EQ(at2.geometry.topLeft(), it->geometry.topLeft() * 2);
            EXPECT_EQ(at2.geometry.size(), it->geometry.size());
        } else {
            EXPECT_EQ(at2.geometry, zoom::scaled(it->geometry, 2)) << it.key().toStdString();
        }
        EXPECT_EQ(at2.fontPx, 2 * it->fontPx) << it.key().toStdString();
    }
    // The keys' flat shape, and the frames' lines.
    EXPECT_EQ(panel.keypadKeys[7]->mask().boundingRect(), QRect(4, 4, 52, 46));
    EXPECT_EQ(panel.keypadReadoutFrame->lineWidth(), 2);
    EXPECT_EQ(panel.routeDigitLists[0]->lineWidth(), 2);
}

TEST_F(PanelZoomTest, ThePictureAtZoomTwoIsTheSamePanelWithTwiceTheDetail) {
    // A few places by name, at zoom 1: faces, frames and the check box's box
    // are repeated pixel for pixel.
    const struct {
        const char* what;
        QPoint at;
    } places[] = {
        {"the key 7's face", panel.keypadKeys[7]->mapTo(&panel, QPoint(15, 5))},
        {"the key 7's lit edge", panel.keypadKeys[7]->mapTo(&panel, QPoint(2, 12))},
        {"データ送り's shaded edge", panel.stepButtons[1]->mapTo(&panel, QPoint(45, 40))},
        {"the readouts' white frame", panel.keypadReadoutFrame->mapTo(&panel, QPoint(50, 0))},
        {"the late-night box's white inside", panel.lateNightCheck->mapTo(&panel, QPoint(4, 12))},
        {"the late-night box's grey edge", panel.lateNightCheck->mapTo(&panel, QPoint(1, 8))},
        {"the late-night back", panel.lateNightCheck->mapTo(&panel, QPoint(95, 2))},
    };
    // The places above were mapped at zoom 1 and are doubled by hand below; mapped after setZoom
    // they would already be at zoom 2.
    const QImage one = picture(panel);
    panel.setZoom(2);
    const QImage two = picture(panel);
    ASSERT_EQ(two.size(), one.size() * 2);
    for (const auto& p : places) {
        const QRgb c = one.pixel(p.at);
        // Zoom 2 turns one pixel into a block of four: (15, 5) becomes (30, 10), (31, 10), (30,
        // 11) and (31, 11).
        for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
            EXPECT_EQ(QColor(two.pixel(p.at * 2 + d)), QColor(c)) << p.what;
        }
    }

    const Faithfulness f = compareAtTwice(one, two);
    // The ratio below means something only if flat pixels make up more than half of the picture.
    // It allows less than one in a hundred to differ: of 50000 flat pixels, at most 499.
    ASSERT_GT(f.flat, one.width() * one.height() / 2);
    // Outside the edges of text and styled parts, what the panel shows at 1
    // it shows at 2 over each pixel's four.
    EXPECT_LT(f.differing * 100, f.flat) << f.differing << " of " << f.flat;

    panel.setZoom(1);
    EXPECT_EQ(picture(panel), one) << "back at 1, the panel is as it was, pixel for pixel";
}

TEST_F(PanelZoomTest, TheCaptionsAreDrawnTwiceAsLarge) {
    const QImage one = picture(panel);
    // The label's geometry is relative to its parent, so the parent's position is added to find it
    // in the picture of the panel.
    const QRect titleOne = inkIn(
        one, panel.listsTitle->geometry().translated(panel.listsTitle->parentWidget()->pos()));
    panel.setZoom(2);
    const QImage two = picture(panel);
    const QRect titleTwo = inkIn(
        two, panel.listsTitle->geometry().translated(panel.listsTitle->parentWidget()->pos()));
    ASSERT_FALSE(titleOne.isEmpty());
    // Glyphs drawn at twice the size are not exact doubles of the small ones, hence the three
    // pixels of slack.
    EXPECT_NEAR(titleTwo.width(), 2 * titleOne.width(), 3);
    EXPECT_NEAR(titleTwo.height(), 2 * titleOne.height(), 3);
    EXPECT_NEAR(titleTwo.center().x(), 2 * titleOne.center().x(), 3);
}

TEST_F(PanelZoomTest, TheOpenedPreviewWidensTheZoomedWindowAndTheZoomFollowsTheOneInUse) {
    // Both widths are measured at zoom 1, closed and open, and serve as the base for every
    // multiple below.
    const int narrow = panel.width();
    panel.previewButton->click();
    const int wide = panel.width();
    ASSERT_GT(wide, narrow);
    panel.previewButton->click();

    // The shared setting is changed here, not the panel's own, and the panel has to follow without
    // a call to setZoom.
    zoom::setCurrent(2);
    EXPECT_EQ(panel.zoomFactor(), 2);
    EXPECT_EQ(panel.width(), 2 * narrow);
    panel.previewButton->click();
    EXPECT_EQ(panel.width(), 2 * wide);
    // A change of zoom keeps the preview open.
    zoom::setCurrent(3);
    EXPECT_EQ(panel.width(), 3 * wide);
    panel.previewButton->click();
    EXPECT_EQ(panel.width(), 3 * narrow);
    zoom::setCurrent(1);
    EXPECT_EQ(panel.size(), QSize(narrow, panel.height()));
    EXPECT_EQ(panel.zoomFactor(), 1);
}

TEST_F(PanelZoomTest, APanelOnTheScreenGrowsFromItsBottomRightCorner) {
    ASSERT_TRUE(panel.isVisible());
    // The frame's corner is compared, title bar and borders included. With it fixed, the window
    // grows to the left and upwards, and shrinking brings it back to the same corner.
    const QPoint corner = panel.frameGeometry().bottomRight();
    panel.setZoom(2);
    EXPECT_EQ(panel.frameGeometry().bottomRight(), corner);
    panel.setZoom(1);
    EXPECT_EQ(panel.frameGeometry().bottomRight(), corner);
}

} // namespace
