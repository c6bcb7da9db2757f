#include "core/text/Cp932.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>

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

// Characters the vendor extensions hold twice: decoding and encoding again
// gives the other code, so only these codes are flagged.
TEST(Cp932, AlternateCodesAreTheTwinsTheEncoderDoesNotWrite) {
    const struct {
        uint16_t code;
        bool alternate;
    } cases[] = {
        {0xED4C, true},  {0xFA68, false}, // NEC-selected IBM extension and IBM extension
        {0x8790, true},  {0x81E0, false}, // NEC row 13 and JIS row 2 (≒)
        {0x879B, true},  {0x81BF, false}, // ∩
        {0xEEF9, true},  {0x81CA, false}, // ￢
        {0x82A0, false}, {0x8C6E, false}, // あ, 系
        {0x8740, false},                  // ① only has one code
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::isAlternateCode(c.code), c.alternate) << std::hex << c.code;
    }
    int count = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        count += cp932::isAlternateCode(static_cast<uint16_t>(code)) ? 1 : 0;
    }
    EXPECT_EQ(count, 398);
}

TEST(Cp932, AlternateCodesAreFoundCharacterByCharacter) {
    // 82 ED is one character whose trail byte looks like a lead byte: the
    // following 4C must not be read as part of "ED 4C".
    const QByteArray text("A\xED\x4C\xB1\x87\x90\x82\xED\x4C\xFA\x68", 12);
    EXPECT_EQ(cp932::alternateCodes(text), (std::vector<uint16_t>{0xED4C, 0x8790}));
    // An alternate code decodes to the same character as its twin.
    EXPECT_EQ(cp932::decode(QByteArray("\xED\x4C")), cp932::decode(QByteArray("\xFA\x68")));
}

/// What the C library's converter makes of in, from one code set to another;
/// nullopt where it refuses.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no converter from " << from << " to " << to;
        return std::nullopt;
    }
    QByteArray input = in;
    char out[16];
    char* src = input.data();
    size_t srcLeft = static_cast<size_t>(input.size());
    char* dst = out;
    size_t dstLeft = sizeof out;
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? std::optional(QByteArray(out, dst - out)) : std::nullopt;
}

// The compiled tables are the C library's converter, code for code: every
// character it encodes (one-way mappings included) and every one- and
// two-byte code it decodes to one character.
TEST(Cp932, TheTablesDecodeAndEncodeAsTheCLibrarysConverter) {
    int encoded = 0;
    for (uint c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const char32_t unicode = c;
        const std::optional<QByteArray> expected =
            convert("CP932", "UTF-32LE", QByteArray(reinterpret_cast<const char*>(&unicode), 4));
        const QByteArray got = cp932::encode(QString(QChar(static_cast<char16_t>(c))));
        if (expected) {
            ++encoded;
            ASSERT_EQ(got, *expected) << std::hex << "U+" << c;
        } else {
            ASSERT_EQ(got, QByteArray("?")) << std::hex << "U+" << c;
        }
    }
    EXPECT_GT(encoded, 7000);
    int decoded = 0;
    for (uint code = 0; code <= 0xFFFF; ++code) {
        const bool two = cp932::isLeadByte(static_cast<unsigned char>(code >> 8));
        if ((code > 0xFF) != two) {
            continue;
        }
        QByteArray bytes;
        if (two) {
            bytes.append(static_cast<char>(code >> 8));
        }
        bytes.append(static_cast<char>(code & 0xFF));
        const std::optional<QByteArray> utf32 = convert("UTF-32LE", "CP932", bytes);
        const QString got = cp932::decode(bytes);
        if (utf32 && utf32->size() == 4) {
            char32_t c = 0;
            std::memcpy(&c, utf32->constData(), sizeof c);
            if (c <= 0xFFFD) {
                const QString expected(QChar(static_cast<char16_t>(c)));
                ++decoded;
                ASSERT_EQ(got, expected) << std::hex << code;
                continue;
            }
        }
        // No single character: a replacement for each byte not taken.
        ASSERT_TRUE(got.startsWith(QChar(0xFFFD))) << std::hex << code;
    }
    EXPECT_GT(decoded, 7000);
}

TEST(Cp932, OsInfoNamesThePlatform) {
    EXPECT_FALSE(GetOsInfo().isEmpty());
}

} // namespace
