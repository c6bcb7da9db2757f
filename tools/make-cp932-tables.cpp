// Writes the CP932 tables that src/core/text/Cp932.cpp decodes and encodes
// with, found with the C library's own converter: asked a character at a
// time at every start it took a couple of milliseconds, and the program
// needs no converter at all once the tables are compiled in.
//
// make-cp932-tables OUTPUT.h

#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kNone = 0xFFFF; // a noncharacter: no code decodes to it

bool isLeadByte(unsigned b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

void reset(iconv_t cd) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
}

/// The one character the bytes decode to, or kNone.
uint16_t decodeOne(iconv_t cd, const unsigned char* code, size_t length) {
    char in[2] = {static_cast<char>(code[0]), static_cast<char>(length > 1 ? code[1] : 0)};
    uint32_t unicode[2] = {};
    char* src = in;
    size_t srcLeft = length;
    char* dst = reinterpret_cast<char*>(unicode);
    size_t dstLeft = sizeof unicode;
    reset(cd);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
        sizeof unicode - dstLeft != sizeof(uint32_t) || unicode[0] > 0xFFFD) {
        return kNone;
    }
    return static_cast<uint16_t>(unicode[0]);
}

/// The bytes code point c encodes to; empty when CP932 holds no such character.
std::string encodeOne(iconv_t cd, uint32_t c) {
    unsigned char out[8] = {};
    char* src = reinterpret_cast<char*>(&c);
    size_t srcLeft = sizeof c;
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    reset(cd);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
        return {};
    }
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    return std::string(reinterpret_cast<char*>(out), sizeof out - dstLeft);
}

void writeList(FILE* f, const char* type, const char* name, const std::vector<unsigned>& values) {
    std::fprintf(f, "inline constexpr %s %s[%zu] = {", type, name, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        std::fprintf(f, "%s0x%X,", i % 12 == 0 ? "\n    " : " ", values[i]);
    }
    std::fprintf(f, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-cp932-tables OUTPUT.h\n");
        return 2;
    }
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "UTF-32LE is the host's order");
    iconv_t toUnicode = iconv_open("UTF-32LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-32LE");
    if (toUnicode == reinterpret_cast<iconv_t>(-1) ||
        fromUnicode == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make-cp932-tables: the C library has no CP932 converter\n");
        return 1;
    }

    std::vector<unsigned> single(0x100);
    for (unsigned b = 0; b < 0x100; ++b) {
        const unsigned char code = static_cast<unsigned char>(b);
        single[b] = isLeadByte(b) ? kNone : decodeOne(toUnicode, &code, 1);
    }
    // Two-byte codes: the lead bytes in order, each with its trail bytes 40..FC.
    std::vector<unsigned> pair;
    std::vector<unsigned> alternates;
    std::map<uint16_t, uint16_t> decoded;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(lead)) {
            continue;
        }
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const unsigned char code[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(trail)};
            const uint16_t c = decodeOne(toUnicode, code, 2);
            pair.push_back(c);
            if (c != kNone) {
                decoded[static_cast<uint16_t>((lead << 8) | trail)] = c;
            }
        }
    }

    // Every character the converter encodes, and what to: the vendor
    // extensions' twins and the converter's one-way mappings come out as it
    // writes them.
    std::vector<unsigned> encodeFrom;
    std::vector<unsigned> encodeTo;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string bytes = encodeOne(fromUnicode, c);
        if (bytes.empty()) {
            continue;
        }
        if (c > 0xFFFF || bytes.size() > 2) {
            std::fprintf(stderr, "make-cp932-tables: U+%X encodes beyond the tables' form\n", c);
            return 1;
        }
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        encodeFrom.push_back(c);
        encodeTo.push_back(bytes.size() == 1 ? b0
                                             : (b0 << 8) | static_cast<unsigned char>(bytes[1]));
    }
    // A two-byte code is an alternate when encoding its character again
    // writes another code.
    std::map<uint16_t, uint16_t> written;
    for (size_t i = 0; i < encodeFrom.size(); ++i) {
        written[static_cast<uint16_t>(encodeFrom[i])] = static_cast<uint16_t>(encodeTo[i]);
    }
    for (const auto& [code, c] : decoded) {
        const auto it = written.find(c);
        if (it == written.end() || it->second != code) {
            alternates.push_back(code);
        }
    }
    iconv_close(toUnicode);
    iconv_close(fromUnicode);

    FILE* f = std::fopen(argv[1], "w");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// Written by make-cp932-tables from the C library's CP932 converter.\n"
                    "#pragma once\n\n#include <cstdint>\n\nnamespace cp932::tables {\n\n");
    std::fprintf(f, "/// What each byte that starts no two-byte code decodes to; FFFF: nothing.\n");
    writeList(f, "char16_t", "kSingle", single);
    std::fprintf(f, "/// What each two-byte code decodes to, lead bytes 81..9F and E0..FC in\n"
                    "/// turn, each with its trail bytes 40..FC; FFFF: nothing.\n");
    writeList(f, "char16_t", "kPair", pair);
    std::fprintf(f, "/// The two-byte codes that encoding their character does not give back.\n");
    writeList(f, "uint16_t", "kAlternates", alternates);
    std::fprintf(f, "/// Every character CP932 holds, in order, and the code it is written as\n"
                    "/// (below 100: one byte).\n");
    writeList(f, "char16_t", "kEncodeFrom", encodeFrom);
    writeList(f, "uint16_t", "kEncodeTo", encodeTo);
    std::fprintf(f, "} // namespace cp932::tables\n");
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
