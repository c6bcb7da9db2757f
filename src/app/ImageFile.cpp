#include "app/ImageFile.h"

#include "core/platform/FileSet.h"
#include "ui/display/DisplayWindow.h"

#include <QByteArray>
#include <QPainter>
#include <csetjmp>
#include <new>
#include <png.h>
#include <vector>

namespace {

/// zlib's fastest level: the unit's flat colours pack almost as tightly as
/// at the slowest, and a capture or a whole route's pictures are written in
/// a fraction of the time.
constexpr int kZlibLevel = 1;

void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    // No exception may cross libpng's C frames: a failed append is its
    // error, raised once the handler is left (its jump skips our frames).
    bool appended = true;
    try {
        static_cast<QByteArray*>(png_get_io_ptr(png))
            ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) {
        png_error(png, "out of memory");
    }
}

void flushNothing(png_structp) {}

/// libpng reports a fault by jumping back to where the write began.
[[noreturn]] void failWrite(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void warnNothing(png_structp, png_const_charp) {}

/// The picture in one of the three 32-bit formats that rowToPng reads. A
/// grab and a capture are in one already: the rest is converted whole.
QImage in32Bits(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    }
}

/// One row as libpng takes it: 8-bit RGB, or RGBA with straight alpha for a
/// picture with transparency. Row by row rather than the whole image
/// converted at once, which Qt spreads over threads started for it.
void rowToPng(const QImage& image, int y, bool alpha, std::vector<png_byte>& row) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    png_byte* out = row.data();
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = premultiplied ? qUnpremultiply(pixels[x]) : pixels[x];
        *out++ = static_cast<png_byte>(qRed(pixel));
        *out++ = static_cast<png_byte>(qGreen(pixel));
        *out++ = static_cast<png_byte>(qBlue(pixel));
        if (alpha) {
            *out++ = static_cast<png_byte>(qAlpha(pixel));
        }
    }
}

/// Libpng with one filter, "up", instead of Qt's writer, which tries all
/// five on every row and looks for an image format plug-in first: at a
/// scale above 1 each row of the display repeats the one above, which "up"
/// turns into zeros, and the capture is written in less than half the time
/// at the same size.
bool encodePng(const QImage& image, QByteArray& out) {
    const QImage source = in32Bits(image);
    if (source.isNull()) {
        return false;
    }
    const bool alpha = source.hasAlphaChannel();
    std::vector<png_byte> row(static_cast<size_t>(source.width()) * (alpha ? 4 : 3));
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWrite, warnNothing);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // What lives across the jump back (source, row, out) was made before
    // it, and nothing below makes more: the jump leaks nothing.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(source.width()),
                 static_cast<png_uint_32>(source.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, kZlibLevel);
    png_write_info(png, info);
    for (int y = 0; y < source.height(); ++y) {
        rowToPng(source, y, alpha, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const QImage& image, const QString& path) {
    QByteArray png;
    if (!encodePng(image, png)) {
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
