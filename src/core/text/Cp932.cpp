/*
 * Converts between Unicode text and CP932 bytes with tables generated at build time. Encoding
 * searches a sorted list of characters and takes the code at the same position in a second list;
 * decoding indexes the tables by byte value. LenB_ASCII and MidB_ASCII count in encoded bytes, so
 * they go through encode() first. GetOsInfo is separate and returns Qt's name for the system.
 */
#include "core/text/Cp932.h"

#include "core/text/Cp932Tables.h" // written at build time by tools/make-cp932-tables

#include <QList>
#include <QSysInfo>
#include <algorithm>
#include <iterator>

namespace cp932 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kNoChar = 0xFFFF; // a noncharacter: no CP932 code decodes to it
// Entries in one row of the pair table: 189, one for each trail value from 0x40 to 0xFC.
constexpr int kTrails = 0xFC - 0x40 + 1;

/// What the two-byte code decodes to, or kNoChar.
char16_t decodePair(unsigned char lead, unsigned char trail) {
    if (trail < 0x40 || trail > 0xFC) {
        return kNoChar;
    }
    // Closes the gap between the two lead ranges: 0x9F is row 30 and 0xE0 row 31. The bytes 0x82
    // 0xA0 give row 1, entry 189 + 96 = 285. The lead must have passed isLeadByte, or the index is
    // wrong.
    const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
    return tables::kPair[row * kTrails + (trail - 0x40)];
}

} // namespace

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isAlternateCode(uint16_t code) {
    // Works only while kAlternates is sorted in ascending order.
    return std::binary_search(std::begin(tables::kAlternates), std::end(tables::kAlternates), code);
}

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
        // Steps over the second byte, which may itself lie in a lead range and would otherwise be
        // read as the start of a pair. Repeated codes are reported each time, in text order.
        ++i;
    }
    return found;
}

QByteArray encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    // A character outside the code page, a surrogate pair included, becomes
    // one "?", as the platform's conversion writes it.
    for (const uint c : text.toUcs4()) {
        const char16_t* from = std::begin(tables::kEncodeFrom);
        const char16_t* to = std::end(tables::kEncodeFrom);
        // lower_bound needs kEncodeFrom in ascending order. Characters above 0xFFFF skip the
        // search, as the table's entries are 16 bits wide.
        const char16_t* found = c <= 0xFFFF ? std::lower_bound(from, to, c) : to;
        if (found == to || *found != c) {
            out.append('?');
            continue;
        }
        const uint16_t code = tables::kEncodeTo[found - from];
        // Two-byte codes are written lead byte first: 0x82A0 becomes 0x82, 0xA0.
        if (code > 0xFF) {
            out.append(static_cast<char>(code >> 8));
        }
        out.append(static_cast<char>(code & 0xFF));
    }
    return out;
}

QString decode(const QByteArray& bytes) {
    // As the platform's conversion decodes, a byte at a time where it starts
    // no character.
    QString out(bytes.size(), Qt::Uninitialized);
    // Each turn of the loop uses at least one byte and writes one unit, so a buffer of
    // bytes.size() units is enough; truncate() then drops the unwritten rest.
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = kNoChar;
        if (isLeadByte(b)) {
            if (i + 1 < size) {
                c = decodePair(b, static_cast<unsigned char>(bytes[i + 1]));
                // A failed pair uses up the lead byte alone, and the next byte is decoded afresh:
                // 0x81 0x20 gives U+FFFD and then whatever 0x20 stands for.
                i += c != kNoChar ? 1 : 0;
            }
        } else {
            c = tables::kSingle[b];
        }
        to[n++] = c == kNoChar ? kReplacement : c;
    }
    out.truncate(n);
    return out;
}

} // namespace cp932

int32_t LenB_ASCII(const QString& text) {
    return static_cast<int32_t>(cp932::encode(text).size());
}

// start counts bytes from 1. In "AあB" (four bytes), start 2 and count 2 give "あ", but count 1 cuts
// it in half and gives U+FFFD. A count past the end is cut to what is there.
QString MidB_ASCII(const QString& text, int32_t start, int32_t count) {
    const QByteArray bytes = cp932::encode(text);
    if (start < 1 || start > bytes.size() || count <= 0) {
        return QString();
    }
    return cp932::decode(bytes.mid(start - 1, count));
}

QString GetOsInfo() {
    return QSysInfo::prettyProductName();
}
