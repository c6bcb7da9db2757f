/*
 * Checks the steps that turn a stop name into a strip picture: cutting it into pieces by CP932
 * byte length, swapping vertical forms for horizontal ones, placing the pieces, and choosing a
 * typeface from the character code. The tests feed tables of inputs to the functions in strip and
 * compare the results with literal values, or with LenB_ASCII and MidB_ASCII where a plain byte
 * cut is the reference. They share no state, so their order does not matter.
 */
#include "core/strip/StripLayout.h"
#include "core/text/Cp932.h"

#include <gtest/gtest.h>

using strip::Face;
using strip::Layout;
using strip::layoutFor;
using strip::PrefixChar;

namespace {

// pieces and prefix are the inputs, the other fields what layoutFor must return. A prefix counts
// as two cells: 3 pieces take 3 cells without it and 5 with it.
struct LayoutCase {
    int pieces;
    bool prefix;
    int first;
    int step;
    int width;
    int cells;
};

TEST(StripLayout, FirstStepWidthAndCellsForEveryRowOfTheTable) {
    // The width stays at 432 up to 8 cells and then grows by 54 a cell, so 9 cells give 486 and 22
    // give 1188. With 0 pieces the prefix takes no cells either, so both rows for 0 are equal.
    const LayoutCase cases[] = {
        {0, false, 0, 0, 432, 0},    {0, true, 0, 0, 432, 0},      {1, false, 188, 0, 432, 1},
        {1, true, 242, 0, 432, 3},   {2, false, 81, 216, 432, 2},  {2, true, 162, 162, 432, 4},
        {3, false, 54, 135, 432, 3}, {3, true, 135, 108, 432, 5},  {4, false, 27, 108, 432, 4},
        {4, true, 135, 71, 432, 6},  {5, false, 27, 81, 432, 5},   {5, true, 108, 67, 432, 7},
        {6, false, 0, 75, 432, 6},   {6, true, 108, 54, 432, 8},   {7, false, 0, 62, 432, 7},
        {7, true, 108, 54, 486, 9},  {8, false, 0, 54, 432, 8},    {8, true, 108, 54, 540, 10},
        {9, false, 0, 54, 486, 9},   {20, false, 0, 54, 1080, 20}, {20, true, 108, 54, 1188, 22},
    };
    for (const LayoutCase& c : cases) {
        const Layout l = layoutFor(c.pieces, c.prefix);
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces, prefix " << c.prefix);
        EXPECT_EQ(l.first, c.first);
        EXPECT_EQ(l.step, c.step);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.cells, c.cells);
        // Eight cells of 54 fill 432 exactly: 6 pieces with a prefix (8 cells) stand still, 7 with
        // it (9 cells) scroll.
        EXPECT_EQ(l.scrolls(), c.cells > 8);
    }
}

TEST(StripLayout, PieceXCountsFromOne) {
    const Layout four = layoutFor(4, false);
    // x(k) is first + (k - 1) * step: 27 + 3 * 108 = 351 for the fourth piece here, and 108 + 5 *
    // 54 = 378 for the sixth one below.
    EXPECT_EQ(four.x(1), 27);
    EXPECT_EQ(four.x(2), 135);
    EXPECT_EQ(four.x(3), 243);
    EXPECT_EQ(four.x(4), 351);
    const Layout six = layoutFor(6, true);
    EXPECT_EQ(six.x(6), 378);
}

TEST(StripLayout, PiecesAreTheTwoBytePiecesOfTheCp932Form) {
    // Names whose two-byte cuts fall between characters: the pieces are
    // exactly the two-byte pieces of the CP932 form.
    const char* names[] = {"系統設定", "ABCD", "ｶﾀｶﾅ", "AB駅前12", "市役所前①"};
    for (const char* utf8 : names) {
        const QString name = QString::fromUtf8(utf8);
        const QStringList pieces = strip::cutPieces(name);
        const int32_t n = LenB_ASCII(name);
        ASSERT_EQ(pieces.size(), n / 2) << utf8;
        // MidB_ASCII counts bytes from 1, so piece k starts at byte 2k - 1: the 8 bytes of
        // "AB駅前12" are read from 1, 3, 5 and 7.
        for (int k = 1; k <= n / 2; ++k) {
            EXPECT_EQ(pieces.at(k - 1), MidB_ASCII(name, 2 * k - 1, 2)) << utf8 << " piece " << k;
        }
    }
    EXPECT_EQ(strip::cutPieces(QString::fromUtf8("ABCD")),
              (QStringList{QStringLiteral("AB"), QStringLiteral("CD")}));
    EXPECT_TRUE(strip::cutPieces(QString()).isEmpty());
}

