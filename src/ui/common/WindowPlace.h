#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>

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

/// What the settings file keeps of a top-level window's place: the place the
/// file gave, in twips, while the window stays where that place was fitted
/// onto the screens; where the window is once the user has moved it. A fit
/// made before the window manager framed the window could only guess the
/// frame, so it is made again once the frame is known; a window that the
/// manager itself moved onto the screen, as the fit would, still counts as
/// unmoved.
class SavedPlace final : public QObject {
public:
    /// The saved place of window, made with it (as its child) on first use.
    static SavedPlace& of(QWidget& window);

    /// Puts the window's frame where saved (twips) says, fitted onto the
    /// screens, and keeps saved.
    void restore(QPoint saved);
    /// Keeps saved (twips) for a window that has no place of its own while
    /// it shows (full screen); returns where it goes when it has one again:
    /// the saved place in pixels, to be placed then.
    QPoint restoreLater(QPoint saved);

    /// The place to save, in twips, of the window with its frame at framePos.
    QPoint toSave(QPoint framePos) const;

    /// Whether window has a saved place restored (and so a place of its
    /// own, which no first-start placement may take over).
    static bool keeps(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SavedPlace(QWidget& window);
    /// Whether a frame at framePos is still where the saved place put it.
    bool holds(QPoint framePos) const;
    QPoint savedPixels() const;

    QWidget& m_window;
    std::optional<QPoint> m_saved; ///< twips
    QPoint m_at;                   ///< where the last fit put the frame
    QMargins m_frame;              ///< the frame that fit counted with
};

} // namespace platform
