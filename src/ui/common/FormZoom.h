#pragma once

#include <QFont>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QScreen;
class QWidget;

/// The whole factor the control panel and the dialogs are drawn at. On a
/// dense screen that the desktop does not scale, Qt draws every window at one
/// device pixel a pixel, and these windows, laid out in pixels of a 96 dpi
/// screen, come out tiny. The zoom multiplies their layout and their fonts;
/// the display window keeps its own scale, in unit pixels, and is never
/// zoomed.
namespace zoom {

inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 4;
/// The density the layouts were made for.
inline constexpr double kLayoutDpi = 96.0;

/// The zoom a screen asks for, from its size in device-independent pixels
/// (Qt's own scale already taken out) and its physical size: its density
/// over 96 dpi, to the nearest whole factor. A screen that reports no size,
/// or one that gives an impossible density (some report only their aspect
/// ratio), is judged by its size alone: one step for each full 1080 pixels
/// of its shorter side.
int forScreen(QSize pixels, QSizeF millimetres);
/// The same for a screen; 1 without one.
int forScreen(const QScreen* screen);

/// The zoom in use now; 1 until set.
int current();
/// Makes zoom (brought into kMinZoom..kMaxZoom) the one in use: the
/// application's font becomes its font at zoom 1 times zoom, and every form
/// that follows the zoom is laid out again. Nothing happens while zoom is in
/// use already.
void setCurrent(int zoom);
/// The application's font at zoom 1.
QFont baseApplicationFont();

/// Tells the windows that follow the zoom when it changes.
class Notifier final : public QObject {
    Q_OBJECT
signals:
    void changed(int zoom);
};
Notifier& notifier();

/// font zoom times as large, in pixels or points as it is given.
QFont scaled(const QFont& font, int zoom);
inline QRect scaled(const QRect& r, int zoom) {
    return QRect(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom);
}
inline QSize scaled(const QSize& s, int zoom) {
    return s * zoom;
}

/// Lays out a fixed form (controls placed by hand from a layout table, each
/// named) at zoom: the form's size, each named control's place and size, the
/// line of a framed control, and the fonts. What each had when the form was
/// first zoomed is its size at zoom 1; a control's own parts (the viewport
/// of a list, the buttons of a scroll bar) are left to it. A form or control
/// without a font of its own takes the application's at zoom 1, zoomed.
/// zoom 1 on a form never zoomed does nothing.
void applyToForm(QWidget& form, int zoom);
/// The zoom a form was last laid out at; 1 for a window never zoomed.
int of(const QWidget* widget);
/// Marks a control that sizes itself (its size comes from what it shows):
/// the zoom moves it and leaves its size.
void keepOwnSize(QWidget& control);
/// Lays out form at current() now and at each later change, as long as form
/// lives.
void follow(QWidget& form);

} // namespace zoom
