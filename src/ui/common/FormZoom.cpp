/*
 * Chooses a whole zoom factor for a screen and lays out forms and fonts at it. forScreen works out
 * the factor; setCurrent stores it, changes the application's font and emits changed, at which the
 * forms given to follow run applyToForm again. applyToForm sizes the form and its font, then
 * zoomControl goes down through the named controls. Original sizes and fonts are kept as
 * properties on the widgets, and each layout multiplies those, so going from 2 to 3 gives three
 * times the original, not six.
 */
#include "ui/common/FormZoom.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace zoom {

namespace {

constexpr double kMillimetresPerInch = 25.4;
/// Densities no screen has: a screen giving one reports no true size.
constexpr double kLeastTrueDpi = 50.0;
constexpr double kMostTrueDpi = 600.0;
/// The shorter side of the screens the layouts are at home on.
constexpr int kHomeScreenSidePx = 1080;

// What a widget had when its form was first zoomed, kept on the widget.
constexpr char kZoomProperty[] = "zoom";
constexpr char kBaseGeometry[] = "zoomBaseGeometry";
constexpr char kBaseFont[] = "zoomBaseFont";
constexpr char kBaseLine[] = "zoomBaseLine";
constexpr char kBaseMidLine[] = "zoomBaseMidLine";
constexpr char kBaseSize[] = "zoomBaseSize";
constexpr char kBaseMinimum[] = "zoomBaseMinimum";
constexpr char kBaseMaximum[] = "zoomBaseMaximum";
constexpr char kOwnSize[] = "zoomOwnSize";

int s_current = kMinZoom;

std::optional<QFont>& storedApplicationFont() {
    static std::optional<QFont> font;
    return font;
}

/// The value kept under name, kept first as value() gives it.
template <class T, class Get> T base(QObject& object, const char* name, Get value) {
    // An invalid variant means nothing is kept yet. The first call fixes the value; later ones do
    // not ask value(), since the widget may be zoomed by then: a line of 1 pixel drawn at zoom 3
    // would be taken for 3.
    const QVariant kept = object.property(name);
    if (kept.isValid()) {
        return kept.value<T>();
    }
    const T first = value();
    object.setProperty(name, QVariant::fromValue(first));
    return first;
}

// A control in its parent's layout gets its place from that layout, which would undo a geometry
// set by hand.
bool inLayout(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    return parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(&w) >= 0;
}

/// A control of the form's table: named by it, and not one of Qt's own
/// parts or windows.
bool isTableControl(const QWidget& w) {
    const QString name = w.objectName();
    return !w.isWindow() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

void zoomControl(QWidget& w, int zoom) {
    if (!inLayout(w)) {
        const QRect at = base<QRect>(w, kBaseGeometry, [&w] { return w.geometry(); });
        if (w.property(kOwnSize).toBool()) {
            w.move(at.topLeft() * zoom);
        } else {
            w.setGeometry(scaled(at, zoom));
        }
    }
    // A control without a font of its own inherits the form's, already zoomed; setting one here
    // would cut it off from that.
    if (w.testAttribute(Qt::WA_SetFont)) {
        w.setFont(scaled(base<QFont>(w, kBaseFont, [&w] { return w.font(); }), zoom));
    }
    if (auto* frame = qobject_cast<QFrame*>(&w)) {
        frame->setLineWidth(zoom * base<int>(w, kBaseLine, [frame] { return frame->lineWidth(); }));
        frame->setMidLineWidth(
            zoom * base<int>(w, kBaseMidLine, [frame] { return frame->midLineWidth(); }));
    }
    // Geometry is relative to the parent, so children are scaled by the same factor as their
    // container. The walk stops at an unnamed widget, and named ones below it are not reached.
    for (QObject* child : w.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && isTableControl(*control)) {
            zoomControl(*control, zoom);
        }
    }
}

} // namespace

