#include "core/route/FareRun.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace FareRun;

namespace {

TEST(FareRunEntry, SectionTextIsClampedToOneToThreeHundred) {
    const struct {
        const char* text;
        int16_t section;
    } cases[] = {{"", 1},      {"0", 1},     {"000", 1},   {"005", 5},
                 {"300", 300}, {"301", 300}, {"999", 300}, {"12", 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(sectionFromText(QString::fromLatin1(c.text)), c.section) << c.text;
    }
}

TEST(FareRunEntry, RouteAsNumberForTheTicket) {
    EXPECT_EQ(routeNumber(QStringLiteral("00123")), 123);
    EXPECT_EQ(routeNumber(QString()), 0);
    EXPECT_EQ(routeNumber(QStringLiteral("99999")), 99999);
}

TEST(FareRunKeypad, DigitsGoToTheSectionUntilRouteIsChosenAndStopWhenFull) {
    Keypad pad;
    for (int k : {9, 9, 9, 9}) {
        pressKey(pad, k);
    }
    EXPECT_EQ(pad.section, QStringLiteral("999")); // the fourth digit is ignored
    EXPECT_TRUE(pad.route.isEmpty());

    pressKey(pad, kKeyRoute);
    for (int k : {1, 2, 3, 4, 5, 6}) {
        pressKey(pad, k);
    }
    EXPECT_EQ(pad.route, QStringLiteral("12345"));
    EXPECT_EQ(pad.target, kTargetRoute);

    pressKey(pad, kKeyRoute); // selecting a display also clears it
    EXPECT_TRUE(pad.route.isEmpty());
    pressKey(pad, kKeySection);
    EXPECT_TRUE(pad.section.isEmpty());
    EXPECT_EQ(pad.target, 0);
    pressKey(pad, 0);
    EXPECT_EQ(pad.section, QStringLiteral("0"));
}

TEST(FareRunStep, StopsAtBothEndsOfTheRoute) {
    int16_t index = 0;
    EXPECT_FALSE(step(index, 3, false));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(step(index, 3, true));
    EXPECT_TRUE(step(index, 3, true));
    EXPECT_FALSE(step(index, 3, true));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(step(index, 3, false));
    EXPECT_EQ(index, 1);
}

// Without a loaded route (count 0) or with one stop, no press moves the run:
// announcements with step flags once walked it into blank rows and past the
// table's end.
TEST(FareRunStep, NeverLeavesTheRowsOfTheRoute) {
    const struct {
        int16_t recordCount;
        int16_t expectLast;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {301, 300}};
    for (const auto& c : cases) {
        int16_t index = 0;
        for (int press = 0; press < 400; ++press) {
            step(index, c.recordCount, true);
            ASSERT_GE(index, 0) << c.recordCount;
            ASSERT_LE(index, std::max<int16_t>(c.recordCount - 1, 0)) << c.recordCount;
        }
        EXPECT_EQ(index, c.expectLast) << c.recordCount;
        for (int press = 0; press < 400; ++press) {
            step(index, c.recordCount, false);
        }
        EXPECT_EQ(index, 0) << c.recordCount;
    }
}

TEST(FareRunStep, SoundIsFixedOrChosenByTheColumnValue) {
    EXPECT_EQ(stepSoundIndex(true, 0), 7);
    EXPECT_EQ(stepSoundIndex(false, 1), 8);
    EXPECT_EQ(stepSoundIndex(false, 2), 9);
    EXPECT_EQ(stepSoundIndex(false, 3), 10);
    for (int16_t v : {0, 4, -1, 32767}) {
        EXPECT_EQ(stepSoundIndex(false, v), -1) << v;
    }
}

TEST(FareRunRow, LateNightDoublesEveryFareButMinusOneAndNeverOverflows) {
    EXPECT_EQ(lateNightFare(230, true), 460);
    EXPECT_EQ(lateNightFare(230, false), 230);
    EXPECT_EQ(lateNightFare(-1, true), -1);
    EXPECT_EQ(lateNightFare(0, true), 0);
    EXPECT_EQ(lateNightFare(20000, true), 40000);
    EXPECT_EQ(lateNightFare(-32768, true), -65536);
}

RowData sampleRow() {
    RowData row;
    for (int i = 0; i < kDataColumns; ++i) {
        row.values[static_cast<size_t>(i)] = static_cast<int16_t>(100 + i);
    }
    row.ticketNo = 7;
    return row;
}

TEST(FareRunRow, FaresFromTheSectionOnThenInformationDigitsOverwrite) {
    InfoDigits info;
    info.showPosition = true;
    info.positionCell = 30;
    info.countFromZero = true;
    info.showTicketNo = true;
    info.ticketNoCell = 10;
    info.showRoute = true;
    info.routeCell = 10; // same cell as the ticket number: the later one wins
    info.showColumn = true;
    info.columnCell = 20;
    info.column = 40;
    const auto writes = rowCellWrites(sampleRow(), 12, 5, QStringLiteral("00123"), true, info);
    ASSERT_EQ(writes.size(), 26u + 4u);
    EXPECT_EQ(writes.front(), (CellWrite{5, 2 * 104}));
    EXPECT_EQ(writes[25], (CellWrite{30, 2 * 129}));
    EXPECT_EQ(writes[26], (CellWrite{30, 11}));
    EXPECT_EQ(writes[27], (CellWrite{10, 7}));
    EXPECT_EQ(writes[28], (CellWrite{10, QStringLiteral("00123")}));
    EXPECT_EQ(writes[29], (CellWrite{20, 139})); // not doubled
}

TEST(FareRunRow, PositionCountsFromOneByDefaultAndOffDigitsWriteNothing) {
    InfoDigits info;
    info.showPosition = true;
    info.positionCell = 1;
    const auto writes = rowCellWrites(sampleRow(), 1, 1, QString(), false, info);
    ASSERT_EQ(writes.size(), 31u);
    EXPECT_EQ(writes.back(), (CellWrite{1, 1}));
}

} // namespace
