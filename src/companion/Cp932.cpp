/*
 * Converts text between Unicode and code page 932 through iconv, and finds two-byte codes that
 * come back changed after being decoded and encoded again. Encoding and decoding share one loop
 * that replaces what it cannot convert and goes on, so bad input shortens nothing silently. The
 * set of alternate codes is built on first use and then only looked up. The byte-counting string
 * functions encode the text first, so their positions and lengths are in code page bytes, not
 * characters.
 */
#include "companion/Cp932.h"

#include <QList>
#include <QSysInfo>
#include <bitset>
#include <cerrno>
#include <iconv.h>

namespace cp932 {

namespace {

/// Runs iconv over the whole input. On a character the target cannot hold,
/// writes replacement and skips invalidWidth input bytes.
QByteArray convert(const char* to, const char* from, const QByteArray& in,
                   const QByteArray& replacement, size_t invalidWidth) {
    QByteArray out;
    if (in.isEmpty()) {
        return out;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter the result is empty, just as for empty input, so callers cannot tell
        // the two apart.
        return out;
    }
    // iconv wants a pointer to non-const input and advances it, hence the working copy.
    QByteArray input = in;
    char* src = input.data();
    size_t srcLeft = static_cast<size_t>(input.size());
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        // The 256-byte buffer was full. What it held is already appended and src has moved on, so
        // the next round continues there.
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: an unconvertible or cut-off character.
        out.append(replacement);
        // A cut-off character at the end may leave fewer bytes than invalidWidth, and without the
        // limit srcLeft would wrap round.
        const size_t skip = std::min(invalidWidth, srcLeft);
        src += skip;
        srcLeft -= skip;
        // Returns the converter to its initial state, so that the failed character does not affect
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    // A call without input writes out what the converter still holds back; it must come before
    // closing.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<qsizetype>(dst - buffer));
    iconv_close(cd);
    return out;
}

/// The alternate codes, found once by decoding every two-byte code and
/// encoding it again.
std::bitset<0x10000> findAlternates() {
    std::bitset<0x10000> alternates;
    iconv_t toUnicode = iconv_open("UTF-32LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-32LE");
    if (toUnicode == reinterpret_cast<iconv_t>(-1) ||
        fromUnicode == reinterpret_cast<iconv_t>(-1)) {
        return alternates;
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // Room for two characters, so that a code decoding to a pair is seen as such by the
            // size test below.
            char32_t unicode[2] = {};
            char* src = code;
            size_t srcLeft = sizeof code;
            char* dst = reinterpret_cast<char*>(unicode);
            size_t dstLeft = sizeof unicode;
            iconv(toUnicode, nullptr, nullptr, nullptr, nullptr);
            if (iconv(toUnicode, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
                sizeof unicode - dstLeft != sizeof(char32_t)) {
                continue; // no character, or not one character
            }
            unsigned char back[4] = {};
            src = reinterpret_cast<char*>(unicode);
            srcLeft = sizeof(char32_t);
            dst = reinterpret_cast<char*>(back);
            dstLeft = sizeof back;
            iconv(fromUnicode, nullptr, nullptr, nullptr, nullptr);
            const bool converted =
                iconv(fromUnicode, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
            // A code is alternate when its character encodes to something other than the same two
            // bytes, or not at all.
            if (!converted || sizeof back - dstLeft != 2 || back[0] != lead || back[1] != trail) {
                alternates.set((lead << 8) | trail);
            }
        }
    }
    iconv_close(toUnicode);
    iconv_close(fromUnicode);
    return alternates;
}

} // namespace

bool isLeadByte(unsigned char b) {
    // The gap between the two ranges holds the single-byte half-width katakana.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isAlternateCode(uint16_t code) {
    // The static is initialised once, on the first call, which pays for the whole search; later
    // calls test one bit.
    static const std::bitset<0x10000> alternates = findAlternates();
    return alternates.test(code);
}

// Codes are returned in text order, and one that occurs twice is listed twice.
std::vector<uint16_t> alternateCodes(const QByteArray& bytes) {
    std::vector<uint16_t> found;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (!isLeadByte(lead) || i + 1 >= bytes.size()) {
            continue;
        }
        const auto code =
            static_cast<uint16_t>((lead << 8) | static_cast<unsigned char>(bytes[i + 1]));
        if (isAlternateCode(code)) {
            found.push_back(code);
        }
        // Steps over the trail byte, which may itself lie in the lead range and would otherwise
        // start a false pair.
        ++i;
    }
    return found;
}

QByteArray encode(const QString& text) {
    // UTF-32 input lets an unconvertible character be skipped whole, four
    // bytes, surrogate pairs included.
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray in(reinterpret_cast<const char*>(ucs4.constData()),
                        static_cast<qsizetype>(ucs4.size() * sizeof(uint)));
    // Naming the byte order keeps iconv from looking for a byte order mark in the input.
    return convert("CP932", Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-32LE" : "UTF-32BE", in,
                   QByteArrayLiteral("?"), 4);
}

QString decode(const QByteArray& bytes) {
    // Only one byte is skipped after a failure, so the byte following a bad lead byte is read
    // again as a character of its own.
    const QByteArray utf8 = convert("UTF-8", "CP932", bytes, QByteArrayLiteral("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(utf8);
}

} // namespace cp932

int32_t LenB_ASCII(const QString& text) {
    // A character outside the code page counts as one byte, because it is encoded as a question
    // mark.
    return static_cast<int32_t>(cp932::encode(text).size());
}

QString MidB_ASCII(const QString& text, int32_t start, int32_t count) {
    const QByteArray bytes = cp932::encode(text);
    if (start < 1 || start > bytes.size() || count <= 0) {
        return QString();
    }
    // start counts from 1. For "Aあ", three bytes, start 2 and count 2 give "あ"; start 1 and count
    // 2 cut it in half and give "A" and a replacement character.
    return cp932::decode(bytes.mid(start - 1, count));
}

QString GetOsInfo() {
    return QSysInfo::prettyProductName();
}
