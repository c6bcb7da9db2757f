#include "core/platform/TerminalText.h"

namespace terminal {

namespace {

/// Wide characters of the blocks Japanese text uses: Hangul Jamo, the CJK
/// blocks from the radicals to Yi, Hangul syllables, compatibility
/// ideographs, vertical and small forms, full-width forms, and the
/// ideographs beyond the first plane.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

/// What may not begin a line: closing brackets, punctuation, the small kana
/// and the prolonged sound mark.
bool closes(char32_t c) {
    static const std::u32string kClosing = U"、。，．・：；？！）」』】〕〉》］｝ー…‥ゝゞヽヾぁぃぅ"
                                           U"ぇぉっゃゅょァィゥェォッャュョ),.:;!?]}%";
    return kClosing.find(c) != std::u32string::npos;
}

/// What may not end a line: opening brackets.
bool opens(char32_t c) {
    static const std::u32string kOpening = U"（「『【〔〈《［｛([{";
    return kOpening.find(c) != std::u32string::npos;
}

} // namespace

int columns(QStringView text) {
    int n = 0;
    for (const char32_t c : text.toUcs4()) {
        n += isWide(c) ? 2 : 1;
    }
    return n;
}

QStringList wrap(const QString& text, int width) {
    const std::u32string s = text.toStdU32String();
    QStringList lines;
    size_t start = 0;
    while (start < s.size()) {
        while (start < s.size() && s[start] == U' ') {
            ++start;
        }
        if (start >= s.size()) {
            break;
        }
        // The last place the line may end at, and where the next one starts.
        size_t breakAt = std::u32string::npos;
        size_t nextStart = 0;
        int used = 0;
        size_t i = start;
        for (; i < s.size(); ++i) {
            const char32_t c = s[i];
            if (c == U' ') {
                // Not where the next word is a closing mark: "（N-001.png …）".
                if (i + 1 >= s.size() || !closes(s[i + 1])) {
                    breakAt = i;
                    nextStart = i + 1;
                }
            } else if (i > start && !closes(c) && !opens(s[i - 1]) &&
                       (isWide(c) || isWide(s[i - 1])) && s[i - 1] != U' ') {
                breakAt = i;
                nextStart = i;
            }
            used += isWide(c) ? 2 : 1;
            if (used > width && breakAt != std::u32string::npos && breakAt > start) {
                break;
            }
        }
        if (i >= s.size()) {
            breakAt = s.size();
            nextStart = s.size();
        } else if (breakAt == std::u32string::npos || breakAt <= start) {
            // A word longer than the line: up to its end.
            breakAt = s.find(U' ', i);
            if (breakAt == std::u32string::npos) {
                breakAt = s.size();
            }
            nextStart = breakAt;
        }
        size_t end = breakAt;
        while (end > start && s[end - 1] == U' ') {
            --end;
        }
        lines << QString::fromStdU32String(s.substr(start, end - start));
        start = nextStart;
    }
    return lines;
}

} // namespace terminal
