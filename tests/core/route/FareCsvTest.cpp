/*
 * Exercises reading and writing a fare table as CSV: round trips, the wording and place of errors,
 * text encodings and limits on input. A round trip writes rows with toCsv and reads them back with
 * fromCsv, either into plain rows or into a table that also keeps the raw name bytes and the
 * encoding found. Failed reads are checked for the line, and where there is one the column, that
 * they name. The long inputs are sized around the 64 KiB pieces the reader takes, so that a
 * character or a change of encoding falls on a chosen side of a border.
 */
#include "core/route/FareCsv.h"

#include "core/route/FareFixtures.h"
#include "core/text/Cp932.h"

#include <QIODevice>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Names that strain the CSV format: a comma, quotes, spaces at both ends, no name at all, and
// half-width and vendor characters of code page 932. The last row also holds the smallest and the
// largest 16-bit value, the first of them in the last data column.
std::vector<RouteData::FareRow> awkwardNames() {
    std::vector<RouteData::FareRow> rows = makeRoute(5, 2);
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
    const std::vector<RouteData::FareRow> rows = awkwardNames();
    const QByteArray csv = FareCsv::toCsv(rows);
    // Splitting at line feeds works because none of these names holds a line break, so lines[r] is
    // row r and lines[0] the header.
    const QList<QByteArray> lines = csv.split('\n');
    // The value in column 150 makes every column used, so the written header is the full one.
    EXPECT_EQ(lines[0], FareCsv::header().toUtf8());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"駅前, 北口\",1,").toUtf8()));
    // An opening quote, then each quote of the name doubled: \"新\" in the name starts the field
    // with three quotes and has two after 新.
    EXPECT_TRUE(lines[2].startsWith(QByteArray("\"\"\"") + QStringLiteral("新").toUtf8() + "\"\""));
    // An empty name is written as an empty field without quotes.
    EXPECT_TRUE(lines[4].startsWith(",4,"));

    std::vector<RouteData::FareRow> back;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(csv, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);
}

TEST(FareCsv, ShortHeaderEmptyFieldsBomAndCrLfAreAccepted) {
    // Tolerated here: a byte order mark, capitals in the header, CR LF line ends, empty or blank
    // number fields, and an empty line at the end, which adds no row.
    const QByteArray csv =
        "\xEF\xBB\xBF"
        "Stop Name,Ticket Number,c1,c2,c3\r\n" +
        QStringLiteral("みどり台駅前,1,,,\r\n市役所前,2,170, ,\r\n\r\n").toUtf8();
    std::vector<RouteData::FareRow> rows;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(csv, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].StopName, QStringLiteral("みどり台駅前"));
    // The three empty fields read as 0, the same as a default row; no error is raised for them.
    EXPECT_TRUE(rows[0].Values == RouteData::FareRow{}.Values);
    EXPECT_EQ(rows[1].TicketNo, 2);
    EXPECT_EQ(rows[1].Values[1], 170);
    for (int i = 2; i <= RouteData::kDataColumns; ++i) {
        ASSERT_EQ(rows[1].Values[i], 0) << i;
    }
}

TEST(FareCsv, FaultsNameTheirLineAndLeaveTheRowsAlone) {
    const QString head = QStringLiteral("stop name,ticket number,c1,c2\n");
    const QString two = QStringLiteral("A,1,0,0\n");
    QString tooMany = head;
    for (int r = 0; r <= RouteData::kFareRows; ++r) {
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
        // Read as UTF-8, which goes further, and named where that ends.
        {"UTF-8, then code page 932",
         (head + QStringLiteral("駅,1,0,0\n")).toUtf8() + "\x83\x65,2,0,0\n",
         "line 3: the text is neither UTF-8 nor code page 932"},
        {"marked UTF-8", "\xEF\xBB\xBF" + head.toUtf8() + two.toUtf8() + "\x83\x65,2,0,0\n",
         "line 3: the text is not UTF-8"},
        {"neither", head.toUtf8() + two.toUtf8() + "\x83,2,0,0\n",
         "line 3: the text is neither UTF-8 nor code page 932"},
        {"code page 932 ending in a lead byte", head.toUtf8() + two.toUtf8() + "\x83\x65,2,0,\x83",
         "line 3: the text is neither UTF-8 nor code page 932"},
        {"line count across a quoted line break",
         (head + QStringLiteral("\"A\nB\",1,0,0\nC,2,x,0\n")).toUtf8(), "line 4, column 3:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One known row stands in the output beforehand, so the last check can show that a failed
        // read left it as it was.
        std::vector<RouteData::FareRow> rows = makeRoute(1, 1);
        QString error;
        EXPECT_FALSE(FareCsv::fromCsv(c.csv, &rows, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.start))) << error.toStdString();
        EXPECT_EQ(rows, makeRoute(1, 1));
    }
}

