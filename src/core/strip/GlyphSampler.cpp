/*
 * Draws text into a small bitmap and copies its black pixels as square dots onto a larger image.
 * The box keeps face, size and weight between drawings, but clear() also resets the row, so a row
 * must be set after clearing and before drawing. draw() adds to what is already there, so clear()
 * has to come between characters.
 */
#include "core/strip/GlyphSampler.h"

#include "core/platform/Fonts.h"

#include <QPainter>
#include <cmath>

namespace strip {

int pointsToPixels(double points) {
    // Rounds to the nearest pixel: 14 points give 18.67, so 19 pixels, and 12 points give 16.
    return static_cast<int>(std::lround(points * kDesignDpi / kPointsPerInch));
}

GlyphBox::GlyphBox() : m_image(kGlyphBoxPx, kGlyphBoxPx, QImage::Format_RGB32) {
    clear();
}

void GlyphBox::clear() {
    m_image.fill(Qt::white);
    m_row = 0;
}

QFont GlyphBox::font() const {
    QFont f(fonts::face(m_face == Face::Mincho ? fonts::kMincho : fonts::kGothic));
    // A fixed pixel size keeps the glyphs independent of the screen's dpi.
    f.setPixelSize(pointsToPixels(m_points));
    f.setBold(m_bold);
    // Only exactly black pixels become dots, so smoothing would only thin
    // the strokes out.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void GlyphBox::draw(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(Qt::black);
    const QFont f = font();
    p.setFont(f);
    // The text cell's top, not its baseline, goes to the drawing position.
    p.drawText(QPoint(0, m_row + QFontMetrics(f).ascent()), text);
}

bool GlyphBox::isSet(int c, int r) const {
    if (c < 0 || r < 0 || c >= kGlyphBoxPx || r >= kGlyphBoxPx) {
        return false;
    }
    // pixel() returns an opaque alpha even for black (0xFF000000), so without the mask no pixel
    // would compare equal to 0.
    return (m_image.pixel(c, r) & RGB_MASK) == 0;
}

void stampDots(const GlyphBox& box, QImage& surface, int x, int y, QRgb colour) {
    const QRect bounds = surface.rect();
    for (int r = 0; r < kSampleLimit + 1; ++r) {
        for (int c = 0; c < kSampleLimit + 1; ++c) {
            if (!box.isSet(c, r)) {
                continue;
            }
            // Sample (2, 1) with x = 10 and y = 4 covers columns 16 to 17 and rows 7 to 8. A dot
            // wholly off the surface becomes an empty rectangle, whose bottom lies above its top,
            // so the loops below do not run.
            const QRect dot =
                QRect(x + kDotPitchPx * c, y + kDotPitchPx * r, kDotSizePx, kDotSizePx)
                    .intersected(bounds);
            for (int py = dot.top(); py <= dot.bottom(); ++py) {
                // Writing QRgb values straight into the line needs a surface with 32 bits a pixel;
                // the colour replaces the old pixel without blending.
                auto* line = reinterpret_cast<QRgb*>(surface.scanLine(py));
                for (int px = dot.left(); px <= dot.right(); ++px) {
                    line[px] = colour;
                }
            }
        }
    }
}

} // namespace strip
