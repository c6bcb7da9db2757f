/*
 * Cuts a name into cells, works out where the cells go and chooses the face for each character.
 * layoutName joins the first two steps: the number of pieces from cutPieces goes into layoutFor.
 * The face rules compare numbers in the form shiftJisCode returns, where one-byte characters stay
 * below 0x100. Nothing is kept between calls.
 */
#include "core/strip/StripLayout.h"

#include "core/text/Cp932.h"

#include <QByteArray>
#include <array>

namespace strip {

namespace {

/// first and step for 0..7 pieces; 8 and more pieces run every cell.
struct Spread {
    int first;
    int step;
};
// Indexed by the number of pieces. Three pieces stand at 54, 189 and 324; the last ends at 378,
// leaving 54 pixels free on both sides of the window.
constexpr std::array<Spread, kStripWindowCells> kSpreadPlain = {{
    {0, 0},
    {188, 0},
    {81, 216},
    {54, 135},
    {27, 108},
    {27, 81},
    {0, 75},
    {0, 62},
}};
constexpr std::array<Spread, kStripWindowCells> kSpreadWithPrefix = {{
    {0, 0},
    {242, 0},
    {162, 162},
    {135, 108},
    {135, 71},
    {108, 67},
    {108, 54},
    {108, 54},
}};

/// Seven pieces after the prefix are nine cells: one cell past the window.
constexpr int kPrefixedSevenPieces = 7;

/// Lead bytes of CP932 two-byte characters.
bool isLeadByte(unsigned char b) {
    // Must agree with the bytes cp932::encode writes, or cutPieces would split a two-byte
    // character. The gap between the ranges includes the one-byte half-width katakana.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

/// Code limits of the font rules.
constexpr int kFirstKanjiCode = 0x889F;
constexpr int kFirstAlnumCode = 0x824F; // full-width 0
constexpr int kLastAlnumCode = 0x829A;  // full-width z
constexpr int kFirstTwoByteCode = 0x100;

} // namespace

Layout layoutFor(int pieces, bool withPrefix) {
    Layout l;
    // An empty name keeps the defaults even with the prefix: no cells, a surface as wide as the
    // window, no scrolling.
    if (pieces <= 0) {
        return l;
    }
    const int extra = withPrefix ? kPrefixCells : 0;
    // The prefix counts towards scrolling: six pieces after it make 8 cells and stand still, seven
    // make 9 and scroll.
    l.cells = pieces + extra;
    if (pieces >= kStripWindowCells) {
        l.first = withPrefix ? kPrefixWidthPx : 0;
        l.step = kStripCellPx;
        l.width = l.cells * kStripCellPx;
        return l;
    }
    // pieces is 1 to 7 here, so the index stays inside the eight entries.
    const Spread s = (withPrefix ? kSpreadWithPrefix : kSpreadPlain)[static_cast<size_t>(pieces)];
    l.first = s.first;
    l.step = s.step;
    // The seventh piece starts at 108 + 6 × 54 = 432, just past the default surface, so the
    // surface grows to 9 × 54 = 486.
    if (withPrefix && pieces == kPrefixedSevenPieces) {
        l.width = l.cells * kStripCellPx;
    }
    return l;
}

QStringList cutPieces(const QString& name) {
    const QByteArray bytes = cp932::encode(name);
    QStringList pieces;
    const qsizetype n = bytes.size();
    for (qsizetype p = 0; p < n;) {
        const auto b = static_cast<unsigned char>(bytes[p]);
        qsizetype len = 2;
        // A one-byte character shares its cell only if another follows: "ABC" gives "AB" and "C",
        // while "A" before "あ" stands alone.
        if (!isLeadByte(b) &&
            (p + 1 >= n || isLeadByte(static_cast<unsigned char>(bytes[p + 1])))) {
            len = 1;
        }
        // Keeps a lead byte at the very end from reaching past the data; the length is still at
        // least 1, so the loop moves on.
        len = std::min(len, n - p);
        pieces.append(cp932::decode(bytes.mid(p, len)));
        p += len;
    }
    return pieces;
}

NameLayout layoutName(const QString& name, bool withPrefix) {
    NameLayout laid;
    laid.pieces = cutPieces(name);
    laid.layout = layoutFor(static_cast<int>(laid.pieces.size()), withPrefix);
    return laid;
}

QString substitute(const QString& piece) {
    struct Row {
        char16_t from;
        char16_t to;
    };
    static constexpr Row kRows[] = {
        {u'丨', u'ー'},
        {u'｜', u'－'},
        {u'↓', u'→'},
        {u'↑', u'←'},
    };
    if (piece.size() == 1) {
        for (const Row& r : kRows) {
            if (piece.at(0) == QChar(r.from)) {
                return QString(QChar(r.to));
            }
        }
    }
    return piece;
}

// "あ" is stored as 0x82 0xA0 and gives 0x82A0; for "AB" only the first byte counts, giving 65.
int shiftJisCode(const QString& piece) {
    const QByteArray bytes = cp932::encode(piece);
    if (bytes.isEmpty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (isLeadByte(lead) && bytes.size() >= 2) {
        return lead * 256 + static_cast<unsigned char>(bytes[1]);
    }
    return lead;
}

// Half-width characters fall below both limits, so they are Gothic in modes 2 and 3 but Mincho in
// mode 4. "あ" (0x82A0) is Mincho in mode 2, Gothic in mode 3 and, lying past the alphanumeric
// range, Mincho in mode 4.
Face faceForName(int fontMode, int code) {
    const bool twoByte = code >= kFirstTwoByteCode;
    switch (fontMode) {
    case 1:
        return Face::Mincho;
    case 2:
        return twoByte && code < kFirstKanjiCode ? Face::Mincho : Face::Gothic;
    case 3:
        return code < kFirstKanjiCode ? Face::Gothic : Face::Mincho;
    case 4:
        return code >= kFirstAlnumCode && code <= kLastAlnumCode ? Face::Gothic : Face::Mincho;
    default:
        return Face::Gothic;
    }
}

std::optional<Face> faceForPrefix(int tsugiwaFontMode, PrefixChar which) {
    const bool ha = which == PrefixChar::Ha;
    switch (tsugiwaFontMode) {
    case 0:
        return Face::Gothic;
    case 1:
        return ha ? Face::Mincho : Face::Gothic;
    case 2:
        return Face::Mincho;
    case 3:
        return ha ? Face::Gothic : Face::Mincho;
    default:
        return std::nullopt;
    }
}

} // namespace strip
