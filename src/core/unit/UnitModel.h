#pragma once

#include "core/unit/PanelLayout.h"

#include <QRect>
#include <QSize>
#include <cstddef>
#include <span>

/// One model of the display unit as a value: how many fare cells it has and
/// where its fare cells, their ticket-number labels, the stop-name strip and
/// the clock cells lie, in the unit's own pixels. Whatever counts the cells
/// (the fare run, the settings file's cell records, the GTFS import, the
/// check) or places them (the display window) reads them here.
struct UnitModel {
    /// Fare cells, numbered from 1: cell i shows the fare of ticket i, the
    /// fare in data column i.
    int fareCells = 0;
    /// The whole panel.
    QSize size;
    /// Fare cell n at [n - 1].
    std::span<const QRect> cellRects;
    /// The ticket-number label above fare cell n at [n - 1].
    std::span<const QRect> labelRects;
    /// The stop-name strip.
    QRect strip;
    /// The clock cells, hours then minutes.
    std::span<const QRect> clockRects;
    /// Digit positions and digit size of a fare cell; digit positions of a
    /// clock cell.
    int cellKeta = 0;
    int cellDegitSize = 0;
    int clockKeta = 0;

    constexpr bool isFareCell(int cell) const { return cell >= 1 && cell <= fareCells; }
    /// Fare cell n, 1..fareCells.
    constexpr QRect cellRect(int cell) const {
        return cellRects[static_cast<std::size_t>(cell - 1)];
    }
    /// The label above fare cell n, 1..fareCells.
    constexpr QRect labelRect(int cell) const {
        return labelRects[static_cast<std::size_t>(cell - 1)];
    }
};

/// Model 417: thirty fare cells in three rows of ten under an eight-cell strip.
inline constexpr UnitModel kModel417{
    .fareCells = PanelLayout::kGridCells,
    .size = QSize(PanelLayout::kWidth, PanelLayout::kHeight),
    .cellRects = PanelLayout::kCellRects,
    .labelRects = PanelLayout::kLabelRects,
    .strip = PanelLayout::kStrip,
    .clockRects = PanelLayout::kTimeDegit,
    .cellKeta = PanelLayout::kCellKeta,
    .cellDegitSize = PanelLayout::kCellDegitSize,
    .clockKeta = PanelLayout::kTimeDegitKeta,
};

static_assert(kModel417.cellRects.size() == static_cast<std::size_t>(kModel417.fareCells) &&
              kModel417.labelRects.size() == static_cast<std::size_t>(kModel417.fareCells));