// Stop names as fare files hold them: codes with a twin, a backslash, text.
TEST(FareCsv, NamesKeepEveryCodeThroughEscapes) {
    // A code that has a twin would come back as the other code if the CSV held its character
    // alone, so it is written as a backslash and four hex digits. 8790 becomes \\8790, while 81E0,
    // its twin, is written as ≒. Since the backslash starts an escape, one in a name is doubled: a
    // backslash followed by ED4C gives three backslashes and ED4C.
    const struct {
        const char* what;
        QByteArray name;
        QString field; ///< how the CSV writes it
    } cases[] = {
        {"plain", cp932::encode(QStringLiteral("駅前")), QStringLiteral("駅前")},
        {"NEC-selected IBM extension", QByteArray("A\xED\x4C", 3), QStringLiteral("A\\ED4C")},
        {"NEC row 13 twin of a JIS symbol", QByteArray("\x87\x90\x81\xE0", 4),
         QStringLiteral("\\8790≒")},
        {"backslash", QByteArray("C:\\x", 4), QStringLiteral("C:\\\\x")},
        {"backslash before a twin", QByteArray("\\\xED\x4C", 3), QStringLiteral("\\\\\\ED4C")},
        // Quoted line breaks of each kind, every byte of them kept.
        {"line breaks", QByteArray("A\r\nB\rC\nD\r\n"), QStringLiteral("A\r\nB\rC\nD\r\n")},
    };
    std::vector<RouteData::FareRow> rows = makeRoute(static_cast<int>(std::size(cases)), 3);
    std::vector<QByteArray> names;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row holds the decoded text and the names list the raw bytes, in the same order. Both
        // are compared after the round trip, as equal text alone would not show that a code was
        // swapped for its twin.
        rows[i].StopName = cp932::decode(cases[i].name);
        names.push_back(cases[i].name);
        EXPECT_EQ(FareCsv::nameText(cases[i].name), cases[i].field) << cases[i].what;
    }
    // The table form of the result is needed here because it returns the raw names next to the
    // rows.
    FareCsv::Table back;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(FareCsv::toCsv(rows, names), &back, &error))
        << error.toStdString();
    EXPECT_EQ(back.names, names);
    EXPECT_EQ(back.rows, rows);
}

TEST(FareCsv, AnEscapeMustNameATwoByteCode) {
    const QString head = QStringLiteral("stop name,ticket number\nA,1\n");
    // In turn: digits that are not hex, too few digits, a value that fits in one byte, a backslash
    // at the end of the field, and a two-byte code to which code page 932 assigns no character.
    for (const char* field : {"\\ZZZZ", "\\41", "\\0041", "x\\", "\\8240"}) {
        SCOPED_TRACE(field);
        FareCsv::Table table;
        QString error;
        EXPECT_FALSE(
            FareCsv::fromCsv((head + QString::fromUtf8(field) + ",2\n").toUtf8(), &table, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 3, column 1: \"")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("is no code escape"))) << error.toStdString();
    }
}

