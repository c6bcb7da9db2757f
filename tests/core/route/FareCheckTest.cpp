/*
 * Feeds the fare checker routes built in memory and compares the findings it returns. Rows are
 * first written to the bytes of a fare file and parsed again, so a finding can point at a row, a
 * column or a byte offset. The tests build on a generated route that yields no finding, so
 * whatever is reported comes from what a test changed or appended, or from a route that is too
 * short.
 */
#include "core/route/FareCheck.h"

#include "core/route/FareFixtures.h"
#include "core/text/Cp932.h"

#include <functional>
#include <gtest/gtest.h>

using platform::Severity;

namespace {

/// A route the display shows as it is: ticket r at row r, fares up to 450
/// (which double to at most 900), short names.
std::vector<RouteData::FareRow> cleanRoute(int n) {
    std::vector<RouteData::FareRow> rows(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        RouteData::FareRow& row = rows[static_cast<std::size_t>(r - 1)];
        row.StopName = QStringLiteral("駅%1").arg(r);
        row.TicketNo = static_cast<int16_t>(r);
        // Fares fill the columns before the row's own, up to column 30. The remainder keeps them
        // from 160 to 450: row 12, column 1 gives 160 + 10 * 11 = 270, and row 31, column 1 wraps
        // round to 160.
        for (int i = 1; i < r && i <= 30; ++i) {
            row.Values[i] = static_cast<int16_t>(160 + 10 * ((r - i) % 30));
        }
        row.Values[31] = 1;
        // Stays within three digits even for the longest route: row 301 gives 903.
        row.Values[32] = static_cast<int16_t>(3 * r);
    }
    return rows;
}

// Takes rows through the bytes of a file, as a loaded route would come. The tail is appended after
// the last record, to imitate leftover bytes.
platform::Findings checkRows(const std::vector<RouteData::FareRow>& rows,
                             const QByteArray& tail = QByteArray()) {
    return FareCheck::check(FareFile::parse(routeBytes(rows) + tail));
}

TEST(FareCheck, ACleanRouteHasNothingToReport) {
    EXPECT_TRUE(checkRows(cleanRoute(30)).empty());
    EXPECT_TRUE(checkRows(cleanRoute(RouteData::kFareRows)).empty());
}

// One mistake a case, in a route that is clean otherwise: what is found,
// where, and in which words.
TEST(FareCheck, EachMistakeIsFoundAtItsRowAndColumn) {
    using Edit = std::function<void(std::vector<RouteData::FareRow>&)>;
    const struct {
        const char* what;
        Edit edit;
        Severity severity;
        // Both count from 1, and columns include the name and the ticket. An edit of
        // r[9].Values[2] is therefore expected at row 10, column 4.
        int row, column;
        const char* words;
    } cases[] = {
        {"fare wider than its cell", [](auto& r) { r[9].Values[2] = 1500; }, Severity::Error, 10, 4,
         "fare 1500 is wider than the 3-digit fare cell, which shows 500"},
        {"negative fare", [](auto& r) { r[4].Values[30] = -5; }, Severity::Error, 5, 32,
         "fare -5 is negative"},
        {"fare that doubles too wide", [](auto& r) { r[6].Values[1] = 600; }, Severity::Warning, 7,
         3, "fare 600 doubles to 1200 with \"深夜料金\" on"},
        {"information value wider than a cell", [](auto& r) { r[2].Values[32] = 12345; },
         Severity::Warning, 3, 34, "value 12345 is wider than a 3-digit cell"},
        {"negative information value", [](auto& r) { r[2].Values[150] = -40; }, Severity::Warning,
         3, 152, "value -40 is negative"},
        {"ticket out of order", [](auto& r) { r[3].TicketNo = 90; }, Severity::Error, 4, 2,
         "ticket number 90 is not the row number 4"},
        {"ticket repeated", [](auto& r) { r[5].TicketNo = 2; }, Severity::Error, 6, 2,
         "ticket number 2 is also that of row 2"},
        {"name that always scrolls",
         [](auto& r) { r[0].StopName = QStringLiteral("みどり台総合医療センター前"); },
         Severity::Note, 1, 1, "the name takes 13 cells of the strip (26 bytes)"},
        {"name that scrolls after 次は",
         [](auto& r) { r[1].StopName = QStringLiteral("市民文化会館前"); }, Severity::Note, 2, 1,
         "the name takes 7 cells of the strip (14 bytes): it scrolls when \"次は\" stands before "
         "it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh route for each case, so that no edit leaks into the next.
        std::vector<RouteData::FareRow> rows = cleanRoute(12);
        c.edit(rows);
        const platform::Findings found = checkRows(rows);
        // Exactly one finding, even where two rules are broken: ticket 2 in row 6 is both a repeat
        // and not the row number, but is reported as the repeat alone.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].severity, c.severity);
        EXPECT_EQ(found[0].line, c.row);
        EXPECT_EQ(found[0].field, QString::number(c.column));
        // These findings are placed by row and column, so they carry no byte offset.
        EXPECT_EQ(found[0].offset, -1);
        EXPECT_TRUE(found[0].message.startsWith(QString::fromUtf8(c.words)))
            << found[0].message.toStdString();
    }
}

TEST(FareCheck, WhatIsRightIsNotReported) {
    std::vector<RouteData::FareRow> rows = cleanRoute(12);
    // Of the negative fares, -1 has a meaning of its own and passes, while -5 in the test above is
    // an error.
    rows[3].Values[5] = -1;                              // a free ride
    rows[3].Values[6] = 499;                             // doubles to 998
    rows[3].Values[40] = 999;                            // fits a cell
    rows[0].StopName = QStringLiteral("市民文化会館前"); // no 次は on the first row
    rows[1].StopName = QStringLiteral("ABCDEFGHIJKL");   // six cells
    EXPECT_TRUE(checkRows(rows).empty());
}

TEST(FareCheck, FaresThatDoubleTooWideAreToldOnceForTheRoute) {
    std::vector<RouteData::FareRow> rows = cleanRoute(12);
    // The fares 700, 500 and 810 are the ones of 500 or more, since the generated ones stop at
    // 450. One finding stands for all three, placed at the first: row 9, column 3. 500 is the
    // limit because it doubles to 1000, the first value with four digits.
    rows[8].Values[1] = 700;
    rows[10].Values[2] = 500;
    rows[11].Values[1] = 810;
    const platform::Findings found = checkRows(rows);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 9);
    EXPECT_EQ(found[0].field, QStringLiteral("3"));
    EXPECT_TRUE(found[0].message.contains(QStringLiteral("3 fare(s) in all are 500 or more")))
        << found[0].message.toStdString();
}

TEST(FareCheck, FileProblemsAreErrorsButTrailingBytesOnlyAWarning) {
    platform::Findings found = checkRows(cleanRoute(5), "xyz");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, Severity::Warning);
    EXPECT_EQ(found[0].line, 0);
    // The offset points at the first byte past the last record, which is the size of the same
    // route without its tail.
    EXPECT_EQ(found[0].offset, routeBytes(cleanRoute(5)).size());
    EXPECT_EQ(found[0].message,
              QStringLiteral("3 byte(s) after the last record are ignored; tocsv leaves them out"));

    // A single stop is too short for a route, and this is an error where the leftover bytes were a
    // warning.
    found = checkRows(cleanRoute(1));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, Severity::Error);
}

TEST(FareCheck, NamesWithTwinCodesAreNamed) {
    std::vector<RouteData::FareRow> rows = cleanRoute(3);
    // Raw name bytes go to the writer beside the rows, because encoding a name from its text could
    // not give the twin codes set below.
    std::vector<QByteArray> names;
    for (const RouteData::FareRow& row : rows) {
        names.push_back(cp932::encode(row.StopName));
    }
    // Two double-byte codes, ED4C and 8790, which the message must list in this order.
    names[2] = QByteArray("\xED\x4C\x87\x90", 4);
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(FareFile::write(rows, names, &bytes, &error));
    const platform::Findings found = FareCheck::check(FareFile::parse(bytes));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, Severity::Note);
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].field, QStringLiteral("1"));
    // The field is a column number kept as text, and columnName turns it back into words.
    EXPECT_EQ(FareCheck::columnName(found[0].field.toInt()), QStringLiteral("stop name"));
    EXPECT_TRUE(found[0].message.startsWith(QStringLiteral("the name holds code(s) ED4C, 8790")))
        << found[0].message.toStdString();
}

} // namespace
