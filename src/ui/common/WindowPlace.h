#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

/// Where top-level windows go on the screens of this machine. A window's
/// place is the top-left of its frame, as the settings file keeps it; it is
/// asked of the window system as a frame position, which every window manager
/// keeps as asked, framed yet or not.
namespace platform {

/// The top-left of frame once fitted onto the screens' available areas: as it
/// is when at least half of it lies on one screen; otherwise moved onto the
/// screen it is nearest to, as far inside as its size allows. No screens:
/// unchanged.
QPoint fitOnScreens(const QRect& frame, const QList<QRect>& areas);

/// The available areas of the screens, the task bars left out.
QList<QRect> screenAreas();

/// Puts a top-level window's frame at frameTopLeft, fitted onto the screens
/// as fitOnScreens does; returns where the frame went.
QPoint placeFrame(QWidget& window, QPoint frameTopLeft);

} // namespace platform
