/*
 * Works out where each fare goes when the stops of a route are inserted, removed or moved. The
 * order functions only produce a list of old indices; reorderStops then builds a new list of stops
 * from it, reading fares from the old stops throughout, so no value is read after it was
 * overwritten. FareCells tells it which old cells held a real fare.
 */
#include "core/edit/FareGrid.h"

#include <algorithm>

namespace RouteEdit {

FareCells::FareCells(const std::vector<RouteData::Stop>& stops) {
    // Runs from the last row up, so that the first issuer of a duplicated ticket is written last
    // and stays: with ticket 2 at rows 3 and 5, boarding_[2] ends as 3.
    for (int r = static_cast<int>(stops.size()); r >= 1; --r) {
        const int ticket = stops[static_cast<std::size_t>(r - 1)].ticketNo;
        if (ticket >= 1 && ticket <= kFareColumns) {
            boarding_[static_cast<std::size_t>(ticket)] = r;
        }
    }
}

int FareCells::boardingRow(int ticket) const {
    if (ticket < 1 || ticket > kFareColumns) {
        return 0;
    }
    return boarding_[static_cast<std::size_t>(ticket)];
}

bool FareCells::holdsFare(int row, int ticket) const {
    const int boarding = boardingRow(ticket);
    // The test for 0 is needed: without it a ticket nobody issues would count as boarded before
    // row 1.
    return boarding != 0 && boarding < row;
}

FareGrid FareGrid::of(const RouteData::Route& route) {
    FareGrid grid(route.stopCount());
    for (int r = 1; r <= route.stopCount(); ++r) {
        const RouteData::Stop& stop = route.stop(r);
        for (int t = 1; t <= kFareColumns; ++t) {
            grid.set(r, t, stop.columns[t]);
        }
    }
    return grid;
}

StopOrder insertionOrder(int count, int row) {
    StopOrder order;
    order.reserve(static_cast<std::size_t>(count + 1));
    for (int k = 0; k < count; ++k) {
        if (k == row - 1) {
            order.push_back(kNewStop);
        }
        order.push_back(k);
    }
    // The loop places a new stop only in front of an old one, so the place after the last is
    // handled here.
    if (row == count + 1) {
        order.push_back(kNewStop);
    }
    return order;
}

StopOrder removalOrder(int count, int row) {
    StopOrder order;
    order.reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
    for (int k = 0; k < count; ++k) {
        if (k != row - 1) {
            order.push_back(k);
        }
    }
    return order;
}

StopOrder moveOrder(int count, int row, int toRow) {
    StopOrder order = removalOrder(count, row);
    // toRow counts places in the finished list, hence the insertion after the removal:
    // moveOrder(4, 2, 4) turns {0, 2, 3} into {0, 2, 3, 1}.
    order.insert(order.begin() + (toRow - 1), row - 1);
    return order;
}

std::vector<RouteData::Stop> reorderStops(const std::vector<RouteData::Stop>& stops,
                                          const StopOrder& order, const RouteData::Stop& fresh) {
    const auto old = [&stops](int index) -> const RouteData::Stop& {
        return stops[static_cast<std::size_t>(index)];
    };
    const FareCells cells(stops);
    std::vector<RouteData::Stop> out;
    out.reserve(order.size());
    for (int from : order) {
        out.push_back(from == kNewStop ? fresh : old(from));
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        const int alighting = order[k];
        RouteData::Stop& stop = out[k];
        stop.ticketNo = static_cast<int16_t>(row);
        for (int t = 1; t <= kFareColumns; ++t) {
            int16_t fare = 0;
            if (t < row) {
                // Ticket numbers are rows from here on, so ticket t is issued by the stop now at
                // row t; t < row keeps the index inside order.
                const int boarding = order[static_cast<std::size_t>(t - 1)];
                if (alighting != kNewStop && boarding != kNewStop) {
                    // The pair's fare is in the row of the later stop of the
                    // two, under the ticket the earlier one issued.
                    const int earlier = std::min(alighting, boarding);
                    const int later = std::max(alighting, boarding);
                    // Continuing {0, 2, 3, 1} with tickets equal to rows: new row 4, ticket 2
                    // pairs old indices 1 and 2, so the fare comes from old row 3, column 2.
                    const int ticket = old(earlier).ticketNo;
                    if (ticket >= 1 && ticket <= kFareColumns) {
                        fare = old(later).columns[ticket];
                    }
                }
            } else if (alighting != kNewStop && !cells.holdsFare(alighting + 1, t)) {
                // Reached only if the old cell held no fare either; a real fare left in a cell
                // that can no longer have one would be wrong, so that becomes 0.
                fare = old(alighting).columns[t];
            }
            stop.columns[t] = fare;
        }
    }
    return out;
}

} // namespace RouteEdit
