#include "ui/common/WindowPlace.h"

#include "core/platform/Twips.h"

#include <QEvent>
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

/// The window manager's frame around a top-level window; none until it has
/// framed it.
QMargins frameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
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

SavedPlace::SavedPlace(QWidget& window) : QObject(&window), m_window(window) {
    setObjectName(QStringLiteral("SavedPlace"));
    window.installEventFilter(this);
}

SavedPlace& SavedPlace::of(QWidget& window) {
    if (auto* kept = window.findChild<SavedPlace*>(QStringLiteral("SavedPlace"),
                                                   Qt::FindDirectChildrenOnly)) {
        return *kept;
    }
    return *new SavedPlace(window);
}

bool SavedPlace::keeps(const QWidget& window) {
    const auto* kept =
        window.findChild<SavedPlace*>(QStringLiteral("SavedPlace"), Qt::FindDirectChildrenOnly);
    return kept != nullptr && kept->m_saved.has_value();
}

QPoint SavedPlace::savedPixels() const {
    return m_saved ? QPoint(toPixels(m_saved->x()), toPixels(m_saved->y())) : QPoint();
}

void SavedPlace::restore(QPoint saved) {
    m_saved = saved;
    m_frame = frameOf(m_window);
    m_at = placeFrame(m_window, savedPixels());
}

QPoint SavedPlace::restoreLater(QPoint saved) {
    m_saved = saved;
    m_frame = frameOf(m_window);
    m_at = savedPixels();
    return m_at;
}

bool SavedPlace::holds(QPoint framePos) const {
    if (!m_saved) {
        return false;
    }
    if (framePos == m_at) {
        return true;
    }
    // Where a window manager that keeps windows on the screen puts it of its
    // own accord, with the frame the fit could not know yet.
    return !m_window.isFullScreen() &&
           framePos ==
               fitOnScreens(QRect(savedPixels(), m_window.frameGeometry().size()), screenAreas());
}

QPoint SavedPlace::toSave(QPoint framePos) const {
    if (holds(framePos)) {
        return *m_saved;
    }
    return QPoint(toTwips(framePos.x()), toTwips(framePos.y()));
}

bool SavedPlace::eventFilter(QObject* watched, QEvent* event) {
    if (m_saved && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !m_window.isFullScreen()) {
        // The window manager has framed the window (or framed it anew): an
        // unmoved window is fitted again with the frame it really has. The
        // manager may show it elsewhere first, on its way to the place asked.
        if (const QMargins frame = frameOf(m_window); frame != m_frame && holds(m_window.pos())) {
            m_frame = frame;
            m_at = placeFrame(m_window, savedPixels());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
