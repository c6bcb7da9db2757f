#include "core/platform/TerminalText.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(TerminalText, JapaneseTakesTwoColumnsAndTheRestOne) {
    const struct {
        const char* text;
        int columns;
    } cases[] = {
        {"", 0},
        {"--route <N>", 11},
        {"系統", 4},
        {"（5桁まで）", 11}, // full-width brackets, a half-width digit
        {"ｶﾀｶﾅ", 4},         // half-width katakana stays narrow
        {"ＡＢ１", 6},       // full-width Latin and digits are wide
        {"𠮷野家", 6},       // beyond the first plane: one character, wide
        {"N-001.png …", 11}, // the ellipsis counts as narrow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminal::columns(u(c.text)), c.columns) << c.text;
    }
}

// Lines end at a space or between Japanese characters, within the width,
// and keep the rules of Japanese setting: no line begins with a closing
// mark, none ends with an opening bracket. Put back together, the lines
// are the text but for the spaces the breaks took.
TEST(TerminalText, WrapsWithinTheWidthAndKeepsTheMarksWithTheirWords) {
    const struct {
        const char* text;
        int width;
        std::vector<const char*> lines;
    } cases[] = {
        {"one two three four", 9, {"one two", "three", "four"}},
        {"あいうえおかきくけこ", 8, {"あいうえ", "おかきく", "けこ"}},
        // 。 may not begin a line: the character before it comes along.
        {"あいう。えお", 6, {"あい", "う。え", "お"}},
        // （ may not end a line: it goes down with what it opens.
        {"あい（うえ）", 6, {"あい", "（う", "え）"}},
        // Between Japanese and a Latin word, but never inside the word.
        {"表示盤をPNG画像で", 10, {"表示盤を", "PNG画像で"}},
        // Nor at a space before a closing mark: the ellipsis stays.
        {"画像（N-001.png …）です", 14, {"画像", "（N-001.png …）", "です"}},
        // A word longer than the line keeps a line of its own.
        {"a supercalifragilistic b", 8, {"a", "supercalifragilistic", "b"}},
        {"  leading and trailing  ", 40, {"leading and trailing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList lines = terminal::wrap(u(c.text), c.width);
        QStringList expected;
        for (const char* line : c.lines) {
            expected << u(line);
        }
        EXPECT_EQ(lines, expected);
    }
}

} // namespace
