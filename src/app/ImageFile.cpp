#include "app/ImageFile.h"

#include "core/platform/FileSet.h"
#include "ui/display/DisplayWindow.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

/// zlib's fastest level (Qt's PNG quality 80 to 89): the unit's flat colours
/// pack almost as tightly, and a capture or a whole route's pictures are
/// written in half the time. The pixels are the same at every level.
constexpr int kPngQuality = 85;

bool writePng(const QImage& image, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", kPngQuality)) {
        return false;
    }
    platform::FileSet file;
    file.add(path, png);
    return file.commit().ok();
}

QImage captureUnit(DisplayWindow& display, Outside outside) {
    const QRect unit = display.unitRect();
    QImage image = display.grab(unit).toImage();
    if (outside == Outside::AsShown) {
        return image;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    // In the window's pixels, which the painter maps onto the grab's.
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& r : display.outsideShapeShown().translated(-unit.topLeft())) {
        p.fillRect(r, Qt::transparent);
    }
    return image;
}