TEST(StripLayout, AHalfWidthCharacterThatWouldBeCutOffGetsACellOfItsOwn) {
    struct Case {
        const char* name;
        QStringList pieces;
    };
    // After a short piece the cutting goes on from where that piece ended. "1丁目" has 1 + 2 + 2
    // bytes and gives three pieces, so the count can exceed half the byte length.
    const Case cases[] = {
        // A cut between "1" and the lead byte of "丁" would split 丁 in two.
        {"1丁目", {"1", "丁", "目"}},
        {"A駅B", {"A", "駅", "B"}},
        // A last lone byte is a piece too, not lost past the strip's end.
        {"ABC", {"AB", "C"}},
        {"ｱｲｳ", {"ｱｲ", "ｳ"}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& p : c.pieces) {
            expected.append(p);
        }
        EXPECT_EQ(strip::cutPieces(QString::fromUtf8(c.name)), expected) << c.name;
    }
}

TEST(StripLayout, VerticalFormsBecomeHorizontalOnlyAsAWholePiece) {
    // The whole piece has to be one of the vertical characters: "丨丨" and "↑A" contain them and
    // still come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"丨", "ー"}, {"｜", "－"},     {"↓", "→"},   {"↑", "←"},
        {"駅", "駅"}, {"丨丨", "丨丨"}, {"↑A", "↑A"}, {"", ""},
    };
    for (const auto& [from, to] : cases) {
        EXPECT_EQ(strip::substitute(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
    }
    // The substitutes are the characters CP932 holds at 815B, 817C, 81A8, 81A9.
    EXPECT_EQ(strip::shiftJisCode(strip::substitute(QString::fromUtf8("｜"))), 0x817C);
    EXPECT_EQ(strip::shiftJisCode(strip::substitute(QString::fromUtf8("丨"))), 0x815B);
}

TEST(StripLayout, ShiftJisCodeOfThePiecesFirstCharacter) {
    const std::pair<const char*, int> cases[] = {
        {"系", 0x8C6E}, {"駅", 0x8977}, {"Ａ", 0x8260}, {"え", 0x82A6},
        {"AB", 0x41},   {"ｱ", 0xB1},    {"", 0},
    };
    // Only the first character counts, so "AB" gives 0x41, a one-byte character gives its single
    // byte, and an empty piece gives 0.
    for (const auto& [piece, code] : cases) {
        EXPECT_EQ(strip::shiftJisCode(QString::fromUtf8(piece)), code) << piece;
    }
}

TEST(StripLayout, FaceOfANameCharacterByFontModeAndCode) {
    struct Case {
        int mode;
        int code;
        Face face;
    };
    const Face G = Face::Gothic;
    const Face M = Face::Mincho;
    // The codes sit on both sides of each border: 0x889E and 0x889F at the first kanji,
    // 0x824E/0x824F and 0x829A/0x829B at the ends of the full-width digits and letters.
    const Case cases[] = {
        {0, 0x8977, G},
        {0, 0x82A6, G},
        {0, 0x41, G},
        {1, 0x8977, M},
        {1, 0x41, M},
        // 2: kanji and one-byte in Gothic, the other two-byte characters in Mincho.
        {2, 0x8977, G},
        {2, 0x889F, G},
        {2, 0x889E, M},
        {2, 0x82A6, M},
        {2, 0x8260, M},
        {2, 0x41, G},
        {2, 0xB1, G},
        // 3: Gothic below the first kanji, Mincho from it on.
        {3, 0x889E, G},
        {3, 0x889F, M},
        {3, 0x8977, M},
        {3, 0x41, G},
        // 4: full-width digits and letters in Gothic, everything else in Mincho.
        {4, 0x824F, G},
        {4, 0x8260, G},
        {4, 0x829A, G},
        {4, 0x824E, M},
        {4, 0x829B, M},
        {4, 0x8977, M},
        {4, 0x41, M},
        // Unknown modes draw in Gothic.
        {5, 0x8977, G},
        {-1, 0x82A6, G},
        {32767, 0x41, G},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip::faceForName(c.mode, c.code), c.face)
            << "mode " << c.mode << " code " << std::hex << c.code;
    }
}

TEST(StripLayout, FacesOfThePrefixByTsugiwaFontMode) {
    struct Case {
        int mode;
        Face tsugi;
        Face ha;
    };
    const Case cases[] = {
        {0, Face::Gothic, Face::Gothic},
        {1, Face::Gothic, Face::Mincho},
        {2, Face::Mincho, Face::Mincho},
        {3, Face::Mincho, Face::Gothic},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip::faceForPrefix(c.mode, PrefixChar::Tsugi), c.tsugi) << c.mode;
        EXPECT_EQ(strip::faceForPrefix(c.mode, PrefixChar::Ha), c.ha) << c.mode;
    }
    // faceForName falls back to Gothic for an unknown mode, but a prefix mode outside 0 to 3 gives
    // no face, so a caller has to handle the empty optional.
    for (int mode : {-1, 4, 100}) {
        EXPECT_FALSE(strip::faceForPrefix(mode, PrefixChar::Tsugi).has_value()) << mode;
        EXPECT_FALSE(strip::faceForPrefix(mode, PrefixChar::Ha).has_value()) << mode;
    }
}

} // namespace
