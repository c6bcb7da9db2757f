#include "app/ImageFile.h"

#include "core/platform/FileSet.h"
#include "ui/display/DisplayWindow.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

bool writePng(const QImage& image, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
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
