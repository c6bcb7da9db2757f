/*
 * Checks how a fare cell turns a stored value into lit segments, and what its setters, its
 * settings dialog and the digit faces contribute to that. A value goes through the zero mode, then
 * the zero fill, then the shift to the left, and is drawn over unlit "8"s; read() turns the pixels
 * back into text for comparison. The rule setters do not repaint, so the tests set the rules first
 * and a value after them. The last test looks at the glyphs directly, without a cell.
 */
#include "ui/display/FareCell.h"
#include "core/digits/DigitFace.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/FareCellPixels.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using DegitPixels::read;

/// A fare cell as the panel has it: three positions of size class 2.
struct FareCellTest : ::testing::Test {
    FareCell cell;
    FareCellTest() {
        cell.setDegitSize(2);
        cell.setKeta(3);
    }
    // Sets the three rules without repainting. Call it before setValue(), or the pixels still
    // follow the earlier rules. Keta has to be set already, since it limits the shift and the
    // fill.
    void rules(int zeroMode, int shift, int fillZero) {
        cell.setZeroMode(zeroMode);
        cell.setShift(shift);
        cell.setFillZero(fillZero);
    }
};

// One row of the rule table: a value, the rules it is shown under, and the text expected on three
// positions.
struct PixelCase {
    QVariant value;
    int zeroMode, shift, fillZero;
    const char* shows; // per position; ' ' is unlit segments only
};

// The rendered pixels of every position: lit segments in DegitForeColor,
// every other segment of the "8" underneath in BaseForeColor.
TEST_F(FareCellTest, RendersTheRuleTableOnPixels) {
    // Digits that do not fit are lost on the left, so 1234 shows 234. Mode 0 leaves a 0 blank and
    // mode 1 shows it; modes 2 and 3 also turn -1 into 0. A zero fill drops the minus sign, so -5
    // filled to 3 shows 005. The last row joins the rules: -1 becomes 0 under mode 2, is filled to
    // 00, and moves one position left, which leaves the last position blank.
    const PixelCase cases[] = {
        {1234, 0, 0, 0, "234"},
        {5, 0, 1, 0, " 5 "},
        {5, 0, 2, 0, "5  "},
        {0, 0, 0, 0, "   "},
        {0, 1, 0, 0, "  0"},
        {0, 1, 0, 3, "000"},
        {-1, 2, 0, 0, "  0"},
        {-1, 3, 0, 0, "  0"},
        {-1, 0, 0, 0, " -1"},
        {-1, 1, 0, 0, " -1"},
        {-5, 0, 0, 3, "005"},
        {QStringLiteral(" "), 0, 0, 0, "   "},
        {QString(), 1, 0, 0, "  0"},
        {QString(), 0, 0, 0, "   "},
        {QStringLiteral("888"), 0, 0, 0, "888"},
        {90, 0, 0, 0, " 90"},
        {-1, 2, 1, 2, "00 "},
    };
    for (const PixelCase& c : cases) {
        // One cell serves all rows, so each row sets all three rules; otherwise those of the row
        // before would still hold.
        rules(c.zeroMode, c.shift, c.fillZero);
        cell.setValue(c.value);
        EXPECT_EQ(read(cell), QString::fromLatin1(c.shows))
            << c.value.toString().toStdString() << " mode " << c.zeroMode << " shift " << c.shift
            << " fill " << c.fillZero;
    }
}

TEST_F(FareCellTest, EveryFaceAndSizeDrawsTheSameDigits) {
    for (int style = 0; style < 3; ++style) {
        for (int size = 0; size < 4; ++size) {
            cell.setDegitStyle(style);
            cell.setDegitSize(size);
            // Twelve positions match the twelve characters of the value, so nothing is cut off.
            // The minus sign stands between digits here to be checked in each face and size too.
            cell.setKeta(12);
            cell.setValue(QStringLiteral("0123456789-8"));
            EXPECT_EQ(read(cell), QStringLiteral("0123456789-8")) << style << " " << size;
        }
    }
}

TEST_F(FareCellTest, RuleSettersShowOnlyAtTheNextRepaint) {
    cell.setValue(0);
    ASSERT_EQ(read(cell), QStringLiteral("   "));
    rules(1, 1, 0);
    EXPECT_EQ(read(cell), QStringLiteral("   "));
    // The same value again must still repaint. A setter that returned early on an equal value
    // would leave the cell blank here.
    cell.setValue(0);
    EXPECT_EQ(read(cell), QStringLiteral(" 0 "));
    // A colour repaints too, under the rules in force.
    rules(1, 0, 3);
    cell.setDegitForeColor(0x0000FF);
    EXPECT_EQ(read(cell), QStringLiteral("000"));
}

TEST_F(FareCellTest, ColoursAndBackground) {
    cell.setBackColor(0x203040);
    cell.setBaseForeColor(0x101010);
    cell.setDegitForeColor(0x00FF00);
    cell.setValue(7);
    EXPECT_EQ(read(cell), QStringLiteral("  7"));
    const QImage img = cell.grab().toImage();
    // The bottom row lies below every glyph: background only.
    for (int x = 0; x < img.width(); ++x) {
        // QColor::rgb() has full alpha, so the grabbed pixel's alpha is forced to full as well
        // before the two are compared.
        EXPECT_EQ(img.pixel(x, img.height() - 1) | 0xFF000000u, platform::toQColor(0x203040).rgb())
            << x;
    }
}

