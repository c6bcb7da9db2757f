#pragma once

#include <QRect>
#include <QSize>
#include <algorithm>

/// The display unit on the screen at a whole-number scale. Every rule, every
/// layout table and every kept bitmap stays in the unit's own 1× pixels; only
/// painting multiplies, so a unit pixel becomes an s × s block of screen
/// pixels and a segment or an LED dot stays as sharp as on the unit.
namespace UnitScale {

constexpr int kMinScale = 1;
/// The scales the operator chooses from for the window.
constexpr int kMaxChosenScale = 3;

/// The unit pixels a screen rectangle touches at scale.
constexpr QRect toUnit(const QRect& screen, int scale) {
    return QRect(QPoint(screen.left() / scale, screen.top() / scale),
                 QPoint(screen.right() / scale, screen.bottom() / scale));
}

/// A unit rectangle on the screen at scale.
constexpr QRect toScreen(const QRect& unit, int scale) {
    return QRect(unit.x() * scale, unit.y() * scale, unit.width() * scale, unit.height() * scale);
}

/// Whether unit at scale fits into area whole.
constexpr bool fits(QSize unit, int scale, QSize area) {
    return unit.width() * scale <= area.width() && unit.height() * scale <= area.height();
}

/// The largest whole scale at which unit fits into area, at least 1: full
/// screen shows the unit this large.
constexpr int fitting(QSize unit, QSize area) {
    return std::max(kMinScale,
                    std::min(area.width() / unit.width(), area.height() / unit.height()));
}

/// The window's scale at the first start, before the operator has chosen one:
/// the largest of 1×, 2× and 3× at which the window still takes no more than
/// half the width and half the height of the screen's free area. A screen of
/// 1920 × 1080 or 2560 × 1440 logical pixels keeps 1×, one of 3840 × 2160 at
/// a device pixel ratio of 1 (a 4K screen Qt does not scale) gets 2×. A screen
/// that Qt already scales by its device pixel ratio reports fewer logical
/// pixels and so keeps the unit at its physical size there too.
constexpr int firstStart(QSize unit, QSize available) {
    const QSize half(available.width() / 2, available.height() / 2);
    return std::min(kMaxChosenScale, fitting(unit, half));
}

} // namespace UnitScale
