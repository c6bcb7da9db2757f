/*
 * Checks how text drawn into a GlyphBox turns into a grid of set and unset samples, and how
 * stampDots puts that grid on an image as coloured dots. The drawn helper prepares a box, and the
 * tests compare isSet with the box's own image, with the stamped surface or with a second box. The
 * fonts IPAGothic and IPAMincho must be installed for the checks to hold.
 */
#include "core/strip/GlyphSampler.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using strip::Face;
using strip::GlyphBox;

namespace {

// Both colours carry the alpha FF because pixel() returns it for an RGB32 image, and the checks
// compare whole values.
constexpr QRgb kBack = 0xFF808080;
constexpr QRgb kDot = 0xFFFFC080;

// Index kSampleLimit is included on purpose: isSet answers false there, so the extra row and
// column add nothing.
int countSet(const GlyphBox& box) {
    int n = 0;
    for (int r = 0; r <= strip::kSampleLimit; ++r) {
        for (int c = 0; c <= strip::kSampleLimit; ++c) {
            n += box.isSet(c, r) ? 1 : 0;
        }
    }
    return n;
}

// Face, weight and row are set before draw, so that the drawing uses them.
GlyphBox drawn(const QString& text, Face face, bool bold = false, int row = 0) {
    GlyphBox box;
    box.setFace(face);
    box.setBold(bold);
    box.setRow(row);
    box.draw(text);
    return box;
}

// Points times 96/72, rounded to nearest: 14 gives 18.67 and so 19, 14.25 gives exactly 19, 12
// gives 16. Cutting off the fraction would make the first one 18.
TEST(GlyphSampler, PointsBecomePixelsAt96Dpi) {
    EXPECT_EQ(strip::pointsToPixels(14.0), 19);
    EXPECT_EQ(strip::pointsToPixels(14.25), 19);
    EXPECT_EQ(strip::pointsToPixels(12.0), 16);
}

TEST(GlyphSampler, GothicAndMinchoComeFromTheJapaneseFaces) {
    // QFontInfo names the font really used, so a substitute for a missing face fails here, while
    // QFont would repeat the requested name.
    EXPECT_EQ(QFontInfo(drawn("A", Face::Gothic).font()).family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(QFontInfo(drawn("A", Face::Mincho).font()).family(), QStringLiteral("IPAMincho"));
}

TEST(GlyphSampler, GlyphsAreDrawnInPureBlackAndWhite) {
    // Without smoothing there is no grey edge that the sampling would drop.
    for (const char* text : {"系", "駅", "は", "AB", "ｶﾅ", "Ａ"}) {
        for (Face face : {Face::Gothic, Face::Mincho}) {
            for (bool bold : {false, true}) {
                const GlyphBox box = drawn(QString::fromUtf8(text), face, bold);
                int black = 0;
                for (int r = 0; r < strip::kGlyphBoxPx; ++r) {
                    for (int c = 0; c < strip::kGlyphBoxPx; ++c) {
                        // The mask drops the alpha, leaving 0 for black and FFFFFF for white.
                        const QRgb px = box.image().pixel(c, r) & RGB_MASK;
                        ASSERT_TRUE(px == 0 || px == 0xFFFFFF)
                            << text << " at " << c << "," << r << " is " << std::hex << px;
                        EXPECT_EQ(box.isSet(c, r), px == 0);
                        black += px == 0 ? 1 : 0;
                    }
                }
                // A blank box would pass the checks above, so some ink is required.
                EXPECT_GT(black, 10) << text;
            }
        }
    }
}

TEST(GlyphSampler, TheNineteenthSampleAndOutsideAreNeverSet) {
    // A kanji of the Gothic face reaches the box's right and bottom edges.
    const GlyphBox box = drawn(QString::fromUtf8("統"), Face::Gothic);
    bool edge = false;
    for (int i = 0; i < strip::kGlyphBoxPx; ++i) {
        // At least one sample in the last column or row must be set; otherwise the false answers
        // past the edge would prove little.
        edge = edge || box.isSet(strip::kGlyphBoxPx - 1, i) || box.isSet(i, strip::kGlyphBoxPx - 1);
        EXPECT_FALSE(box.isSet(strip::kSampleLimit, i));
        EXPECT_FALSE(box.isSet(i, strip::kSampleLimit));
        EXPECT_FALSE(box.isSet(-1, i));
        EXPECT_FALSE(box.isSet(i, -1));
    }
    EXPECT_TRUE(edge);
}

TEST(GlyphSampler, EachSampleBecomesATwoByTwoDotAtAPitchOfThree) {
    const GlyphBox box = drawn(QString::fromUtf8("駅"), Face::Gothic);
    const int x0 = 5;
    const int y0 = 1;
    QImage surface(80, 60, QImage::Format_RGB32);
    surface.fill(kBack);
    strip::stampDots(box, surface, x0, y0, kDot);
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            const int dx = x - x0;
            const int dy = y - y0;
            bool expected = false;
            // A dot covers offsets 0 and 1 of each three, and offset 2 is the gap: x = 12 gives dx
            // = 7, the second pixel of column 2, and x = 13 gives dx = 8, a gap. The sign test is
            // needed because a negative remainder is also below 2.
            if (dx >= 0 && dy >= 0 && dx % 3 < 2 && dy % 3 < 2) {
                expected = box.isSet(dx / 3, dy / 3);
            }
            ASSERT_EQ(surface.pixel(x, y), expected ? kDot : kBack) << x << "," << y;
        }
    }
}

