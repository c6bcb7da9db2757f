#include "ui/panel/InputGuards.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>

namespace {

/// Ample for what waits after a few seconds of holding still.
constexpr int kDrainMs = 100;

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

DroppedInput::DroppedInput() {
    QCoreApplication::instance()->installEventFilter(this);
}

void DroppedInput::dropWaiting() {
    // What waits is handed on only once the event loop is woken: the loop
    // sees no new event of the window system, and the held ones would wait
    // for the next. Then a click passes the window system's queue and Qt's
    // own, one pass of the loop each: run passes until one finds nothing to
    // do (at most kDrainMs, in case timers keep it busy).
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        loop->wakeUp();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, kDrainMs);
}

bool DroppedInput::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, a key never becomes a shortcut; its press is dropped
        // next.
        event->accept();
        return true;
    }
    return isInput(event->type());
}

HeldCloseRequests::HeldCloseRequests(std::vector<QWidget*> windows)
    : m_windows(std::move(windows)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool HeldCloseRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) {
        return false;
    }
    // The window system's request reaches the native window first; there it
    // is held before Qt can take it for the close already under way.
    for (const QWidget* w : m_windows) {
        if (watched == w->windowHandle()) {
            event->ignore();
            return true;
        }
    }
    return false;
}
