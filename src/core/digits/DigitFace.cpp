#include "core/digits/DigitFace.h"

#include "core/platform/Twips.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <array>

namespace DigitFace {

namespace {

/// DegitSize 0 to 3: width per digit and height in twips (13 x 20, 17 x 26,
/// 19 x 29 and 11 x 15 pixels).
constexpr std::array<SizeClass, 4> kSizeClasses{{
    {195, 300},
    {255, 390},
    {285, 435},
    {165, 225},
}};

/// Segment masks of the digits 0 to 9.
constexpr std::array<uint8_t, 10> kDigitSegments{
    0b0111111, // 0: a b c d e f
    0b0000110, // 1: b c
    0b1011011, // 2: a b d e g
    0b1001111, // 3: a b c d g
    0b1100110, // 4: b c f g
    0b1101101, // 5: a c d f g
    0b1111101, // 6: a c d e f g
    0b0100111, // 7: a b c f
    0b1111111, // 8: all
    0b1101111, // 9: a b c d f g
};
constexpr uint8_t kMinusSegments = 1u << SegG;

/// Proportions of a face, as fractions of the glyph box.
struct Design {
    double marginX;   ///< left and right, of the width
    double marginTop; ///< of the height, plus one pixel (cells draw one pixel up)
    double marginBottom;
    double thickness; ///< segment thickness, of the width
    double minThickness;
    double gap;    ///< between neighbouring segments, pixels
    double slant;  ///< x shift per pixel of height above the middle
    bool bevelled; ///< pointed ends (A, B) or square ends (C)
};

constexpr double kBoldFactor = 1.2;

const Design& designOf(Face face) {
    static const Design a{0.12, 0.07, 0.07, 0.15, 2.0, 0.5, 0.0, true};
    static const Design b{0.17, 0.07, 0.07, 0.14, 2.0, 0.5, 0.1, true};
    static const Design c{0.13, 0.07, 0.07, 0.13, 2.0, 0.8, 0.0, false};
    switch (face) {
    case Face::B:
        return b;
    case Face::C:
        return c;
    default:
        return a;
    }
}

/// Where the segments of a glyph box lie.
struct Frame {
    double half;             // half thickness
    double left, right;      // centre lines of the vertical segments
    double top, mid, bottom; // centre lines of the horizontal segments
    double gap;
    double slant;
    double boxMid;
    bool bevelled;
};

Frame frameOf(const Style& style) {
    const SizeClass& size = sizeClass(style.degitSize);
    const double w = size.pxWide();
    const double h = size.pxHigh();
    const Design& d = designOf(style.face);
    double t = std::max(d.minThickness, d.thickness * w);
    if (style.bold) {
        t *= kBoldFactor;
    }
    Frame f{};
    f.half = t / 2;
    f.left = d.marginX * w + f.half;
    f.right = w - d.marginX * w - f.half;
    f.top = d.marginTop * h + 1 + f.half;
    f.bottom = h - d.marginBottom * h - f.half;
    f.mid = (f.top + f.bottom) / 2;
    f.gap = d.gap;
    f.slant = d.slant;
    f.boxMid = h / 2;
    f.bevelled = d.bevelled;
    return f;
}

QPolygonF horizontal(const Frame& f, double y) {
    const double x1 = f.left + f.gap;
    const double x2 = f.right - f.gap;
    const double h = f.half;
    if (!f.bevelled) {
        return QPolygonF(QRectF(x1, y - h, x2 - x1, 2 * h));
    }
    return QPolygonF(
        {{x1, y}, {x1 + h, y - h}, {x2 - h, y - h}, {x2, y}, {x2 - h, y + h}, {x1 + h, y + h}});
}

QPolygonF vertical(const Frame& f, double x, double y1, double y2) {
    y1 += f.gap;
    y2 -= f.gap;
    const double h = f.half;
    if (!f.bevelled) {
        return QPolygonF(QRectF(x - h, y1, 2 * h, y2 - y1));
    }
    return QPolygonF(
        {{x, y1}, {x + h, y1 + h}, {x + h, y2 - h}, {x, y2}, {x - h, y2 - h}, {x - h, y1 + h}});
}

QTransform slantOf(const Frame& f) {
    // Shear about the middle of the box, so the slanted glyph stays inside it.
    return QTransform(1, 0, -f.slant, 1, f.slant * f.boxMid, 0);
}

QPolygonF segmentPolygon(const Frame& f, Segment s) {
    QPolygonF poly;
    switch (s) {
    case SegA:
        poly = horizontal(f, f.top);
        break;
    case SegB:
        poly = vertical(f, f.right, f.top, f.mid);
        break;
    case SegC:
        poly = vertical(f, f.right, f.mid, f.bottom);
        break;
    case SegD:
        poly = horizontal(f, f.bottom);
        break;
    case SegE:
        poly = vertical(f, f.left, f.mid, f.bottom);
        break;
    case SegF:
        poly = vertical(f, f.left, f.top, f.mid);
        break;
    case SegG:
    default:
        poly = horizontal(f, f.mid);
        break;
    }
    return slantOf(f).map(poly);
}

QImage renderGlyph(const Style& style, uint8_t segments, const QColor& colour) {
    const SizeClass& size = sizeClass(style.degitSize);
    QImage img(size.pxWide(), size.pxHigh(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (segments == 0) {
        return img;
    }
    const Frame f = frameOf(style);
    QPainterPath path;
    // Square bars overlap at the corners; the overlap is lit, not a hole.
    path.setFillRule(Qt::WindingFill);
    for (int s = 0; s < kSegmentCount; ++s) {
        if (segments & (1u << s)) {
            path.addPolygon(segmentPolygon(f, static_cast<Segment>(s)));
            path.closeSubpath();
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    return img;
}

/// Rendered glyphs by face, size, weight, segments and colour. A panel uses
/// a handful of colours, so the cache stays small; it is emptied should
/// colour changes ever fill it.
QImage cachedGlyph(const Style& style, uint8_t segments, const QColor& colour) {
    static QHash<quint64, QImage> cache;
    constexpr qsizetype kMaxCached = 512;
    const quint64 key = (static_cast<quint64>(colour.rgb()) << 24) |
                        (static_cast<quint64>(static_cast<int>(style.face) & 0xF) << 20) |
                        (static_cast<quint64>(style.degitSize & 0xFF) << 12) |
                        (static_cast<quint64>(style.bold ? 1 : 0) << 8) | segments;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return *it;
    }
    if (cache.size() >= kMaxCached) {
        cache.clear();
    }
    return *cache.insert(key, renderGlyph(style, segments, colour));
}

} // namespace

Face faceOfStyle(int degitStyle) {
    switch (degitStyle) {
    case 1:
        return Face::B;
    case 2:
        return Face::C;
    default:
        return Face::A;
    }
}

QString faceName(Face face) {
    switch (face) {
    case Face::B:
        return QStringLiteral("H_DegitB");
    case Face::C:
        return QStringLiteral("H_DegitC");
    default:
        return QStringLiteral("H_DegitA");
    }
}

int SizeClass::pxWide() const {
    return platform::layoutPixels(twipsWide);
}

int SizeClass::pxHigh() const {
    return platform::layoutPixels(twipsHigh);
}

const SizeClass& sizeClass(int degitSize) {
    if (degitSize < 0 || degitSize >= static_cast<int>(kSizeClasses.size())) {
        return kSizeClasses[0];
    }
    return kSizeClasses[static_cast<size_t>(degitSize)];
}

uint8_t segmentsOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return kDigitSegments[u - u'0'];
    }
    if (u >= u'０' && u <= u'９') {
        return kDigitSegments[u - u'０'];
    }
    if (u == u'-' || u == u'－' || u == u'−') {
        return kMinusSegments;
    }
    return 0;
}

QString drawnCharacters() {
    return QStringLiteral("0123456789- ");
}

int textWidth(const QString& text, const Style& style) {
    return static_cast<int>(text.size()) * (sizeClass(style.degitSize).pxWide() + style.charExtra);
}

void drawText(QPainter& painter, int x, int y, const QString& text, const Style& style,
              const QColor& colour) {
    const int step = sizeClass(style.degitSize).pxWide() + style.charExtra;
    for (QChar c : text) {
        const uint8_t segments = segmentsOf(c);
        if (segments != 0) {
            painter.drawImage(x, y, cachedGlyph(style, segments, colour));
        }
        x += step;
    }
}

QPointF segmentCentre(const Style& style, Segment segment) {
    const Frame f = frameOf(style);
    const QPolygonF poly = segmentPolygon(f, segment);
    return poly.boundingRect().center();
}

QImage glyph(const Style& style, uint8_t segments, const QColor& colour) {
    return renderGlyph(style, segments, colour);
}

} // namespace DigitFace
