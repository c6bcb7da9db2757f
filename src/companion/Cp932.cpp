#include "companion/Cp932.h"

#include <QList>
#include <QSysInfo>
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
        return out;
    }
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
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: an unconvertible or cut-off character.
        out.append(replacement);
        const size_t skip = std::min(invalidWidth, srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<qsizetype>(dst - buffer));
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray encode(const QString& text) {
    // UTF-32 input lets an unconvertible character be skipped whole, four
    // bytes, surrogate pairs included.
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray in(reinterpret_cast<const char*>(ucs4.constData()),
                        static_cast<qsizetype>(ucs4.size() * sizeof(uint)));
    return convert("CP932", Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-32LE" : "UTF-32BE", in,
                   QByteArrayLiteral("?"), 4);
}

QString decode(const QByteArray& bytes) {
    const QByteArray utf8 = convert("UTF-8", "CP932", bytes, QByteArrayLiteral("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(utf8);
}

} // namespace cp932

int32_t LenB_ASCII(const QString& text) {
    return static_cast<int32_t>(cp932::encode(text).size());
}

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
