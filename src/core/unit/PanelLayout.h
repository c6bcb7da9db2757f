#pragma once

#include <QRect>
#include <array>

/// Where things lie on the model 417 panel, in pixels of the display window:
/// the data of the unit's model value (UnitModel.h). The window's controls and
/// the panel picture are both built from here, so the printed slots and the
/// cells on them always line up.
namespace PanelLayout {

constexpr int kWidth = 652;
constexpr int kHeight = 302;
/// The panel's outline: a rectangle of the whole size whose corners are
/// rounded to this radius, the outer edge of the picture's light border.
/// What lies beyond it in the corners is not the unit.
constexpr double kOutlineRadius = 17.5;

/// The fare cells stand in three rows of ten.
constexpr int kCellsPerRow = 10;
constexpr int kRows = 3;
constexpr int kGridCells = kCellsPerRow * kRows;

/// Fare cells: x by column 1..10, y by row.
constexpr std::array<int, kCellsPerRow> kCellX{41, 100, 159, 219, 278, 337, 396, 455, 515, 574};
constexpr std::array<int, kRows> kCellY{140, 192, 247};
constexpr int kCellWidth = 57;
constexpr int kCellHeight = 29;
constexpr int kCellKeta = 3;
constexpr int kCellDegitSize = 2;

/// Ticket-number labels: above the cell of the same index.
constexpr std::array<int, kRows> kLabelY{122, 174, 228};
/// Offset from the cell's x. The first row's labels sit half a pixel further
/// right than the others on the original panel; the half pixel rounds up.
constexpr std::array<int, kRows> kLabelDx{3, 2, 2};
constexpr int kLabelWidth = 52;
constexpr int kLabelHeight = 16;

/// The stop-name strip.
constexpr QRect kStrip{136, 36, 432, 56};

/// The clock cells, hidden on this model.
inline constexpr std::array<QRect, 2> kTimeDegit{QRect{363, 2, 26, 20}, QRect{390, 2, 26, 20}};
constexpr int kTimeDegitKeta = 2;

constexpr int rowOf(int cell) {
    return (cell - 1) / kCellsPerRow;
}
constexpr int columnOf(int cell) {
    return (cell - 1) % kCellsPerRow;
}

/// Fare cell n (1..kGridCells).
constexpr QRect cellRect(int cell) {
    return QRect(kCellX[static_cast<size_t>(columnOf(cell))],
                 kCellY[static_cast<size_t>(rowOf(cell))], kCellWidth, kCellHeight);
}

/// Ticket-number label n (1..kGridCells).
constexpr QRect labelRect(int cell) {
    return QRect(kCellX[static_cast<size_t>(columnOf(cell))] +
                     kLabelDx[static_cast<size_t>(rowOf(cell))],
                 kLabelY[static_cast<size_t>(rowOf(cell))], kLabelWidth, kLabelHeight);
}

/// The rectangles of every cell or label, cell n at [n - 1].
template <QRect (*Place)(int)> constexpr std::array<QRect, kGridCells> everyCell() {
    std::array<QRect, kGridCells> rects{};
    for (int n = 1; n <= kGridCells; ++n) {
        rects[static_cast<size_t>(n - 1)] = Place(n);
    }
    return rects;
}
inline constexpr std::array<QRect, kGridCells> kCellRects = everyCell<cellRect>();
inline constexpr std::array<QRect, kGridCells> kLabelRects = everyCell<labelRect>();

} // namespace PanelLayout