TEST(GlyphSampler, DotsOffTheSurfaceAreCutOff) {
    const GlyphBox box = drawn(QString::fromUtf8("■"), Face::Gothic);
    QImage surface(30, 20, QImage::Format_RGB32);
    surface.fill(kBack);
    strip::stampDots(box, surface, -20, -10, kDot);
    // Sample (9, 5) lands at (7, 5) when it is set.
    ASSERT_TRUE(box.isSet(9, 5));
    EXPECT_EQ(surface.pixel(7, 5), kDot);
    // 9 + 20 = 29 leaves 2 when divided by 3, so this pixel is the gap after that dot.
    EXPECT_EQ(surface.pixel(9, 5), kBack);
}

TEST(GlyphSampler, TheDrawingRowMovesTheGlyphDown) {
    const GlyphBox top = drawn(QString::fromUtf8("ー"), Face::Gothic);
    const GlyphBox low = drawn(QString::fromUtf8("ー"), Face::Gothic, false, strip::kSmallHaRow);
    ASSERT_GT(countSet(top), 0);
    // Equal counts show that no part of the stroke was lost at the bottom when it moved down.
    EXPECT_EQ(countSet(top), countSet(low));
    for (int r = 0; r < strip::kGlyphBoxPx - strip::kSmallHaRow; ++r) {
        for (int c = 0; c < strip::kGlyphBoxPx; ++c) {
            EXPECT_EQ(top.isSet(c, r), low.isSet(c, r + strip::kSmallHaRow)) << c << "," << r;
        }
    }
}

TEST(GlyphSampler, FaceAndWeightChangeTheDots) {
    const QString eki = QString::fromUtf8("駅");
    const GlyphBox gothic = drawn(eki, Face::Gothic);
    const GlyphBox mincho = drawn(eki, Face::Mincho);
    const GlyphBox bold = drawn(eki, Face::Gothic, true);
    // Images are compared, not counts, as two faces could set equally many samples.
    EXPECT_NE(gothic.image(), mincho.image());
    EXPECT_GT(countSet(bold), countSet(gothic));
}

TEST(GlyphSampler, ClearMakesTheBoxWhiteAndReturnsToRowZero) {
    // Starting from row 4 makes the return to 0 visible.
    GlyphBox box = drawn(QString::fromUtf8("駅"), Face::Mincho, true, 4);
    box.clear();
    EXPECT_EQ(countSet(box), 0);
    EXPECT_EQ(box.row(), 0);
    // The font settings stay, as a picture box keeps its font.
    EXPECT_EQ(box.face(), Face::Mincho);
    EXPECT_TRUE(box.bold());
}

} // namespace
