/*
 * Paints the icon once for each size in kSizes and gathers the pixmaps in one QIcon, which picks
 * among them when shown. Each pixmap gets a rounded plate with the digits scaled onto its middle.
 */
#include "ui/display/AppIcon.h"

#include "core/digits/DigitFace.h"

#include <QPainter>
#include <QPixmap>

namespace AppIcon {

namespace {

const QColor kFace(12, 12, 12);
const QColor kRim(200, 200, 196);
const QColor kLit(0xF8, 0xD2, 0x72); // the cells' lit colour
const QColor kUnlit(0x96, 0x96, 0x96);
const QString kModel = QStringLiteral("417");
constexpr int kSizes[] = {16, 32, 48, 64, 128};

QPixmap draw(int size) {
    // The digits are drawn once at their own size, then scaled to the icon.
    DigitFace::Style style;
    style.degitSize = 2;
    const int w = DigitFace::textWidth(kModel, style);
    const int h = DigitFace::sizeClass(style.degitSize).pxHigh();
    QImage digits(w, h, QImage::Format_ARGB32_Premultiplied);
    digits.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the finished image is drawn into the icon.
        QPainter p(&digits);
        // Every segment is drawn dim first and the lit number over it, so the segments that 417
        // leaves dark still show. The "888" must have as many digits as kModel.
        DigitFace::drawText(p, 0, 0, QStringLiteral("888"), style, kUnlit.darker(180));
        DigitFace::drawText(p, 0, 0, kModel, style, kLit);
    }
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // At size 32 the plate starts at y 5.76 and is 31 wide and 20.48 high, centred from top to
    // bottom.
    const QRectF face(0.5, size * 0.18, size - 1.0, size * 0.64);
    p.setPen(QPen(kRim, std::max(1.0, size / 32.0)));
    p.setBrush(kFace);
    p.drawRoundedRect(face, size / 10.0, size / 10.0);
    const QRectF inner = face.adjusted(size * 0.1, size * 0.1, -size * 0.1, -size * 0.1);
    const QSizeF fitted = QSizeF(w, h).scaled(inner.size(), Qt::KeepAspectRatio);
    const QRectF target(inner.center().x() - fitted.width() / 2,
                        inner.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    p.drawImage(target, digits);
    return icon;
}

} // namespace

QIcon make() {
    QIcon icon;
    for (int size : kSizes) {
        icon.addPixmap(draw(size));
    }
    return icon;
}

} // namespace AppIcon
