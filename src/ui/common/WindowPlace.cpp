#include "ui/common/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

qint64 area(const QRect& r) {
    return r.isEmpty() ? 0 : static_cast<qint64>(r.width()) * r.height();
}

/// Squared distance between two rectangles, 0 when they touch or overlap.
qint64 distance2(const QRect& a, const QRect& b) {
    const qint64 dx = std::max<qint64>(
        {0, static_cast<qint64>(b.left()) - a.right(), static_cast<qint64>(a.left()) - b.right()});
    const qint64 dy = std::max<qint64>(
        {0, static_cast<qint64>(b.top()) - a.bottom(), static_cast<qint64>(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

/// The start of a span of length size inside [low, low + room): as near to
/// at as it fits, the low end first when it does not fit at all.
int clampSpan(int at, int size, int low, int room) {
    return std::max(low, std::min(at, low + room - size));
}

} // namespace

QPoint fitOnScreens(const QRect& frame, const QList<QRect>& areas) {
    if (areas.isEmpty() || frame.isEmpty()) {
        return frame.topLeft();
    }
    for (const QRect& a : areas) {
        if (2 * area(frame.intersected(a)) >= area(frame)) {
            return frame.topLeft();
        }
    }
    const QRect* nearest = &areas.front();
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& a : areas) {
        // Most overlap first, then the smallest gap.
        const qint64 score =
            area(frame.intersected(a)) > 0 ? -area(frame.intersected(a)) : distance2(frame, a);
        if (score < best) {
            best = score;
            nearest = &a;
        }
    }
    return QPoint(clampSpan(frame.left(), frame.width(), nearest->left(), nearest->width()),
                  clampSpan(frame.top(), frame.height(), nearest->top(), nearest->height()));
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

QPoint placeFrame(QWidget& window, QPoint frameTopLeft) {
    const QPoint at =
        fitOnScreens(QRect(frameTopLeft, window.frameGeometry().size()), screenAreas());
    // Asked as a frame position also before the window manager has framed
    // the window: a plain move then places the client area there instead,
    // and a saved place would creep by the title bar at every start.
    window.move(at);
    if (QWindow* handle = window.windowHandle()) {
        handle->setFramePosition(at);
    }
    return at;
}

} // namespace platform
