#include "app/ImageFile.h"

#include "core/platform/FileSet.h"

#include <QBuffer>
#include <QByteArray>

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
