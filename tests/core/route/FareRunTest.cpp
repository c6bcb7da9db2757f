/*
 * Checks the FareRun functions that take a fare display from key presses to written cells. Typed
 * digits gather in a Keypad and are turned into a section or route number, and step() moves the
 * row index within the route. stopView() then combines a RowData, the position of the stop and a
 * ShowContext into a StopView, which showFares() and showStopName() write to a DisplaySurface.
 * Most expected numbers follow from sampleRow(), and RecordingSurface turns the writes into text
 * so that their order can be compared.
 */
#include "core/route/FareRun.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace FareRun;

namespace {

TEST(FareRunEntry, SectionTextIsClampedToOneToThreeHundred) {
    // Empty text counts as section 1, just like zero, and leading zeros do not change the value:
    // 005 is 5.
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
    // The largest five-digit route does not fit in 16 bits, so the result needs a wider type than
    // the section has.
    EXPECT_EQ(routeNumber(QStringLiteral("99999")), 99999);
}

TEST(FareRunKeypad, DigitsGoToTheSectionUntilRouteIsChosenAndStopWhenFull) {
    // A new Keypad already sends digits to the section; no selection key is needed first. The
    // section takes three digits and the route five.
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
    // Choosing the section drops the 999 typed earlier and sets the target back to 0, its starting
    // value.
    pressKey(pad, kKeySection);
    EXPECT_TRUE(pad.section.isEmpty());
    EXPECT_EQ(pad.target, 0);
    // Digit 0 is an ordinary key, and a lone 0 stays in the text as typed. It is sectionFromText()
    // that raises it to 1.
    pressKey(pad, 0);
    EXPECT_EQ(pad.section, QStringLiteral("0"));
}

TEST(FareRunStep, StopsAtBothEndsOfTheRoute) {
    // The result tells whether the index moved. With 3 rows it goes 0, 1, 2; the next press
    // forward returns false and leaves it at 2.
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
        // 400 presses are more than the 300 moves the longest case allows, so every case runs into
        // its end and keeps pressing there.
        for (int press = 0; press < 400; ++press) {
            step(index, c.recordCount, true);
            ASSERT_GE(index, 0) << c.recordCount;
            // The floor of 0 is for an empty route, where the count minus one would be -1.
            ASSERT_LE(index, std::max<int16_t>(c.recordCount - 1, 0)) << c.recordCount;
        }
        EXPECT_EQ(index, c.expectLast) << c.recordCount;
        // The way back starts from the last row reached, and must stop at 0 under the same surplus
        // of presses.
        for (int press = 0; press < 400; ++press) {
            step(index, c.recordCount, false);
        }
        EXPECT_EQ(index, 0) << c.recordCount;
    }
}

TEST(FareRunStep, SoundIsFixedOrChosenByTheColumnValue) {
    // The flag overrides the column: value 0 gives sound 7 here but -1, no sound, when the column
    // decides. Column values 1 to 3 give 7 plus the value.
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
    // Only -1 is exempt from doubling; other negative values double as the fares do.
    EXPECT_EQ(lateNightFare(-1, true), -1);
    EXPECT_EQ(lateNightFare(0, true), 0);
    // Twice 20000 is beyond the 16-bit maximum of 32767, so the doubling has to be done and
    // returned in a wider type. The next line checks the same at the lower end.
    EXPECT_EQ(lateNightFare(20000, true), 40000);
    EXPECT_EQ(lateNightFare(-32768, true), -65536);
}

// Gives every column a different value, so a wrong index shows up as a wrong number. The array
// counts from 0 and columns and cells from 1, so column n holds 99 + n: cell 5 shows 104 and
// column 150 holds 249.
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
    // The context lists the section, the route text, the late-night flag, the information digits
    // and the mode for the name strip. The stop is the 12th, counted from 1.
    const StopView view = stopView(sampleRow(), 12, {5, QStringLiteral("00123"), true, info, 0});
    for (int cell = 1; cell < 5; ++cell) {
        EXPECT_FALSE(view.cell(cell).has_value()) << "cell " << cell;
    }
    // Cell 5 holds 104 and cell 29 holds 128, both doubled for late night. Cell 30 would show 258,
    // but the position replaces it: stop 12 counted from zero is 11.
    EXPECT_EQ(view.cell(5), std::optional<QVariant>(2 * 104));
    EXPECT_EQ(view.cell(29), std::optional<QVariant>(2 * 128));
    EXPECT_EQ(view.cell(30), std::optional<QVariant>(11));
    EXPECT_EQ(view.cell(10), std::optional<QVariant>(QStringLiteral("00123")));
    EXPECT_EQ(view.cell(20), std::optional<QVariant>(139)); // not doubled
    // The list keeps every digit write in order, including the ticket number that the route then
    // replaces in cell 10. The cells show only the final result.
    EXPECT_EQ(view.infoDigits,
              (std::vector<InfoWrite>{{InfoDigit::Position, 30, 11},
                                      {InfoDigit::TicketNo, 10, 7},
                                      {InfoDigit::Route, 10, QStringLiteral("00123")},
                                      {InfoDigit::Column, 20, 139}}));
}

