/*
 * Checks the arithmetic for window positions: moving a rectangle onto the screens that are
 * present, and converting between pixels and twips at 15 twips to a pixel. Both are tried with
 * ordinary values and with values far out of range; no window is opened.
 */
#include "ui/common/WindowPlace.h"
#include "core/platform/Twips.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::fitOnScreens;

// Screens as a quit on 1280 x 800 and a start on 1024 x 768 (and two side by
// side) give them.
TEST(WindowPlace, APlaceMostlyOnAScreenStaysElseItMovesOntoTheNearest) {
    const QRect small(0, 0, 1024, 768);
    const QRect left(0, 0, 1280, 800);
    const QRect right(1280, 0, 1920, 1080);
    const QSize panel(355, 194);
    // A place moves no further than it must. At (925, 606) the 355 x 194 panel would reach to 1280
    // x 800, so on 1024 x 768 it goes to (669, 574). With 178 of its 355 pixels showing, just over
    // half, it stays. Without screens the place comes back as it was.
    const struct {
        const char* what;
        QList<QRect> screens;
        QPoint at;
        QPoint expected;
    } cases[] = {
        {"on the screen", {small}, {100, 100}, {100, 100}},
        {"half off at the right stays", {small}, {1024 - 178, 100}, {1024 - 178, 100}},
        {"the bottom-right of a larger screen", {small}, {925, 606}, {1024 - 355, 768 - 194}},
        {"far left and above", {small}, {-5000, -300}, {0, 0}},
        {"between two screens, mostly on the right one", {left, right}, {1200, 50}, {1200, 50}},
        {"below both screens", {left, right}, {1500, 2000}, {1500, 1080 - 194}},
        {"no screens", {}, {-9000, 9000}, {-9000, 9000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitOnScreens(QRect(c.at, panel), c.screens), c.expected) << c.what;
    }
}

// Positions far outside int from a hand-made settings file neither overflow
// nor wrap to the other side.
TEST(Twips, ConversionsSaturateInsteadOfOverflowing) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(platform::toTwips(40), 600);
    EXPECT_EQ(platform::toTwips(std::numeric_limits<int>::max()), highest);
    EXPECT_EQ(platform::toTwips(std::numeric_limits<int>::min()), lowest);
    EXPECT_EQ(platform::toPixels(lowest), -143165577);
    // The way back has to saturate as well: -143165577 x 15 is -2147483655, which is 7 below the
    // lowest value.
    EXPECT_EQ(platform::toTwips(platform::toPixels(lowest)), lowest);
    EXPECT_EQ(platform::toPixels(highest), 143165576);
    EXPECT_EQ(platform::toPixels(22), 1);
    // 833 / 15 is 55.53, and the layout conversion drops the fraction instead of rounding up to
    // 56.
    EXPECT_EQ(platform::layoutPixels(833), 55);
}

} // namespace
