#include "core/digits/DigitRule.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase {
    QVariant value;
    int keta, zeroMode, fillZero, shift;
    const char* shown;
};

// The zero rule, zero fill, shift and cut, on what the cell is to show.
TEST(DigitRule, ZeroRuleFillShiftAndCut) {
    const QString empty;
    const RuleCase cases[] = {
        // Cut to the last Keta characters.
        {1234, 3, 0, 0, 0, "234"},
        {5, 3, 0, 0, 0, "5"},
        {QStringLiteral("12345"), 5, 0, 0, 0, "12345"},
        // Zero rule by mode: 0, -1 and the empty text.
        {0, 3, 0, 0, 0, ""},
        {-1, 3, 0, 0, 0, "-1"},
        {empty, 3, 0, 0, 0, ""},
        {0, 3, 1, 0, 0, "0"},
        {-1, 3, 1, 0, 0, "-1"},
        {empty, 3, 1, 0, 0, "0"},
        {0, 3, 2, 0, 0, ""},
        {-1, 3, 2, 0, 0, "0"},
        {empty, 3, 2, 0, 0, ""},
        {0, 3, 3, 0, 0, "0"},
        {-1, 3, 3, 0, 0, "0"},
        {empty, 3, 3, 0, 0, "0"},
        // A mode outside 0..3 substitutes nothing.
        {0, 3, 7, 0, 0, "0"},
        {empty, 3, -2, 0, 0, ""},
        // Texts that read as 0 or -1 count as those numbers; others never do.
        {QStringLiteral("0"), 3, 0, 0, 0, ""},
        {QStringLiteral(" -1 "), 3, 2, 0, 0, "0"},
        {QStringLiteral("00"), 3, 0, 0, 0, ""},
        {QStringLiteral(" "), 3, 1, 0, 0, " "},
        {QStringLiteral("ab"), 3, 3, 0, 0, "ab"},
        // Zero fill, also of a value the zero rule turned into 0.
        {5, 3, 0, 3, 0, "005"},
        {-5, 4, 0, 3, 0, "-005"},
        {-5, 3, 0, 3, 0, "005"},
        {0, 3, 1, 3, 0, "000"},
        {empty, 3, 1, 3, 0, "000"},
        {0, 3, 0, 3, 0, ""},
        {QStringLiteral("7"), 3, 0, 2, 0, "07"},
        {QStringLiteral("x"), 3, 0, 3, 0, "x"},
        {1234, 3, 0, 2, 0, "234"},
        {5, 3, 0, -1, 0, "5"},
        // Shift appends blanks on the right, before the cut.
        {5, 3, 0, 0, 1, "5 "},
        {5, 3, 0, 0, 2, "5  "},
        {123, 3, 0, 0, 1, "23 "},
        {0, 3, 0, 0, 1, " "},
        {5, 3, 0, 2, 1, "05 "},
        // Fractions and wide numbers as text.
        {2.5, 4, 0, 0, 0, "2.5"},
        {70000, 3, 0, 0, 0, "000"},
        // No positions: nothing shows.
        {QStringLiteral("0"), 0, 0, 0, 0, ""},
    };
    for (const RuleCase& c : cases) {
        const QString shown =
            DigitRule::shownText(c.value, {c.keta, c.zeroMode, c.shift, c.fillZero});
        EXPECT_EQ(shown, QString::fromLatin1(c.shown))
            << c.value.toString().toStdString() << " keta " << c.keta << " mode " << c.zeroMode
            << " fill " << c.fillZero << " shift " << c.shift;
    }
}

TEST(DigitRule, TheValueItselfIsNeverChanged) {
    const QVariant value(0);
    DigitRule::shownText(value, {3, DigitRule::ZeroBlank, 1, 3});
    EXPECT_EQ(value, QVariant(0));
}

TEST(DigitRule, NumericTextsAreRecognised) {
    EXPECT_TRUE(DigitRule::isNumeric(QStringLiteral(" 12 ")));
    EXPECT_TRUE(DigitRule::isNumeric(QVariant::fromValue<qint16>(-1)));
    EXPECT_FALSE(DigitRule::isNumeric(QStringLiteral("")));
    EXPECT_FALSE(DigitRule::isNumeric(QStringLiteral(" ")));
    EXPECT_FALSE(DigitRule::isNumeric(QStringLiteral("12a")));
    EXPECT_FALSE(DigitRule::isNumeric(QStringLiteral("nan")));
}

} // namespace
