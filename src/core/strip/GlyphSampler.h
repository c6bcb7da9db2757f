#pragma once

#include "core/strip/StripLayout.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <array>

namespace strip {

constexpr int kGlyphBoxPx = 18;         ///< the glyph box is 18 × 18 pixels, one pixel a dot
constexpr int kSampleLimit = 18;        ///< samples run 0..18; the 19th lies outside the box
constexpr double kGlyphPoints = 14.0;   ///< name characters and "次"
constexpr double kSmallHaPoints = 12.0; ///< the smaller "は" of prefix mode 1
constexpr int kSmallHaRow = 4;          ///< ...drawn 4 pixels lower
constexpr double kDesignDpi = 96.0;     ///< the unit's screen: points become pixels at 96 dpi
constexpr double kPointsPerInch = 72.0;

/// Pixel height of a font of `points` points on the unit's 96 dpi screen.
int pointsToPixels(double points);

/// The small scratch box in which one character at a time is drawn in black on
/// white and sampled. It keeps its font settings from one drawing to the next,
/// as a picture box does.
class GlyphBox {
public:
    GlyphBox();

    /// White again; the drawing position returns to row 0.
    void clear();
    /// Draws text in black with its top-left corner at (0, row), without smoothing.
    void draw(const QString& text);

    void setFace(Face f) { m_face = f; }
    Face face() const { return m_face; }
    void setPoints(double points) { m_points = points; }
    double points() const { return m_points; }
    void setBold(bool bold) { m_bold = bold; }
    bool bold() const { return m_bold; }
    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }

    /// True when the pixel at column c, row r is exactly black; c or r of 18
    /// (or anything else outside the box) is never set.
    bool isSet(int c, int r) const;
    const QImage& image() const { return m_image; }

    /// The font the box draws with now (family of the face, pixel size, weight).
    QFont font() const;

private:
    QImage m_image;
    Face m_face = Face::Gothic;
    double m_points = kGlyphPoints;
    bool m_bold = false;
    int m_row = 0;
};

/// Draws the glyph box's samples as LED dots onto surface: a 2 × 2 square in
/// colour at (x + 3c, y + 3r) for every set sample (c, r). Parts off the
/// surface are cut off.
void stampDots(const GlyphBox& box, QImage& surface, int x, int y, QRgb colour);

constexpr int kDotPitchPx = 3; ///< a dot and one background pixel
constexpr int kDotSizePx = 2;

} // namespace strip