int forScreen(QSize pixels, QSizeF millimetres) {
    if (pixels.isEmpty()) {
        return kMinZoom;
    }
    int zoom = 0;
    if (millimetres.width() > 0 && millimetres.height() > 0) {
        const double dpiAcross = pixels.width() * kMillimetresPerInch / millimetres.width();
        const double dpiDown = pixels.height() * kMillimetresPerInch / millimetres.height();
        // The lower density decides, but both must be believable. 3840 x 2160 pixels on 600 x 340
        // mm give about 163 and 161 dpi; 161 / 96 is 1.68, so the zoom is 2.
        const double dpi = std::min(dpiAcross, dpiDown);
        if (dpi >= kLeastTrueDpi && std::max(dpiAcross, dpiDown) <= kMostTrueDpi) {
            zoom = static_cast<int>(std::lround(dpi / kLayoutDpi));
        }
    }
    // The least density accepted, 50 dpi, gives 0.52 and rounds to 1, so 0 here means that no
    // density was usable. By size, 3840 x 2160 then gives 2, while 1366 x 768 gives 0 and is
    // lifted to 1 by the clamp.
    if (zoom == 0) {
        zoom = std::min(pixels.width(), pixels.height()) / kHomeScreenSidePx;
    }
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

int forScreen(const QScreen* screen) {
    return screen != nullptr ? forScreen(screen->size(), screen->physicalSize()) : kMinZoom;
}

int current() {
    return s_current;
}

QFont baseApplicationFont() {
    std::optional<QFont>& font = storedApplicationFont();
    if (!font) {
        font = QApplication::font();
    }
    return *font;
}

void setCurrent(int zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == s_current) {
        return;
    }
    // Taken before setFont below: the first call stores the application's font as the one at zoom
    // 1, and a later reading would store the zoomed font.
    const QFont font = baseApplicationFont();
    // Stored before the signal, so that a form laid out by it finds the new factor in current().
    s_current = zoom;
    QApplication::setFont(scaled(font, zoom));
    emit notifier().changed(zoom);
}

Notifier& notifier() {
    static Notifier* n = new Notifier; // lives as long as the program
    return *n;
}

QFont scaled(const QFont& font, int zoom) {
    QFont f = font;
    // A font given in points has pixelSize() -1 and one given in pixels has pointSizeF() -1, so
    // the size is scaled in the unit it was set in.
    if (font.pixelSize() > 0) {
        f.setPixelSize(font.pixelSize() * zoom);
    } else if (font.pointSizeF() > 0) {
        f.setPointSizeF(font.pointSizeF() * zoom);
    }
    return f;
}

void applyToForm(QWidget& form, int zoom) {
    if (zoom == of(&form) && !form.property(kZoomProperty).isValid()) {
        return; // never zoomed, and asked for the size it has
    }
    form.setProperty(kZoomProperty, zoom);
    const QSize least = base<QSize>(form, kBaseMinimum, [&form] { return form.minimumSize(); });
    const QSize most = base<QSize>(form, kBaseMaximum, [&form] { return form.maximumSize(); });
    const QSize size = base<QSize>(form, kBaseSize, [&form] { return form.size(); });
    // Equal limits mean a fixed form. Its limits must move with it, as a plain resize would be
    // held at the old size.
    if (least == most) {
        form.setFixedSize(scaled(least, zoom));
    } else {
        form.resize(scaled(size, zoom));
    }
    // A form without its own font may already inherit the zoomed application font. At zoom 2 a 9
    // point font would read as 18 and become 36, so the font at zoom 1 is taken instead.
    const QFont font = base<QFont>(form, kBaseFont, [&form] {
        return form.testAttribute(Qt::WA_SetFont) ? form.font() : baseApplicationFont();
    });
    form.setFont(scaled(font, zoom));
    for (QObject* child : form.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && isTableControl(*control)) {
            zoomControl(*control, zoom);
        }
    }
}

int of(const QWidget* widget) {
    if (widget == nullptr) {
        return kMinZoom;
    }
    // The factor is kept on the form, so a control inside it answers with its window's zoom.
    const QVariant zoom = widget->window()->property(kZoomProperty);
    return zoom.isValid() ? zoom.toInt() : kMinZoom;
}

void keepOwnSize(QWidget& control) {
    // Read at each layout, so the mark has to be set before follow() to spare the control the
    // first resizing.
    control.setProperty(kOwnSize, true);
}

void follow(QWidget& form) {
    applyToForm(form, current());
    // The form is the connection's context: Qt drops the connection when the form is destroyed, so
    // the captured reference is not used after that. Controls have to exist before follow() is
    // called, or they wait for the next change.
    QObject::connect(&notifier(), &Notifier::changed, &form,
                     [&form](int zoom) { applyToForm(form, zoom); });
}

} // namespace zoom
