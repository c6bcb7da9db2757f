#include "core/text/Cp932.h"

#include <QList>
#include <QSysInfo>
#include <array>
#include <bitset>
#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace cp932 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

/// One converter of a direction for the whole process: opening one costs far
/// more than converting a name, and names are converted a piece at a time.
/// The lock keeps the converter's shift state to one conversion at a time.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    /// Runs iconv over the whole input. On a character the target cannot
    /// hold, writes replacement and skips invalidWidth input bytes.
    QByteArray convert(const QByteArray& in, const QByteArray& replacement, size_t invalidWidth) {
        QByteArray out;
        if (in.isEmpty() || !ok()) {
            return out;
        }
        std::lock_guard lock(m_mutex);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray input = in;
        char* src = input.data();
        size_t srcLeft = static_cast<size_t>(input.size());
        char buffer[256];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // Read before the append below, which may allocate and so set it.
            const int error = rc == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<qsizetype>(dst - buffer));
            if (rc != static_cast<size_t>(-1) || error == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: an unconvertible or cut-off character.
            out.append(replacement);
            const size_t skip = std::min(invalidWidth, srcLeft);
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        return out;
    }

private:
    iconv_t m_cd;
    std::mutex m_mutex;
};

constexpr const char* kUtf32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-32LE" : "UTF-32BE";

Converter& encoder() {
    static Converter c("CP932", kUtf32);
    return c;
}

constexpr char16_t kNoChar = 0xFFFF; // a noncharacter: no CP932 code decodes to it

/// What every code decodes to and which codes have a twin, found once with
/// the platform's conversion, which is slow character by character: the
/// announcement lists and fare files are decoded from these tables.
struct Tables {
    bool ok = false;
    std::array<char16_t, 0x100> single{};
    std::vector<char16_t> pair = std::vector<char16_t>(0x10000, kNoChar);
    std::bitset<0x10000> alternates;
};

/// The one character that code decodes to, or kNoChar.
char16_t decodeOne(iconv_t cd, const char* code, size_t length) {
    char in[2] = {code[0], length > 1 ? code[1] : '\0'};
    char32_t unicode[2] = {};
    char* src = in;
    size_t srcLeft = length;
    char* dst = reinterpret_cast<char*>(unicode);
    size_t dstLeft = sizeof unicode;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
        sizeof unicode - dstLeft != sizeof(char32_t) || unicode[0] > 0xFFFD) {
        return kNoChar;
    }
    return static_cast<char16_t>(unicode[0]);
}

/// Whether encoding c gives back exactly code.
bool encodesTo(iconv_t cd, char16_t c, unsigned lead, unsigned trail) {
    char32_t unicode = c;
    unsigned char back[4] = {};
    char* src = reinterpret_cast<char*>(&unicode);
    size_t srcLeft = sizeof unicode;
    char* dst = reinterpret_cast<char*>(back);
    size_t dstLeft = sizeof back;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
           sizeof back - dstLeft == 2 && back[0] == lead && back[1] == trail;
}

Tables buildTables() {
    Tables t;
    iconv_t toUnicode = iconv_open("UTF-32LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-32LE");
    if (toUnicode == reinterpret_cast<iconv_t>(-1) ||
        fromUnicode == reinterpret_cast<iconv_t>(-1)) {
        return t;
    }
    for (unsigned b = 0; b < 0x100; ++b) {
        const char code = static_cast<char>(b);
        t.single[b] =
            isLeadByte(static_cast<unsigned char>(b)) ? kNoChar : decodeOne(toUnicode, &code, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = decodeOne(toUnicode, code, 2);
            if (c == kNoChar) {
                continue; // no character, or not one character
            }
            t.pair[(lead << 8) | trail] = c;
            if (!encodesTo(fromUnicode, c, lead, trail)) {
                t.alternates.set((lead << 8) | trail);
            }
        }
    }
    iconv_close(toUnicode);
    iconv_close(fromUnicode);
    t.ok = true;
    return t;
}

const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

} // namespace

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isAlternateCode(uint16_t code) {
    return tables().alternates.test(code);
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
    return encoder().convert(in, QByteArrayLiteral("?"), 4);
}

QString decode(const QByteArray& bytes) {
    const Tables& t = tables();
    if (t.ok) {
        // As the platform's conversion decodes, a byte at a time where it
        // starts no character.
        QString out(bytes.size(), Qt::Uninitialized);
        char16_t* to = reinterpret_cast<char16_t*>(out.data());
        qsizetype n = 0;
        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            char16_t c = kNoChar;
            if (isLeadByte(b)) {
                if (i + 1 < size) {
                    c = t.pair[(b << 8) | static_cast<unsigned char>(bytes[i + 1])];
                    i += c != kNoChar ? 1 : 0;
                }
            } else {
                c = t.single[b];
            }
            to[n++] = c == kNoChar ? kReplacement : c;
        }
        out.truncate(n);
        return out;
    }
    // The tables could not be built: the platform's conversion as it goes.
    static Converter decoder("UTF-8", "CP932");
    return QString::fromUtf8(decoder.convert(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), 1));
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
