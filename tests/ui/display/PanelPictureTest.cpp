#include "ui/display/PanelPicture.h"
#include "core/unit/PanelLayout.h"
#include "ui/display/DisplayWindow.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using PanelLayout::kStrip;

/// How far the grey of the field reaches from (x, y) in steps of (dx, dy)
/// before the panel's black begins.
int greyReach(const QImage& img, int x, int y, int dx, int dy, QRgb field) {
    int n = 0;
    while (x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.pixel(x, y) == field) {
        x += dx;
        y += dy;
        ++n;
    }
    return n;
}

TEST(PanelPicture, TheStripFieldEndsAsCloseRightOfTheStripAsAboveAndBelowIt) {
    const QImage img = PanelPicture::make();
    ASSERT_EQ(img.size(), QSize(PanelLayout::kWidth, PanelLayout::kHeight));
    const int midX = kStrip.center().x();
    const int midY = kStrip.center().y();
    // The field's grey, just above the strip's middle.
    const QRgb field = img.pixel(midX, kStrip.top() - 1);
    const QRgb black = img.pixel(PanelLayout::kWidth / 2, PanelLayout::kHeight - 12);
    ASSERT_NE(field, black);

    const int above = greyReach(img, midX, kStrip.top() - 1, 0, -1, field);
    const int below = greyReach(img, midX, kStrip.bottom() + 1, 0, 1, field);
    const int right = greyReach(img, kStrip.right() + 1, midY, 1, 0, field);
    EXPECT_GT(above, 0);
    EXPECT_EQ(below, above);
    EXPECT_EQ(right, above);
    // Beyond that margin the panel is black up to its border: no empty band
    // the width of a cell.
    for (int x = kStrip.right() + 1 + above + 2; x < PanelLayout::kWidth - 12; ++x) {
        EXPECT_EQ(img.pixel(x, midY), black) << x;
    }
}

// The picture drawn on a thread of its own while the start builds the
// windows is the one drawn in place, pixel for pixel, fonts and all; the
// display window takes it once, and draws its own after that.
TEST(PanelPicture, ThePictureDrawnAheadIsTheOneDrawnInPlaceAndIsTakenOnce) {
    const QImage inPlace = PanelPicture::make();
    {
        const PanelPicture::DrawnAhead ahead;
        EXPECT_EQ(PanelPicture::take(), inPlace);
        EXPECT_EQ(PanelPicture::take(), inPlace);
        DisplayWindow display;
        EXPECT_EQ(display.panelPictures[0].toImage(), inPlace);
    }
    {
        // One that is never taken is waited for at its end.
        const PanelPicture::DrawnAhead unused;
    }
    EXPECT_EQ(PanelPicture::take(), inPlace);
}

} // namespace
