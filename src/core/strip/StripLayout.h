#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

/// How the stop-name strip lays a name out: the name's pieces, where each
/// piece's cell goes, which face draws it. Plain logic, no window.
namespace strip {

constexpr int kStripCellPx = 54;    ///< one character cell, 18 dots at a pitch of 3
constexpr int kStripWindowPx = 432; ///< the visible window of the strip
constexpr int kStripHeightPx = 56;  ///< height of the control and of the drawing surface
constexpr int kStripWindowCells = kStripWindowPx / kStripCellPx; ///< 8 cells fit the window
constexpr int kPrefixCells = 2;                                  ///< "次は" takes two cells
constexpr int kPrefixWidthPx = kPrefixCells * kStripCellPx;      ///< names start at 108 after it

/// The two Japanese faces a cell can be drawn in.
enum class Face { Gothic, Mincho };

/// Placement of a name's cells on the drawing surface.
struct Layout {
    int first = 0;              ///< x of the first piece
    int step = 0;               ///< distance from one piece to the next
    int width = kStripWindowPx; ///< width of the drawing surface
    int cells = 0;              ///< cells counted for the scroll decision
    bool scrolls() const { return cells > kStripWindowCells; }
    int x(int k) const { return first + step * (k - 1); } ///< x of piece k, counting from 1
};

/// Whether the display of row n puts "次は" (when the options have it) before
/// the stop name: on every row but the first of the data, which a run starts
/// on rather than reaching.
constexpr bool prefixBeforeName(int n) {
    return n >= 2;
}

/// Cell positions for a name of `pieces` pieces, with or without the "次は"
/// prefix. Short names are spread over the window, or over x 108 to 432 when
/// the prefix takes the first two cells.
Layout layoutFor(int pieces, bool withPrefix);

/// The name cut into the two-byte pieces of its CP932 form, each turned back
/// into text: one full-width character, or two half-width characters sharing a
/// cell. A cut that would split a two-byte character (a half-width character
/// right before a full-width one, or a last lone byte) gives the half-width
/// character a cell of its own, so that every cell shows whole characters.
QStringList cutPieces(const QString& name);

/// A name as the strip shows it: its pieces and where their cells go.
struct NameLayout {
    QStringList pieces;
    Layout layout;
};

/// The name cut into its pieces and laid out, after "次は" when withPrefix:
/// what the strip draws, and whether it scrolls (layout.scrolls()).
NameLayout layoutName(const QString& name, bool withPrefix);

/// The horizontal form of a piece written for vertical display ("丨" → "ー",
/// "｜" → "－", "↓" → "→", "↑" → "←"); any other piece unchanged. Only a whole
/// piece matches.
QString substitute(const QString& piece);

/// Shift-JIS code of the piece's first character: lead byte × 256 + trail byte
/// for a two-byte character, the byte itself for a one-byte one; 0 when empty.
int shiftJisCode(const QString& piece);

/// Face of a name character by FontMode (0..4; any other value: Gothic) and its
/// Shift-JIS code.
Face faceForName(int fontMode, int code);

/// Which character of the prefix is meant.
enum class PrefixChar { Tsugi, Ha };

/// Face of a prefix character by TsugiwaFontMode; no value for a mode outside
/// 0..3, where the glyph box keeps whatever face it had.
std::optional<Face> faceForPrefix(int tsugiwaFontMode, PrefixChar which);

} // namespace strip
