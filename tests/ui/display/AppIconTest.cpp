/*
 * Renders the application icon at three sizes and classifies its pixels by colour, without
 * depending on exact digit shapes.
 */
#include "ui/display/AppIcon.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(AppIcon, ShowsLitDigitsOnABlackFaceAtEverySize) {
    const QIcon icon = AppIcon::make();
    for (int size : {16, 32, 64}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        int lit = 0;
        int dark = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                lit += c.alpha() == 255 && c.red() > 100 &&
                       c.red() > c.blue() + 40; // the orange digits
                dark += c.alpha() == 255 && c.value() < 30;
            }
        }
        // The limits grow with the area: 16 by 16 needs more than 5 lit and more than 25 dark
        // pixels.
        EXPECT_GT(lit, size * size / 50) << size;
        EXPECT_GT(dark, size * size / 10) << size;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size; // corners stay clear
    }
}
