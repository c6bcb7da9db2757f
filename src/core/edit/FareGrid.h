#pragma once

#include "core/route/Route.h"

#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

/// The editing of a route: its fare grid, the rules that fill it, pasted
/// blocks, the checks beside the cells and the document that keeps every
/// change undoable. Windows show these; nothing here draws.
///
/// A block of cells is a QRect over the route's data columns: x is the
/// first data column (1 to 150; columns 1 to 30 are the fares, column i
/// that of ticket number i), y the first row (the stop, from 1), width and
/// height the number of columns and rows. An item view's selection, whose
/// rows and columns count from 0, is the same block moved by one each way.
namespace RouteEdit {

using RouteData::kFareColumns;

/// Which stop issues each ticket number that has a fare cell, and so which
/// cells of the grid can hold a fare at all.
///
/// Cell i of a row shows the fare of a passenger who leaves at that stop
/// holding ticket i, and ticket i is the one the stop with ticket number i
/// issues (row i on a route the check passes). A passenger cannot hold a
/// ticket that is issued only at the stop where they leave or later, so
/// those cells have no fare: the unit expects 0 there, which the cells show
/// blank in the default zero mode, as the demo routes and imported routes
/// hold them.
class FareCells {
public:
    explicit FareCells(const RouteData::Route& route) : FareCells(route.stops) {}
    explicit FareCells(const std::vector<RouteData::Stop>& stops);

    /// The first row that issues ticket (1..kFareColumns), 0 when none does.
    int boardingRow(int ticket) const;
    /// Whether a passenger leaving at row can hold ticket.
    bool holdsFare(int row, int ticket) const;

private:
    std::array<int, kFareColumns + 1> boarding_{};
};

/// The fares of a route, row by row: rows × kFareColumns values.
class FareGrid {
public:
    FareGrid() = default;
    explicit FareGrid(int rows)
        : rows_(rows), values_(static_cast<std::size_t>(rows) * kFareColumns) {}
    /// The fares of every stop of route.
    static FareGrid of(const RouteData::Route& route);

    int rows() const { return rows_; }
    /// The fare of row 1..rows() for ticket 1..kFareColumns.
    int16_t at(int row, int ticket) const { return values_[slot(row, ticket)]; }
    void set(int row, int ticket, int16_t v) { values_[slot(row, ticket)] = v; }

    bool operator==(const FareGrid&) const = default;

private:
    static std::size_t slot(int row, int ticket) {
        return static_cast<std::size_t>(row - 1) * kFareColumns +
               static_cast<std::size_t>(ticket - 1);
    }
    int rows_ = 0;
    std::vector<int16_t> values_;
};

/// The block of every fare cell of a route of rows stops.
inline QRect fareBlock(int rows) {
    return QRect(1, 1, kFareColumns, rows);
}

/// The new order of the stops after an insertion, a removal or a move: entry
/// k names the stop at row k + 1 by its index (from 0) in the old order, or
/// is kNewStop.
using StopOrder = std::vector<int>;
inline constexpr int kNewStop = -1;

/// A new stop at row (1..count + 1) of count stops.
StopOrder insertionOrder(int count, int row);
/// The stop of row (1..count) taken out.
StopOrder removalOrder(int count, int row);
/// The stop of row moved to toRow (both 1..count), the stops between
/// closing up.
StopOrder moveOrder(int count, int row, int toRow);

/// The stops put in order, fresh standing for each new stop.
///
/// Fares follow the data as the unit reads it: the cell of row r and ticket
/// t is the fare between the stop of row r and the stop that issues ticket
/// t. Each such fare belongs to its pair of stops, so after the change it
/// is in the cell of the same pair, whichever of the two now comes first (a
/// route runs one way; the fare between two stops is the same either way
/// round). A pair with a new stop, or whose boarding stop had no cell
/// before (ticket above 30), starts at 0. A cell without a fare (a ticket
/// not yet issued) keeps its value while its stop keeps it as a cell
/// without a fare; otherwise it becomes 0.
///
/// Every ticket number becomes its row: the stop of row i issues ticket i,
/// as the check asks and the cells need. Names and the data columns above
/// the fares go with their stops unchanged.
std::vector<RouteData::Stop> reorderStops(const std::vector<RouteData::Stop>& stops,
                                          const StopOrder& order, const RouteData::Stop& fresh);

} // namespace RouteEdit
