#pragma once

#include <QRect>
#include <QSize>
#include <algorithm>
#include <cmath>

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

/// The largest scale, whole or not, at which unit fits into area: full screen
/// fitted to the screen shows the unit this large, filling the area's width
/// or its height.
inline double fittingFactor(QSize unit, QSize area) {
    return std::min(static_cast<double>(area.width()) / unit.width(),
                    static_cast<double>(area.height()) / unit.height());
}

/// The unit's size in whole pixels at the scale that fits area: one side
/// takes the area's, the other keeps the unit's aspect within a pixel.
inline QSize fittedSize(QSize unit, QSize area) {
    const double f = fittingFactor(unit, area);
    return QSize(std::min(area.width(), static_cast<int>(std::lround(unit.width() * f))),
                 std::min(area.height(), static_cast<int>(std::lround(unit.height() * f))));
}

/// The whole scale a fitted picture is drawn at before it is smoothed to its
/// size: the next one up from factor (factor itself when it is whole), so
/// that smoothing only ever shrinks, by no more than half, and every segment
/// edge and dot keeps a sharp source.
inline int wholeAbove(double factor) {
    constexpr double kWholeWithin = 1e-9;
    return std::max(kMinScale, static_cast<int>(std::ceil(factor - kWholeWithin)));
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