TEST(FareRunRow, PositionCountsFromOneByDefaultAndOffDigitsWriteNothing) {
    InfoDigits info;
    info.showPosition = true;
    info.positionCell = 1;
    const StopView view = stopView(sampleRow(), 1, {1, QString(), false, info, 0});
    EXPECT_EQ(view.infoDigits, (std::vector<InfoWrite>{{InfoDigit::Position, 1, 1}}));
    // The position replaces the fare of 100 that section 1 puts in this cell.
    EXPECT_EQ(view.cell(1), std::optional<QVariant>(1));
}

// Switches on all four digits. The first four arguments are cells and the last is the column whose
// value is shown. Counting from zero stays off unless the caller sets it.
InfoDigits allDigits(int position, int ticket, int route, int columnCell, int column) {
    InfoDigits info;
    info.showPosition = true;
    info.positionCell = position;
    info.showTicketNo = true;
    info.ticketNoCell = ticket;
    info.showRoute = true;
    info.routeCell = route;
    info.showColumn = true;
    info.columnCell = columnCell;
    info.column = column;
    return info;
}

// A stop's view gives each cell what the row display's writes leave in it,
// the information digits among them, and the strip's name and "次は" rule.
TEST(FareRunView, EachCellHoldsTheLastWriteOfTheRowDisplay) {
    RowData row = sampleRow();
    row.values[2] = -1; // fare of cell 3
    row.stopName = QStringLiteral("市役所前");
    // Ticket number and route share cell 10 on purpose, to test which of the two writes remains.
    InfoDigits zeroBased = allDigits(30, 10, 10, 20, 40);
    zeroBased.countFromZero = true;
    // Cells 0, 31 and -2 lie outside the display's 1 to 30. Cell 12 exists but column 151 does
    // not, so that digit is dropped too and cell 12 keeps its fare.
    InfoDigits outside = allDigits(0, 31, -2, 12, 151);
    struct Case {
        const char* what;
        int n;
        ShowContext context;
        std::vector<std::pair<int, QVariant>> expected; ///< cells to look at; invalid: not written
    };
    // Undigited cells from the section on show 99 plus the cell number, doubled at night: cell 9
    // gives 2 * 108 = 216. Cell 3 is the exception with its -1, which stays -1 at night when the
    // section is 3. With section 31 no fare is left to write, yet the digits still appear:
    // position 4, ticket number 7, route 5 and column 150 with 249.
    const Case cases[] = {
        {"first row, from section 1, no digits",
         1,
         {1, QStringLiteral("12"), false, InfoDigits{}, 2},
         {{1, 100}, {3, -1}, {30, 129}}},
        {"later section, late night: lower cells kept, -1 not doubled",
         5,
         {5, QStringLiteral("00123"), true, InfoDigits{}, 1},
         {{1, QVariant()}, {4, QVariant()}, {5, 208}, {30, 258}}},
        {"late night below the section leaves -1 unwritten",
         2,
         {3, QString(), true, InfoDigits{}, 0},
         {{2, QVariant()}, {3, -1}, {4, 206}}},
        {"digits over fares, the later of two on one cell wins, none doubled",
         12,
         {5, QStringLiteral("00123"), true, zeroBased, 2},
         {{30, 11}, {10, QStringLiteral("00123")}, {20, 139}, {9, 216}}},
        {"digits in cells or columns that do not exist write nothing",
         3,
         {1, QStringLiteral("7"), false, outside, 1},
         {{1, 100}, {12, 111}, {30, 129}}},
        {"a section past the last cell writes no fare, digits still",
         4,
         {31, QStringLiteral("5"), false, allDigits(1, 2, 3, 4, 150), 0},
         {{1, 4}, {2, 7}, {3, QStringLiteral("5")}, {4, 249}, {5, QVariant()}, {30, QVariant()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StopView view = stopView(row, c.n, c.context);
        for (const auto& [cell, value] : c.expected) {
            // A cell without a value differs from one holding 0 or -1: the view has nothing to
            // write there, so the display keeps what it showed.
            if (value.isValid()) {
                EXPECT_EQ(view.cell(cell), std::optional<QVariant>(value)) << "cell " << cell;
            } else {
                EXPECT_FALSE(view.cell(cell).has_value()) << "cell " << cell;
            }
        }
        EXPECT_EQ(view.stripName, QStringLiteral("市役所前"));
        EXPECT_EQ(view.tsugiwaMode, c.context.tsugiwaMode);
        // The rule depends on the position alone: the first stop goes without, and every later one
        // has it, whatever the mode is.
        EXPECT_EQ(view.withTsugiwa, c.n >= 2);
        // The ticket gets the route as a number, 0 for empty text, and the position counted from
        // 1. In the case with zero-based digits the display shows 11 while the ticket gets 12.
        EXPECT_EQ(view.ticket,
                  (TicketInputs{QStringLiteral("市役所前"), 7, routeNumber(c.context.routeText),
                                static_cast<int16_t>(c.n)}));
    }
    const StopView all = stopView(row, 12, {5, QStringLiteral("00123"), true, zeroBased, 2});
    EXPECT_EQ(all.infoDigits,
              (std::vector<InfoWrite>{{InfoDigit::Position, 30, 11},
                                      {InfoDigit::TicketNo, 10, 7},
                                      {InfoDigit::Route, 10, QStringLiteral("00123")},
                                      {InfoDigit::Column, 20, 139}}));
}

// A display that records what it is told.
class RecordingSurface final : public DisplaySurface {
public:
    // One line of text per call, in call order, so a single comparison covers the values, the
    // order and any call too many.
    std::vector<QString> calls;
    const UnitModel& unit() const override { return kModel417; }
    void setCell(int cell, const QVariant& value) override {
        // The value is recorded as text, so the number 7 and the string 7 look alike here; the
        // tests on StopView compare the values themselves.
        calls.push_back(QStringLiteral("cell %1 = %2").arg(cell).arg(value.toString()));
    }
    void blankCell(int cell) override { calls.push_back(QStringLiteral("blank %1").arg(cell)); }
    void blankAllCells() override { calls.push_back(QStringLiteral("blank all")); }
    void lampTest() override { calls.push_back(QStringLiteral("lamp test")); }
    void setTsugiwaMode(int mode) override { calls.push_back(QStringLiteral("mode %1").arg(mode)); }
    void setStopName(const QString& name, bool withTsugiwa) override {
        // Both arguments go in with one call to arg(), so a percent sign in the stop name is not
        // taken for a placeholder.
        calls.push_back(QStringLiteral("name %1%2").arg(name, withTsugiwa ? " with" : " without"));
    }
    void clearStopName() override { calls.push_back(QStringLiteral("clear name")); }
    void setScrollPace(int speed, int wait) override {
        calls.push_back(QStringLiteral("pace %1 %2").arg(speed).arg(wait));
    }
    void setClockRunning(bool running) override {
        calls.push_back(QStringLiteral("clock %1").arg(running));
    }
    void applyStyle(const DisplayStyle&) override { calls.push_back(QStringLiteral("style")); }
};

TEST(FareRunView, ShowingAViewWritesEachGivenCellOnceAndTheNameByItsRule) {
    RowData row = sampleRow();
    row.stopName = QStringLiteral("終点");
    InfoDigits info;
    info.showTicketNo = true;
    info.ticketNoCell = 29;
    RecordingSurface display;
    // Section 28 leaves cells 28 to 30. The ticket number has already replaced the fare of 128 in
    // the view, so cell 29 is written once, with 7, and the cells below 28 are neither written nor
    // blanked.
    const StopView later = stopView(row, 2, {28, QStringLiteral("1"), false, info, 2});
    showFares(later, display);
    showStopName(later, display);
    EXPECT_EQ(display.calls,
              (std::vector<QString>{QStringLiteral("cell 28 = 127"), QStringLiteral("cell 29 = 7"),
                                    QStringLiteral("cell 30 = 129"), QStringLiteral("mode 2"),
                                    QStringLiteral("name 終点 with")}));

    // The same display is used again, so the earlier calls have to go before the next comparison.
    display.calls.clear();
    showStopName(stopView(row, 1, {1, QString(), false, InfoDigits{}, 1}), display);
    EXPECT_EQ(display.calls, (std::vector<QString>{QStringLiteral("mode 1"),
                                                   QStringLiteral("name 終点 without")}));
}

TEST(FareRunView, ARowOfTheTableAndAStopOfTheRouteGiveTheSameData) {
    RouteData::FareRow row;
    row.StopName = QStringLiteral("駅前");
    row.TicketNo = 4;
    for (int i = 1; i <= kDataColumns; ++i) {
        // Some of these values are negative and all differ, so a lost sign or a shift by one
        // column would be noticed.
        row.Values[i] = static_cast<int16_t>(i * 3 - 200);
    }
    RouteData::Stop stop;
    // setName() can refuse a name; going on after that would compare a stop without the intended
    // name.
    ASSERT_TRUE(stop.setName(row.StopName));
    stop.ticketNo = row.TicketNo;
    // The stop takes over the row's array unchanged, so both sources count columns from 1 before
    // rowData() converts them.
    stop.columns = row.Values;
    const RowData fromRow = rowData(row);
    const RowData fromStop = rowData(stop);
    EXPECT_EQ(fromRow.stopName, QStringLiteral("駅前"));
    EXPECT_EQ(fromRow.ticketNo, 4);
    // The first column moves from index 1 to 0: 1 * 3 - 200 = -197. The last moves from 150 to
    // 149: 150 * 3 - 200 = 250.
    EXPECT_EQ(fromRow.values[0], -197);
    EXPECT_EQ(fromRow.values[149], 250);
    EXPECT_EQ(fromStop.stopName, fromRow.stopName);
    EXPECT_EQ(fromStop.ticketNo, fromRow.ticketNo);
    EXPECT_EQ(fromStop.values, fromRow.values);
}

} // namespace
