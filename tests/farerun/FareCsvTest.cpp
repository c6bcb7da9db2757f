/*
 * Checks the conversion of fare rows to CSV text and back. Rows built by makeRoute are written
 * with toCsv and must return equal from fromCsv; hand-written texts then probe what the reader
 * tolerates and what it refuses. On a refusal fromCsv returns false, describes the place in error
 * and leaves the caller's rows as they were.
 */
#include "farerun/FareCsv.h"

#include "farerun/FareFixtures.h"

#include <gtest/gtest.h>

namespace {

// The first five rows cover a comma, quotes, outer spaces, an empty name and half-width or vendor
// characters, and the last one also holds the two ends of the 16-bit range. No name contains a
// line break, so row r stands on line r + 1 of the split text.
std::vector<DataIo::FareRow> awkwardNames() {
    std::vector<DataIo::FareRow> rows = makeRoute(5, 2);
    rows[0].StopName = QStringLiteral("駅前, 北口");
    rows[1].StopName = QStringLiteral("\"新\"町");
    rows[2].StopName = QStringLiteral(" 空白つき ");
    rows[3].StopName = QString();
    rows[4].StopName = QStringLiteral("ｶﾀｶﾅ①髙島屋　前");
    rows[4].Values[150] = -32768;
    rows[4].TicketNo = 32767;
    return rows;
}

TEST(FareCsv, RoundTripKeepsEveryFieldAndQuotesWhereNeeded) {
    const std::vector<DataIo::FareRow> rows = awkwardNames();
    const QByteArray csv = FareCsv::toCsv(rows);
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines[0], FareCsv::header().toUtf8());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"駅前, 北口\",1,").toUtf8()));
    // A quoted field doubles its inner quotes: the opening quote plus a doubled one give three in
    // a row before 新, and two follow it.
    EXPECT_TRUE(lines[2].startsWith(QByteArray("\"\"\"") + QStringLiteral("新").toUtf8() + "\"\""));
    EXPECT_TRUE(lines[4].startsWith(",4,"));

    std::vector<DataIo::FareRow> back;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(csv, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);
}

TEST(FareCsv, ShortHeaderEmptyFieldsBomAndCrLfAreAccepted) {
    // The header may stop before the last data column and may use capitals. Columns it leaves out,
    // empty fields and a lone blank all read as 0, and the blank last line is not taken for a
    // stop.
    const QByteArray csv =
        "\xEF\xBB\xBF"
        "Stop Name,Ticket Number,c1,c2,c3\r\n" +
        QStringLiteral("みどり台駅前,1,,,\r\n市役所前,2,170, ,\r\n\r\n").toUtf8();
    std::vector<DataIo::FareRow> rows;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(csv, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].StopName, QStringLiteral("みどり台駅前"));
    EXPECT_TRUE(rows[0].Values == DataIo::FareRow{}.Values);
    EXPECT_EQ(rows[1].TicketNo, 2);
    EXPECT_EQ(rows[1].Values[1], 170);
    for (int i = 2; i <= DataIo::kDataColumns; ++i) {
        ASSERT_EQ(rows[1].Values[i], 0) << i;
    }
}

TEST(FareCsv, FaultsNameTheirLineAndLeaveTheRowsAlone) {
    const QString head = QStringLiteral("stop name,ticket number,c1,c2\n");
    const QString two = QStringLiteral("A,1,0,0\n");
    QString tooMany = head;
    for (int r = 0; r <= DataIo::kFareRows; ++r) {
        tooMany += QStringLiteral("S%1,%1,0,0\n").arg(r);
    }
    const struct {
        const char* what;
        QByteArray csv;
        const char* start; ///< the error's first words
    } cases[] = {
        {"nothing", QByteArray(), "line 1: the header line is missing"},
        {"wrong header", "name,ticket,c1\nA,1,0\nB,2,0\n", "line 1: the header must be"},
        {"header skips a column", "stop name,ticket number,c1,c3\n", "line 1: the header must be"},
        {"field count", (head + two + QStringLiteral("B,2,0\n")).toUtf8(),
         "line 3: the line has 3 field(s) where the header has 4"},
        {"not a number", (head + two + QStringLiteral("B,2,1x0,0\n")).toUtf8(),
         "line 3, column 3: \"1x0\" is not a whole number"},
        {"out of range", (head + two + QStringLiteral("B,2,0,40000\n")).toUtf8(),
         "line 3, column 4: 40000 is larger than 32767, the largest value a fare file holds"},
        {"ticket", (head + QStringLiteral("B,-,0,0\n") + two).toUtf8(),
         "line 2, column 2: \"-\" is not a whole number"},
        {"open quote", (head + two + QStringLiteral("\"B,2,0,0\nC,3,0,0\n")).toUtf8(),
         "line 3: a quoted field is not closed"},
        {"text after quote", (head + QStringLiteral("\"B\"x,2,0,0\n") + two).toUtf8(),
         "line 2: text after the closing quote"},
        {"stray quote", (head + QStringLiteral("B\"x,2,0,0\n") + two).toUtf8(),
         "line 2: a quote inside an unquoted field"},
        {"emoji", (head + two + QStringLiteral("駅😀,2,0,0\n")).toUtf8(),
         "line 3, column 1: the stop name"},
        {"one stop", (head + two).toUtf8(), "line 2: 1 stop(s); a route needs at least 2"},
        {"too many stops", tooMany.toUtf8(), "line 303: more than 301 stops"},
        {"not UTF-8", head.toUtf8() + two.toUtf8() + "\x83\x65,2,0,0\n",
         "line 3: the text is not UTF-8"},
        {"line count across a quoted line break",
         (head + QStringLiteral("\"A\nB\",1,0,0\nC,2,x,0\n")).toUtf8(), "line 4, column 3:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows start out filled, so a reader that cleared or partly filled them before finding
        // the fault would fail the comparison below.
        std::vector<DataIo::FareRow> rows = makeRoute(1, 1);
        QString error;
        EXPECT_FALSE(FareCsv::fromCsv(c.csv, &rows, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.start))) << error.toStdString();
        EXPECT_EQ(rows, makeRoute(1, 1));
    }
}

} // namespace
