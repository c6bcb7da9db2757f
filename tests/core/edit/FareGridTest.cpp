#include "core/edit/FareGrid.h"

#include "core/edit/EditFixtures.h"

#include <gtest/gtest.h>

namespace {

using RouteEdit::FareCells;
using RouteEdit::kNewStop;
using RouteEdit::StopOrder;

struct OrderCase {
    const char* what;
    StopOrder order;
    StopOrder expected; ///< the order as the helper gives it
};

// The orders of the three changes, by the old index of each new row.
TEST(FareGrid, OrdersOfInsertRemoveAndMove) {
    const OrderCase cases[] = {
        {"insert first", RouteEdit::insertionOrder(3, 1), {kNewStop, 0, 1, 2}},
        {"insert middle", RouteEdit::insertionOrder(3, 2), {0, kNewStop, 1, 2}},
        {"insert last", RouteEdit::insertionOrder(3, 4), {0, 1, 2, kNewStop}},
        {"insert into none", RouteEdit::insertionOrder(0, 1), {kNewStop}},
        {"remove first", RouteEdit::removalOrder(3, 1), {1, 2}},
        {"remove last", RouteEdit::removalOrder(3, 3), {0, 1}},
        {"move down", RouteEdit::moveOrder(4, 2, 3), {0, 2, 1, 3}},
        {"move up", RouteEdit::moveOrder(4, 3, 2), {0, 2, 1, 3}},
        {"first to last", RouteEdit::moveOrder(4, 1, 4), {1, 2, 3, 0}},
        {"last to first", RouteEdit::moveOrder(4, 4, 1), {3, 0, 1, 2}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.order, c.expected);
    }
}

// A cell holds a fare when its ticket is issued at an earlier stop, by the
// ticket numbers the stops have (not by their rows).
TEST(FareGrid, ACellHoldsAFareWhenItsTicketIsIssuedBefore) {
    RouteData::Route route = markedRoute(5);
    const FareCells cells(route);
    EXPECT_TRUE(cells.holdsFare(2, 1));
    EXPECT_TRUE(cells.holdsFare(5, 4));
    EXPECT_FALSE(cells.holdsFare(3, 3)); // issued where the passenger leaves
    EXPECT_FALSE(cells.holdsFare(3, 4)); // issued later
    EXPECT_FALSE(cells.holdsFare(5, 6)); // issued by no stop
    EXPECT_EQ(cells.boardingRow(31), 0);

    // Two stops with ticket 2, stop 4 with ticket 9: ticket 2 is issued from
    // row 2 on, ticket 4 by none.
    route.stop(3).ticketNo = 2;
    route.stop(4).ticketNo = 9;
    const FareCells odd(route);
    EXPECT_EQ(odd.boardingRow(2), 2);
    EXPECT_EQ(odd.boardingRow(9), 4);
    EXPECT_FALSE(odd.holdsFare(5, 4));
    EXPECT_TRUE(odd.holdsFare(5, 9));
    EXPECT_FALSE(odd.holdsFare(4, 9));
}

// After any insertion, removal or move every ticket is its row, every pair
// of old stops keeps its fare in the cell of the pair, pairs with a new stop
// are 0, and a cell without a fare keeps its value only while its stop
// still has that cell without a fare. Names and the other columns go with
// the stops.
TEST(FareGrid, FaresFollowTheirPairsOfStops) {
    constexpr int n = 8;
    const RouteData::Route route = markedRoute(n);
    RouteData::Stop fresh;
    fresh.nameBytes = "new";
    const OrderCase cases[] = {
        {"insert first", RouteEdit::insertionOrder(n, 1), {}},
        {"insert middle", RouteEdit::insertionOrder(n, 4), {}},
        {"insert last", RouteEdit::insertionOrder(n, n + 1), {}},
        {"remove first", RouteEdit::removalOrder(n, 1), {}},
        {"remove middle", RouteEdit::removalOrder(n, 5), {}},
        {"remove last", RouteEdit::removalOrder(n, n), {}},
        {"move down one", RouteEdit::moveOrder(n, 3, 4), {}},
        {"move up one", RouteEdit::moveOrder(n, 6, 5), {}},
        {"first to last", RouteEdit::moveOrder(n, 1, n), {}},
        {"last to first", RouteEdit::moveOrder(n, n, 1), {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<RouteData::Stop> out =
            RouteEdit::reorderStops(route.stops, c.order, fresh);
        ASSERT_EQ(out.size(), c.order.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            const RouteData::Stop& stop = out[k];
            EXPECT_EQ(stop.ticketNo, row);
            const int from = c.order[k];
            const int id = from == kNewStop ? 0 : from + 1;
            EXPECT_EQ(stop.columns[kIdColumn], id);
            EXPECT_EQ(stop.nameBytes, from == kNewStop
                                          ? QByteArray("new")
                                          : route.stops[static_cast<std::size_t>(from)].nameBytes);
            EXPECT_EQ(stop.distance(), id * 7);
            for (int t = 1; t <= RouteData::kFareColumns; ++t) {
                SCOPED_TRACE(testing::Message() << "row " << row << " ticket " << t);
                int16_t expected = 0;
                if (t < row) {
                    const int other = c.order[static_cast<std::size_t>(t - 1)];
                    if (id != 0 && other != kNewStop) {
                        expected = pairFare(id, other + 1);
                    }
                } else if (id != 0 && t >= id) {
                    expected = noFareMark(id, t);
                }
                EXPECT_EQ(stop.fare(t), expected);
            }
        }
    }
}

// A route longer than the 30 fare cells: a boarding stop whose old ticket had
// no cell brings no fare with it, and the fares past cell 30 are not there
// to move.
TEST(FareGrid, TicketsWithoutACellBringNoFare) {
    const RouteData::Route route = markedRoute(35);
    const std::vector<RouteData::Stop> out =
        RouteEdit::reorderStops(route.stops, RouteEdit::removalOrder(35, 1), RouteData::Stop());
    // New row 31 is old stop 32; its ticket 30 is now issued by old stop 31,
    // whose ticket 31 had no cell.
    EXPECT_EQ(out[30].fare(30), 0);
    EXPECT_EQ(out[30].fare(29), pairFare(30, 32));
    EXPECT_EQ(out[30].ticketNo, 31);
}

} // namespace
