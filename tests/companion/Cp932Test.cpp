#include "companion/Cp932.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase {
    const char* text;
    int32_t bytes;
};

TEST(Cp932, ByteLengthCountsFullWidthAsTwoAndHalfWidthAsOne) {
    const ByteCase cases[] = {
        {"", 0},       {"ABCD", 4}, {"系統設定", 8}, {"ｶﾀｶﾅ", 4},   {"駅前A", 5},
        {"１２３", 6}, {"A駅", 3},  {"〜", 2},       {"髙島屋", 6}, // a vendor extension kanji that
                                                                    // only CP932 holds
    };
    for (const ByteCase& c : cases) {
        EXPECT_EQ(LenB_ASCII(QString::fromUtf8(c.text)), c.bytes) << c.text;
    }
}

TEST(Cp932, RoundTripKeepsJapaneseText) {
    const QString text = QString::fromUtf8("次は　市役所前①ｶﾅABC髙");
    EXPECT_EQ(cp932::decode(cp932::encode(text)), text);
}

TEST(Cp932, ShiftJisBytesAreTheWindowsOnes) {
    EXPECT_EQ(cp932::encode(QString::fromUtf8("系")), QByteArray("\x8C\x6E"));
    EXPECT_EQ(cp932::encode(QString::fromUtf8("ｱ")), QByteArray("\xB1"));
    EXPECT_EQ(cp932::decode(QByteArray("\x82\xA0")), QString::fromUtf8("あ"));
}

TEST(Cp932, UnencodableCharacterBecomesOneQuestionMark) {
    // An emoji outside the code page, next to text that is inside it.
    const QString text = QString::fromUtf8("駅😀前");
    EXPECT_EQ(cp932::encode(text), cp932::encode(QString::fromUtf8("駅")) + "?" +
                                       cp932::encode(QString::fromUtf8("前")));
}

TEST(Cp932, BrokenBytesDecodeToReplacementAndTheRestSurvives) {
    // A lone lead byte in the middle and a cut-off lead byte at the end.
    const QString s = cp932::decode(QByteArray("A\x82"
                                               "B\x8C"));
    EXPECT_TRUE(s.startsWith(QLatin1Char('A')));
    EXPECT_TRUE(s.contains(QChar(0xFFFD)));
    EXPECT_TRUE(s.contains(QLatin1Char('B')));
}

struct MidCase {
    const char* text;
    int32_t start, count;
    const char* expected;
};

TEST(Cp932, MidBTakesBytePiecesOfMixedText) {
    const MidCase cases[] = {
        {"系統設定", 1, 2, "系"}, {"系統設定", 7, 2, "定"}, {"系統設定", 9, 2, ""},
        {"ABCD", 1, 2, "AB"},     {"ABCD", 3, 2, "CD"},     {"ABC", 3, 2, "C"},
        {"AB駅", 3, 2, "駅"},     {"ｶﾅ駅", 1, 2, "ｶﾅ"},     {"系統", 0, 2, ""},
        {"系統", 1, 0, ""},       {"", 1, 2, ""},
    };
    for (const MidCase& c : cases) {
        EXPECT_EQ(MidB_ASCII(QString::fromUtf8(c.text), c.start, c.count),
                  QString::fromUtf8(c.expected))
            << c.text << " " << c.start;
    }
}

TEST(Cp932, MidBOnAnOddBoundaryCutsTheCharacterWithoutCrashing) {
    // "A駅": bytes A, lead, trail. The piece of bytes 1..2 holds A and a lone
    // lead byte.
    const QString piece = MidB_ASCII(QString::fromUtf8("A駅"), 1, 2);
    EXPECT_TRUE(piece.startsWith(QLatin1Char('A')));
    EXPECT_EQ(piece.size(), 2);
}

TEST(Cp932, OsInfoNamesThePlatform) {
    EXPECT_FALSE(GetOsInfo().isEmpty());
}

} // namespace