TEST(FareCsv, TrailingZeroColumnsAreLeftOutUnlessAllAreAsked) {
    std::vector<RouteData::FareRow> rows(3);
    // Even a table of zeros keeps one data column.
    EXPECT_EQ(FareCsv::usedColumns(rows), 1);
    rows[1].Values[3] = 170;
    rows[2].Values[2] = -1;
    // The widest row decides: row 2 reaches column 3 and row 3 only column 2, so three columns are
    // written. A negative value counts as used like any other.
    EXPECT_EQ(FareCsv::usedColumns(rows), 3);
    const QList<QByteArray> lines = FareCsv::toCsv(rows).split('\n');
    EXPECT_EQ(lines[0], QByteArray("stop name,ticket number,c1,c2,c3"));
    // Row 2 as text: an empty name, ticket 0, zeros for c1 and c2, which must stay to hold the
    // place, then 170 in c3.
    EXPECT_EQ(lines[2], QByteArray(",0,0,0,170"));
    EXPECT_EQ(FareCsv::toCsv(rows, true).split('\n')[0], FareCsv::header().toUtf8());

    // And back: the columns left out read as 0.
    std::vector<RouteData::FareRow> back;
    QString error;
    rows[0].TicketNo = 1; // two stops at least, with something to tell them by
    ASSERT_TRUE(FareCsv::fromCsv(FareCsv::toCsv(rows), &back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);
}

// Outside text in a message stays as written: nothing in it is read as a
// placeholder of the message.
TEST(FareCsv, MessagesShowFieldsAsWritten) {
    const QString head = QStringLiteral("stop name,ticket number,c1\nA,1,0\n");
    // Field text such as %1 or %2%3 looks like a placeholder of QString::arg, so filling a message
    // in several passes would put other values into it. The long negative number is too large for
    // any built-in integer type, yet it must be told as out of range with all its digits, not as
    // text that is no number.
    const struct {
        QString row;
        QString error;
    } cases[] = {
        {QStringLiteral("B,2,%1x"),
         QStringLiteral("line 3, column 3: \"%1x\" is not a whole number")},
        {QStringLiteral("B,%2%3,0"),
         QStringLiteral("line 3, column 2: \"%2%3\" is not a whole number")},
        {QStringLiteral("%1😀,2,0"),
         QStringLiteral("line 3, column 1: the stop name \"%1😀\" holds characters that code page "
                        "932 cannot hold")},
        {QStringLiteral("B,2,99999"),
         QStringLiteral("line 3, column 3: 99999 is larger than 32767, the largest value a fare "
                        "file holds")},
        {QStringLiteral("B,2,-123456789012345678901234567890"),
         QStringLiteral("line 3, column 3: -123456789012345678901234567890 is smaller than "
                        "-32768, the smallest value a fare file holds")},
    };
    for (const auto& c : cases) {
        std::vector<RouteData::FareRow> rows;
        QString error;
        EXPECT_FALSE(FareCsv::fromCsv((head + c.row + QLatin1Char('\n')).toUtf8(), &rows, &error));
        // The whole message is compared, not just its start, so a placeholder replaced near the
        // end is noticed too.
        EXPECT_EQ(error, c.error);
    }
}

TEST(FareCsv, SpreadsheetCellsPastTheLastColumnAreIgnoredWhenEmpty) {
    // Spreadsheets tend to pad lines with empty cells. The header has five fields, but the last
    // two are empty, so three columns count; the record with two extra empty cells and the one
    // with exactly three fields are both accepted.
    const QByteArray csv = "stop name,ticket number,c1,,\nA,1,5,,\nB,2,6\n";
    std::vector<RouteData::FareRow> rows;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(csv, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Values[1], 6);

    QString wide = QStringLiteral("stop name,ticket number\nA,1\nB,2");
    for (int i = 0; i < RouteData::kDataColumns; ++i) {
        wide += QStringLiteral(",0");
    }
    EXPECT_FALSE(FareCsv::fromCsv((wide + QStringLiteral(",7\n")).toUtf8(), &rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3, column 153: a fare file has 152 columns")))
        << error.toStdString();
}

/// An input without end: a header, then the same line over and over. It
/// counts what it hands out.
class EndlessCsv : public QIODevice {
public:
    // Opens itself, so it can be read at once. The line must not be empty, because its size is
    // used as a divisor.
    EndlessCsv(QByteArray head, QByteArray line) : head_(std::move(head)), line_(std::move(line)) {
        open(QIODevice::ReadOnly);
    }
    // A sequential device has no size to ask for and no seeking, so the reader can tell that there
    // is too much only by reading.
    bool isSequential() const override { return true; }
    // Both the position in the stream and the count the test looks at. It includes bytes that
    // QIODevice fetched ahead into its buffer.
    qint64 given = 0;

protected:
    // Fills the whole request and does not report an end. With a head of 24 bytes, byte 24 is the
    // first of the line, and from there the remainder repeats the line for ever.
    qint64 readData(char* data, qint64 max) override {
        for (qint64 i = 0; i < max; ++i, ++given) {
            data[i] =
                given < head_.size() ? head_[given] : line_[(given - head_.size()) % line_.size()];
        }
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray head_;
    QByteArray line_;
};

// Reading stops as soon as the input cannot be a fare file any more, so
// neither many records nor one endless line fill the memory.
TEST(FareCsv, ReadingStopsAtTheFirstRecordAFareFileCannotHold) {
    // Each case grows without end in one direction: records, fields in a record, a name, or a
    // number. The first three use a head that ends with a line break; the last ends inside a
    // record, so that the digits fall into the ticket field.
    const struct {
        const char* what;
        QByteArray head, line;
        const char* error;
    } cases[] = {
        {"records", "stop name,ticket number,c1\n", "S,1,0\n",
         "line 303: more than 301 stops, the rows of the fare table"},
        {"fields", "stop name,ticket number\n", "0,", "line 2, column 153: a fare file has"},
        {"a name", "stop name,ticket number\n", "A", "line 2, column 1: the field is longer than"},
        {"a number", "stop name,ticket number\nA,", "1", "line 2, column 2: the field is longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndlessCsv in(c.head, c.line);
        FareCsv::Table table;
        QString error;
        EXPECT_FALSE(FareCsv::read(in, &table, &error));
        EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        // The bound leaves room for the pieces and buffers read ahead, but shows that the reader
        // gave up early. A reader that first collected all the input would not come back at all.
        EXPECT_LT(in.given, 1024 * 1024);
    }
}

TEST(FareCsv, LongFilesReadAcrossPiecesAndACutCharacterIsNoUtf8) {
    std::vector<RouteData::FareRow> rows = makeRoute(RouteData::kFareRows, 4);
    for (RouteData::FareRow& row : rows) {
        // Adds 40 * 3 characters of 3 bytes each, 360 bytes to a name and over 100,000 to the 301
        // rows. The assertion below makes sure that the whole is longer than four pieces.
        row.StopName = QStringLiteral("停留所").repeated(40) + row.StopName;
    }
    const QByteArray csv = FareCsv::toCsv(rows);
    ASSERT_GT(csv.size(), 4 * 64 * 1024);
    std::vector<RouteData::FareRow> back;
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(csv, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);

    const QByteArray cut =
        QStringLiteral("stop name,ticket number\nA,1\n駅,2\n").toUtf8() + "\xE9\xA7";
    EXPECT_FALSE(FareCsv::fromCsv(cut, &back, &error));
    EXPECT_EQ(error, QStringLiteral("line 4: the text is not UTF-8"));
}

/// The bytes of a CSV of rows in code page 932, as a spreadsheet on a
/// Japanese system saves it.
QByteArray inCp932(const std::vector<RouteData::FareRow>& rows) {
    return cp932::encode(QString::fromUtf8(FareCsv::toCsv(rows)));
}

// A CSV that is not UTF-8 reads as code page 932, also when its first bytes
// that are not ASCII come late or a character lies across the pieces the
// reader takes; UTF-8 and plain ASCII read as UTF-8.
TEST(FareCsv, TextThatIsNotUtf8ReadsAsCodePage932) {
    std::vector<RouteData::FareRow> japanese = makeRoute(3, 1);
    japanese[1].StopName = QStringLiteral("ｶﾀｶﾅ①髙島屋　前\\");
    std::vector<RouteData::FareRow> ascii = makeRoute(2, 2);
    ascii[0].StopName = QStringLiteral("North Gate");
    ascii[1].StopName = QStringLiteral("C:\\x");
    // Long: ASCII names for more than the first piece of 64 KiB, then names
    // of two-byte characters, one of them across the end of a piece.
    std::vector<RouteData::FareRow> late = makeRoute(RouteData::kFareRows, 3);
    for (std::size_t k = 0; k < late.size(); ++k) {
        late[k].StopName =
            k < 150 ? QStringLiteral("stop%1").arg(k) : QStringLiteral("停留所%1").arg(k);
    }
    constexpr qsizetype kPiece = 64 * 1024;
    // Finds a name that starts in the third piece or later, by its position in the encoded bytes,
    // since that is what the reader cuts up.
    const qsizetype nameAt = inCp932(late).indexOf(cp932::encode(QStringLiteral("停")), 2 * kPiece);
    ASSERT_GT(nameAt, 2 * kPiece);
    // Moves the bytes so that the end of the third piece cuts the first
    // character of that name in two.
    late[0].StopName += QString(3 * kPiece - 1 - nameAt, QLatin1Char('x'));
    const QByteArray lateBytes = inCp932(late);
    // Guards the setup: the two bytes on either side of the border are the one character 停. If
    // this or the next check failed, the long case would no longer test what it is meant to.
    ASSERT_EQ(lateBytes.mid(3 * kPiece - 1, 2), cp932::encode(QStringLiteral("停")));
    const QByteArray firstPiece = lateBytes.left(kPiece);
    ASSERT_TRUE(std::all_of(firstPiece.begin(), firstPiece.end(),
                            [](char b) { return static_cast<unsigned char>(b) < 0x80; }));

    // ASCII is the same bytes in both encodings, so a pure ASCII file is expected to be told as
    // UTF-8 even when it went through code page 932.
    const struct {
        const char* what;
        QByteArray csv;
        std::vector<RouteData::FareRow> rows;
        FareCsv::Encoding encoding;
    } cases[] = {
        {"code page 932", inCp932(japanese), japanese, FareCsv::Encoding::Cp932},
        {"UTF-8", FareCsv::toCsv(japanese), japanese, FareCsv::Encoding::Utf8},
        {"ASCII", FareCsv::toCsv(ascii), ascii, FareCsv::Encoding::Utf8},
        {"ASCII in code page 932", inCp932(ascii), ascii, FareCsv::Encoding::Utf8},
        {"long, not ASCII only later", lateBytes, late, FareCsv::Encoding::Cp932},
        {"long UTF-8", FareCsv::toCsv(late), late, FareCsv::Encoding::Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FareCsv::Table table;
        QString error;
        ASSERT_TRUE(FareCsv::fromCsv(c.csv, &table, &error)) << error.toStdString();
        EXPECT_EQ(table.rows, c.rows);
        EXPECT_EQ(table.encoding, c.encoding);
    }

    // Once the text has read as UTF-8, a later piece (past the one that
    // decided) must be UTF-8 too.
    QByteArray mixed = FareCsv::toCsv(late);
    // The number, from 0, of the piece with the first bytes that are not ASCII. Up to there the
    // text could still be either encoding.
    const qsizetype deciding = mixed.indexOf(QStringLiteral("停").toUtf8()) / kPiece;
    // The search starts at the piece after the deciding one, so that the foreign bytes arrive when
    // the encoding is settled.
    const qsizetype laterName =
        mixed.indexOf(QStringLiteral("停留所").toUtf8(), (deciding + 1) * kPiece);
    ASSERT_GT(laterName, 0);
    // Replaces the three characters, 9 bytes in UTF-8, by their 6 bytes in code page 932. What
    // stands before them is untouched, so laterName still serves to count the lines below.
    mixed.replace(laterName, 9, cp932::encode(QStringLiteral("停留所")));
    FareCsv::Table none;
    QString fault;
    EXPECT_FALSE(FareCsv::fromCsv(mixed, &none, &fault));
    EXPECT_EQ(fault, QStringLiteral("line %1: the text is not UTF-8")
                         .arg(mixed.left(laterName).count('\n') + 1));

    // Only the end is not ASCII: a whole code page 932 character is read so.
    FareCsv::Table table;
    // The byte 89 can only continue a character in UTF-8, not start one, so this text has to be
    // read as code page 932. The last record has no line break after it and still counts as the
    // third row.
    QString error;
    ASSERT_TRUE(FareCsv::fromCsv(QByteArray("stop name,ticket number\nA,1\nB,2\n\x89\x77,3"),
                                 &table, &error))
        << error.toStdString();
    EXPECT_EQ(table.encoding, FareCsv::Encoding::Cp932);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[2].StopName, cp932::decode("\x89\x77"));
}

// Written in code page 932 the CSV reads back as it was; a character the
// code page cannot hold is refused on its line.
TEST(FareCsv, TheCsvInCodePage932ReadsBackAndNamesTheLineOfWhatItCannotHold) {
    std::vector<RouteData::FareRow> rows = makeRoute(4, 5);
    // A line break and quotes inside a name: the record covers two lines, and the line numbers of
    // those after it shift by one.
    rows[1].StopName = QStringLiteral("\"新\"町\n二丁目");
    rows[3].StopName = QStringLiteral("駅前");
    const QByteArray utf8 = FareCsv::toCsv(rows);
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(FareCsv::toCp932(utf8, &bytes, &error)) << error.toStdString();
    // The bytes match a plain encoding of the whole text, so the conversion adds or changes
    // nothing of its own.
    EXPECT_EQ(bytes, cp932::encode(QString::fromUtf8(utf8)));
    std::vector<RouteData::FareRow> back;
    ASSERT_TRUE(FareCsv::fromCsv(bytes, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, rows);

    // Row 4 starts on line 6, after the line break in the name of row 2.
    rows[3].StopName = QStringLiteral("駅") + QChar(0xFFFD);
    // A marker in place of a result, to show that a refused conversion leaves the output as it
    // was.
    bytes = "unchanged";
    EXPECT_FALSE(FareCsv::toCp932(FareCsv::toCsv(rows), &bytes, &error));
    EXPECT_EQ(error, QStringLiteral("line 6: the text holds characters that code page 932 cannot "
                                    "hold"));
    EXPECT_EQ(bytes, "unchanged");
}

} // namespace