TEST_F(FareCellTest, ResetDegitLightsOrBlanksAndKeepsTheRules) {
    // Rules that would alter a normal value: with shift 1, an 888 set through setValue() would
    // lose a digit. The lamp test has to light all three positions regardless.
    rules(1, 1, 2);
    cell.setAllSegments(true);
    EXPECT_EQ(read(cell), QStringLiteral("888"));
    EXPECT_EQ(cell.Value(), QVariant(QStringLiteral("888")));
    EXPECT_EQ(cell.ZeroMode(), 1);
    EXPECT_EQ(cell.Shift(), 1);
    EXPECT_EQ(cell.FillZero(), 2);
    cell.setAllSegments(false);
    // Under mode 1 an empty value set through setValue() shows a 0, as the rule table has it.
    // Blanking therefore cannot go through the rules, although it stores the same empty string.
    EXPECT_EQ(read(cell), QStringLiteral("   "));
    EXPECT_EQ(cell.Value(), QVariant(QString()));
    EXPECT_EQ(cell.ZeroMode(), 1);
}

TEST_F(FareCellTest, ValueReadsBackAsStoredNotAsShown) {
    rules(1, 1, 3);
    cell.setValue(5);
    EXPECT_EQ(cell.Value(), QVariant(5));
    // 5 is filled to 005, and the shift by one pushes the first 0 out on the left and leaves a
    // blank on the right.
    EXPECT_EQ(cell.shownText(), QStringLiteral("05 "));
    EXPECT_EQ(cell.property("Value"), QVariant(5));
}

// A property set to one number on a cell of a given Keta, and the number that must be read back.
struct NormaliseCase {
    const char* property;
    int keta; // of the cell when the value is set
    int set, stored;
};

TEST(FareCell, SettersNormaliseOutOfRangeValues) {
    // Keta keeps 1 to 15 and otherwise becomes 4. DegitSize and ZeroMode fall back to 0 outside 0
    // to 3, while DegitStyle keeps even 9. Shift and FillZero are clamped rather than reset: on
    // Keta 3 a shift of 9 becomes 2, so that one position stays in use, and a fill of 5 becomes 3.
    const NormaliseCase cases[] = {
        {"Keta", 3, 0, 4},      {"Keta", 3, 16, 4},      {"Keta", 3, 15, 15},
        {"Keta", 3, 1, 1},      {"Keta", 3, -3, 4},      {"DegitSize", 3, 3, 3},
        {"DegitSize", 3, 4, 0}, {"DegitSize", 3, -1, 0}, {"DegitStyle", 3, 9, 9},
        {"ZeroMode", 3, 3, 3},  {"ZeroMode", 3, 4, 0},   {"ZeroMode", 3, 40, 0},
        {"Shift", 3, 9, 2},     {"Shift", 3, -1, 0},     {"Shift", 1, 1, 0},
        {"Shift", 5, 4, 4},     {"FillZero", 3, 5, 3},   {"FillZero", 3, 2, 2},
        {"FillZero", 6, 6, 6},
    };
    for (const NormaliseCase& c : cases) {
        FareCell cell;
        // Keta comes first because the limits of Shift and FillZero are taken from it at the
        // moment they are set.
        cell.setKeta(c.keta);
        ASSERT_TRUE(cell.setProperty(c.property, c.set));
        EXPECT_EQ(cell.property(c.property).toInt(), c.stored)
            << c.property << " set " << c.set << " on Keta " << c.keta;
    }
}

TEST(FareCell, KetaAndDegitSizeResizeTheCell) {
    struct SizeCase {
        int keta, degitSize, width, height;
    };
    // The width is Keta times the advance of the size class, which is 13, 17, 19 or 11 pixels for
    // classes 0 to 3. The last two rows use normalised input: Keta 0 counts as 4, giving 4 x 19 =
    // 76, and size 9 counts as 0, giving 3 x 13 = 39.
    const SizeCase cases[] = {
        {3, 2, 57, 29}, {2, 0, 26, 20}, {4, 0, 52, 20}, {4, 1, 68, 26},
        {5, 3, 55, 15}, {0, 2, 76, 29}, {3, 9, 39, 20},
    };
    for (const SizeCase& c : cases) {
        FareCell cell;
        cell.setDegitSize(c.degitSize);
        cell.setKeta(c.keta);
        EXPECT_EQ(cell.size(), QSize(c.width, c.height)) << c.keta << " " << c.degitSize;
        // The bitmap must follow each resize, or the drawing and the widget would no longer cover
        // the same area.
        EXPECT_EQ(cell.bitmap().size(), cell.size());
    }
}

