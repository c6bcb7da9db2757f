#pragma once

#include "core/digits/DigitFace.h"
#include "core/platform/OleColor.h"
#include "ui/display/FareCell.h"

#include <QImage>
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>

/// Reads what a rendered digit cell shows, from its pixels: at each position
/// every segment centre is the lit colour, the unlit colour or something else.
namespace DegitPixels {

/// The usual seven-segment shapes, bits a..g (top, upper right, lower right,
/// bottom, lower left, upper left, middle), written down apart from the code
/// under test.
struct Shape {
    char c;
    uint8_t segments;
};
constexpr std::array<Shape, 12> kShapes{{
    {'0', 0b0111111},
    {'1', 0b0000110},
    {'2', 0b1011011},
    {'3', 0b1001111},
    {'4', 0b1100110},
    {'5', 0b1101101},
    {'6', 0b1111101},
    {'7', 0b0100111},
    {'8', 0b1111111},
    {'9', 0b1101111},
    {'-', 0b1000000},
    {' ', 0b0000000},
}};

inline DigitFace::Style styleOf(const FareCell& cell) {
    return {DigitFace::faceOfStyle(cell.DegitStyle()), cell.DegitSize(), true, 0};
}

/// Lit segments of position p (0 = left), or -1 when a segment centre shows
/// neither the lit nor the unlit colour.
inline int litSegments(const QImage& img, const FareCell& cell, int p) {
    const DigitFace::Style st = styleOf(cell);
    const int advance = DigitFace::sizeClass(cell.DegitSize()).pxWide();
    const QRgb lit = platform::toQColor(cell.DegitForeColor()).rgb();
    const QRgb unlit = platform::toQColor(cell.BaseForeColor()).rgb();
    int mask = 0;
    for (int s = 0; s < DigitFace::kSegmentCount; ++s) {
        const QPointF c = DigitFace::segmentCentre(st, static_cast<DigitFace::Segment>(s));
        // The cell draws its glyphs one pixel above its top edge.
        const int x = p * advance + static_cast<int>(std::floor(c.x()));
        const int y = static_cast<int>(std::floor(c.y())) - 1;
        const QRgb px = img.pixel(x, y) | 0xFF000000u;
        if (px == lit) {
            mask |= 1 << s;
        } else if (px != unlit) {
            return -1;
        }
    }
    return mask;
}

/// The text a cell shows, one character per position ('?' for a pattern
/// that is no known shape).
inline QString read(const FareCell& cell) {
    const QImage img = const_cast<FareCell&>(cell).grab().toImage();
    QString out;
    for (int p = 0; p < cell.Keta(); ++p) {
        const int mask = litSegments(img, cell, p);
        QChar c = QLatin1Char('?');
        for (const Shape& s : kShapes) {
            if (s.segments == mask) {
                c = QLatin1Char(s.c);
            }
        }
        out += c;
    }
    return out;
}

} // namespace DegitPixels
