#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <cstdint>

class QPainter;

/// The seven-segment faces "H_DegitA", "H_DegitB" and "H_DegitC" of the digit
/// cells, drawn by this code rather than taken from a font file: every
/// character has the advance of its size class, so Keta characters fill the
/// cell exactly, the space is blank, and "8" lights every segment, which is
/// what the cell's lit-over-unlit drawing needs. Font files with seven-segment
/// digits give their space a narrower advance than their digits, which would
/// break the shift rule.
namespace DigitFace {

/// The three faces. A: bevelled segments, upright. B: bevelled segments,
/// slanted like the italic panels of some units. C: square-ended bars with
/// wider gaps, as on older units.
enum class Face : int { A = 0, B = 1, C = 2 };

/// DegitStyle 1 selects B, 2 selects C, any other value A.
Face faceOfStyle(int degitStyle);

/// The face's name as the system calls it ("H_DegitA", ...).
QString faceName(Face face);

/// One size class of DegitSize: the cell is Keta digit widths wide.
struct SizeClass {
    int twipsWide; ///< width of one digit position
    int twipsHigh; ///< height of the cell
    int pxWide() const;
    int pxHigh() const;
};

/// The size class of a DegitSize; a value not listed is class 0.
const SizeClass& sizeClass(int degitSize);

/// Segments of a digit, one bit each.
enum Segment : int { SegA = 0, SegB, SegC, SegD, SegE, SegF, SegG, kSegmentCount };

/// The segments character c lights; 0 (blank) for the space and for any
/// character the face has no glyph for. Full-width digits light as digits.
uint8_t segmentsOf(QChar c);

/// Every character with a glyph of its own, and the space.
QString drawnCharacters();

/// How a cell draws: the face, its size class, the bold variant and the extra
/// pixels after each character.
struct Style {
    Face face = Face::A;
    int degitSize = 0;
    bool bold = true;
    int charExtra = 0;
};

/// Pixel width of text as drawn: the same advance (plus charExtra) for every
/// character.
int textWidth(const QString& text, const Style& style);

/// Draws text with its glyph boxes' top-left at (x, y), only the glyph pixels
/// in colour: what lies beneath a segment that is not lit stays visible.
void drawText(QPainter& painter, int x, int y, const QString& text, const Style& style,
              const QColor& colour);

/// Centre of a segment inside the glyph box (pixels), where a lit segment is
/// fully covered. For checks of rendered cells.
QPointF segmentCentre(const Style& style, Segment segment);

/// One glyph of the given segments, transparent where nothing is lit.
QImage glyph(const Style& style, uint8_t segments, const QColor& colour);

} // namespace DigitFace