TEST(FareCell, NewCellHasTheDefaultsAndShowsOnlyItsBackground) {
    FareCell cell;
    EXPECT_EQ(cell.Value().metaType().id(), QMetaType::Short);
    EXPECT_EQ(cell.Value().toInt(), 0);
    EXPECT_EQ(cell.Keta(), 4);
    EXPECT_EQ(cell.DegitSize(), 0);
    EXPECT_EQ(cell.DegitStyle(), 0);
    EXPECT_EQ(cell.ZeroMode(), 0);
    EXPECT_EQ(cell.Shift(), 0);
    EXPECT_EQ(cell.FillZero(), 0);
    EXPECT_EQ(cell.BaseForeColor(), 0x969696u);
    EXPECT_EQ(cell.DegitForeColor(), 0x72D2F8u);
    EXPECT_EQ(cell.BackColor(), 0x808080u);
    EXPECT_TRUE(cell.UserSet());
    EXPECT_EQ(cell.property("hwnd").value<QWidget*>(), &cell);
    // Not even the unlit "8"s: the cell is cleared until something repaints it.
    const QImage img = cell.grab().toImage();
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            ASSERT_EQ(img.pixel(x, y) | 0xFF000000u, platform::toQColor(0x808080).rgb())
                << x << "," << y;
        }
    }
    // Even an empty value repaints, and with it the unlit segments of the four default positions
    // appear.
    cell.setValue(QString());
    EXPECT_EQ(read(cell), QStringLiteral("    "));
}

TEST_F(FareCellTest, ShowSetDlgKeepsWhatTheDialogLeftAndRepaints) {
    ScopedCompanion companion;
    cell.setValue(0);
    // Set after the value, so the 0 is still blank on screen while the dialog is already handed
    // mode 2.
    rules(2, 0, 0);
    // Cancelled, but the dialog changed the values: they are kept as they are,
    // even out of the setters' ranges.
    companion.lib.digitAnswers.push_back({0, 1, 7, 3});
    // The scripted answer holds the result, then zero mode, shift and fill. Result 0 means
    // cancelled, yet the other three are stored.
    EXPECT_EQ(cell.openSettingsDialog(), 0);
    ASSERT_EQ(companion.lib.digitCalls.size(), 1u);
    const ScriptedCompanion::DigitCall& call = companion.lib.digitCalls[0];
    EXPECT_EQ(call.owner, &cell);
    EXPECT_EQ(call.keta, 3);
    EXPECT_EQ(call.zeroMode, 2);
    EXPECT_EQ(call.shift, 0);
    EXPECT_EQ(call.fillZero, 0);
    EXPECT_EQ(cell.ZeroMode(), 1);
    EXPECT_EQ(cell.Shift(), 7);
    EXPECT_EQ(cell.FillZero(), 3);
    EXPECT_EQ(read(cell), QStringLiteral("   ")); // "000" shifted out of sight

    companion.lib.digitAnswers.push_back({1, 3, 1, 0});
    EXPECT_EQ(cell.openSettingsDialog(), 1);
    EXPECT_EQ(read(cell), QStringLiteral(" 0 "));
}

// Each face meets what the cell's drawing relies on: one advance for all,
// "8" covering every segment of every character, a blank space, and Keta
// characters filling the cell width of the size class.
TEST(DigitFace, FacesMeetTheCellsRules) {
    // Advance of each size class in twips; at 15 twips to the pixel these are 13, 17, 19 and 11
    // pixels.
    const int twipsWide[] = {195, 255, 285, 165};
    for (int face = 0; face < 3; ++face) {
        for (int size = 0; size < 4; ++size) {
            for (bool bold : {true, false}) {
                const DigitFace::Style st{static_cast<DigitFace::Face>(face), size, bold, 0};
                const QImage eight =
                    DigitFace::glyph(st, DigitFace::segmentsOf(QLatin1Char('8')), Qt::white);
                for (QChar c : DigitFace::drawnCharacters()) {
                    EXPECT_EQ(DigitFace::textWidth(QString(c), st), twipsWide[size] / 15);
                    const QImage g = DigitFace::glyph(st, DigitFace::segmentsOf(c), Qt::white);
                    // Equal sizes are asserted first because the loops below use the same
                    // coordinates in both images.
                    ASSERT_EQ(g.size(), eight.size());
                    int lit = 0;
                    for (int y = 0; y < g.height(); ++y) {
                        for (int x = 0; x < g.width(); ++x) {
                            const int a = qAlpha(g.pixel(x, y));
                            lit += a > 0 ? 1 : 0;
                            // Comparing alpha rather than lit or unlit also covers soft edges: a
                            // lit segment may not be stronger at a pixel than the "8" beneath it,
                            // or it would spill over the unlit shape.
                            ASSERT_LE(a, qAlpha(eight.pixel(x, y)))
                                << "face " << face << " size " << size << " char " << c.toLatin1()
                                << " at " << x << "," << y;
                        }
                    }
                    // Holds in both directions: the space has no lit pixel, and any other drawn
                    // character has at least one.
                    EXPECT_EQ(lit == 0, c == QLatin1Char(' ')) << c.toLatin1();
                }
                EXPECT_EQ(DigitFace::textWidth(QStringLiteral("888"), st),
                          3 * twipsWide[size] / 15);
            }
        }
    }
}

} // namespace
