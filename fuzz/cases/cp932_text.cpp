// The code page 932 helpers and the strip's cutting on arbitrary text.
#include "FuzzCase.h"
#include "core/strip/StripLayout.h"
#include "core/text/Cp932.h"

namespace {

void checkText(const QString& text, int32_t start, int32_t count) {
    const QByteArray encoded = cp932::encode(text);
    FUZZ_CHECK(LenB_ASCII(text) == encoded.size());
    const QString middle = MidB_ASCII(text, start, count);
    FUZZ_CHECK(LenB_ASCII(middle) <= std::max(count, 0));
    // start is a 1-based byte position in the encoded text, so one before the first byte or past
    // the last must give nothing, as must a count of zero or less.
    if (start < 1 || start > encoded.size() || count <= 0) {
        FUZZ_CHECK(middle.isEmpty());
    }
    const QStringList pieces = strip::cutPieces(text);
    for (const QString& piece : pieces) {
        FUZZ_CHECK(!piece.isEmpty() && LenB_ASCII(piece) <= 2);
        // The results of these two calls are dropped; they run only to show that no piece upsets
        // them.
        strip::shiftJisCode(piece);
        strip::substitute(piece);
    }
    // Compared with the decoded bytes, not with text, because characters that code page 932 lacks
    // do not survive encoding.
    FUZZ_CHECK(pieces.join(QString()) == cp932::decode(encoded));
}

} // namespace

FUZZ_CASE(cp932_text) {
    if (size < 2) {
        return;
    }
    // Read as signed, so 0xFF becomes -1 and both values also cover zero and negative arguments.
    const int32_t start = static_cast<int8_t>(data[0]);
    const int32_t count = static_cast<int8_t>(data[1]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2),
                           static_cast<qsizetype>(size - 2));

    const QString decoded = cp932::decode(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());
    for (uint16_t code : cp932::alternateCodes(bytes)) {
        FUZZ_CHECK(cp932::isLeadByte(static_cast<unsigned char>(code >> 8)));
    }
    // Text without replacement characters and alternate codes comes back as
    // the bytes it was.
    if (!decoded.contains(QChar(0xFFFD)) && cp932::alternateCodes(bytes).empty()) {
        FUZZ_CHECK(cp932::encode(decoded) == bytes);
    }
    checkText(decoded, start, count);
    checkText(QString::fromUtf8(bytes), start, count);
    // The raw bytes taken as UTF-16 units can hold unpaired surrogates; an odd last byte is left
    // out.
    checkText(QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2), start,
              count);
}
