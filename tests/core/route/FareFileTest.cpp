/*
 * Checks how fare files are written to and read from raw bytes: a little-endian 16-bit record
 * count, then for each record a name length, the name in code page 932, a ticket number and 150
 * values. FareFile::write is held to an exact layout and must leave its output alone when it
 * refuses a row. FareFile::parse gets intact and damaged input and must return both the records it
 * could read and a list of findings. Intact input comes from makeRoute and routeBytes, damaged
 * input from Hy3Bytes, and tells() matches a finding to a Problem by wording and severity.
 */
#include "core/route/FareFile.h"

#include "core/route/FareFixtures.h"
#include "core/text/Cp932.h"

#include <gtest/gtest.h>

namespace {

using platform::Severity;

/// The kinds of fault a fare file can have, each told by words no other
/// finding of the loader uses.
enum class Problem {
    // The order matters: tells() uses the value as an index into kWords, so a new kind needs its
    // words at the same position there.
    CountMissing,
    CountZero,
    CountNegative,
    CountOne,
    CountTooLarge,
    NameRunsPastEnd,
    RecordCutShort,
    RecordsMissing,
    TrailingBytes,
    NameNotCp932,
};

/// Whether the finding is the loader's word for problem, with its severity:
/// the bytes after the records, which the loader ignores, only warn.
bool tells(const platform::Finding& f, Problem problem) {
    // These are fragments rather than whole messages, so the numbers a message may carry do not
    // have to match. Each must stay specific enough to fit one kind of finding only.
    static const char* const kWords[] = {
        "the 2-byte record count is incomplete",
        "the record count is 0: the route is refused as unregistered",
        "is negative: the route is refused",
        "the record count is 1: every section is refused",
        "rows of the fare table: the route is refused",
        "runs past the end of the file",
        "is cut short by the end of the file",
        "the file ends before record",
        "after the last record are ignored",
        "holds bytes that are no code page 932 text",
    };
    const Severity severity =
        problem == Problem::TrailingBytes ? Severity::Warning : Severity::Error;
    return f.severity == severity &&
           f.message.contains(QString::fromUtf8(kWords[static_cast<int>(problem)]));
}

TEST(FareFile, WriterLaysOutCountNameTicketAndValuesLittleEndian) {
    // One row places every field: 2 bytes of count, 2 of name length, 3 of name, 2 of ticket
    // number and 300 of values, 309 in all. Values is indexed from 1, so Values[1] follows the
    // ticket number directly.
    std::vector<RouteData::FareRow> rows(1);
    rows[0].StopName = QStringLiteral("駅A");
    rows[0].TicketNo = 258;
    rows[0].Values[1] = 160;
    rows[0].Values[2] = -1;
    rows[0].Values[150] = 0x1234;
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(FareFile::write(rows, &bytes, &error)) << error.toStdString();

    // The literal is split before the A because a hex escape takes in every hex digit that follows
    // it. The length 13 is passed because the data holds zero bytes, where a plain C string would
    // end.
    QByteArray expected("\x01\x00"
                        "\x03\x00"
                        "\x89\x77"
                        "A"
                        "\x02\x01"
                        "\xA0\x00"
                        "\xFF\xFF",
                        13);
    // Values[3] to Values[149] were left at zero, which makes 147 values of 2 bytes.
    expected.append(QByteArray(2 * 147, '\0'));
    expected.append("\x34\x12", 2);
    EXPECT_EQ(bytes, expected);

    // An error about the count does not empty the result: the record is still read and equals the
    // row that was written.
    const FareFile::Parsed back = FareFile::parse(bytes);
    ASSERT_EQ(back.findings.size(), 1u); // a single stop can never be run
    EXPECT_TRUE(tells(back.findings[0], Problem::CountOne));
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0], rows[0]);
}

TEST(FareFile, WriterRefusesNamesOutsideCodePage932) {
    std::vector<RouteData::FareRow> rows(2);
    // The kanji exist in code page 932 but the emoji does not. The blank first row is accepted, so
    // the error must name row 2, counted from 1.
    rows[1].StopName = QStringLiteral("駅前😀");
    // A recognisable content shows that a refused write leaves the caller's buffer as it was,
    // without a half-built file in it.
    QByteArray bytes("untouched");
    QString error;
    EXPECT_FALSE(FareFile::write(rows, &bytes, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("row 2:"))) << error.toStdString();
    EXPECT_EQ(bytes, QByteArray("untouched"));
}

// A name with a code that encoding its text would change (ED 4C becomes
// FA 68) is written back from its bytes, unchanged.
TEST(FareFile, NameBytesAreKeptAndWrittenBackAsTheyWere) {
    const QByteArray twin("\xED\x4C", 2);
    const QByteArray file = Hy3Bytes{}.i16(2).record("A" + twin, 1).record("B", 2).bytes;
    const FareFile::Parsed parsed = FareFile::parse(file);
    ASSERT_EQ(parsed.names.size(), 2u);
    EXPECT_EQ(parsed.names[0], "A" + twin);
    EXPECT_EQ(parsed.names[1], QByteArray("B"));

    QByteArray fromText;
    QByteArray fromBytes;
    QString error;
    ASSERT_TRUE(FareFile::write(parsed.records, &fromText, &error));
    // With the names passed along, the writer takes the name bytes from them instead of encoding
    // StopName again.
    ASSERT_TRUE(FareFile::write(parsed.records, parsed.names, &fromBytes, &error));
    EXPECT_NE(fromText, file); // the text alone loses the code
    EXPECT_EQ(fromBytes, file);

    // A short cut file keeps one (blank) name per kept record.
    const FareFile::Parsed cut = FareFile::parse(Hy3Bytes{}.i16(3).record("A", 1).bytes);
    // The count promises 3 records and the file holds 1, so two empty names are added to keep
    // names and records at the same index.
    EXPECT_EQ(cut.names, (std::vector<QByteArray>{QByteArray("A"), QByteArray(), QByteArray()}));
    // Two records with one name cannot be paired, so the writer refuses them.
    EXPECT_FALSE(FareFile::write(parsed.records, {QByteArray("A")}, &fromBytes, &error));
}

TEST(FareFile, ProblemsAreFoundWhereTheyAre) {
    const QByteArray good = routeBytes(makeRoute(3, 1));
    // The count says 2 but a single record follows, giving 2 + 2 + 2 + 2 + 300 = 308 bytes. Cases
    // below add to this or compare offsets with its size.
    const QByteArray oneRecord = Hy3Bytes{}.i16(2).record("AB", 1).bytes;
    struct Expected {
        Problem problem;
        qsizetype offset;
        // Counted from 1 and compared with the finding's line; 0 stands for a problem of the file
        // as a whole.
        int record;
    };
    // Missing bytes count as zero, so an empty file also has count 0, while the single byte 03
    // gives count 3 and then lacks record 1. A cut record is reported where the file ends, but a
    // name that is too long is reported at its length field, offset 2. Records that never begin
    // get one finding, for the first of them; when the cut record is the last, as with record 3 of
    // the intact route, none follows. Broken name bytes are reported at the start of the name, 2 +
    // 2 = 4, not at the bad byte.
    const struct {
        const char* what;
        QByteArray file;
        std::vector<Expected> expected;
    } cases[] = {
        {"clean", good, {}},
        {"empty", QByteArray(), {{Problem::CountMissing, 0, 0}, {Problem::CountZero, 0, 0}}},
        {"one byte",
         QByteArray("\x03", 1),
         {{Problem::CountMissing, 1, 0}, {Problem::RecordsMissing, 1, 1}}},
        {"count 1", Hy3Bytes{}.i16(1).record("A", 1).bytes, {{Problem::CountOne, 0, 0}}},
        {"count -32768", Hy3Bytes{}.i16(-32768).bytes, {{Problem::CountNegative, 0, 0}}},
        {"count 302",
         Hy3Bytes{}.i16(302).bytes,
         {{Problem::CountTooLarge, 0, 0}, {Problem::RecordsMissing, 2, 1}}},
        {"second record missing", oneRecord, {{Problem::RecordsMissing, oneRecord.size(), 2}}},
        {"name past the end",
         Hy3Bytes{}.i16(2).i16(50).raw("ABC").bytes,
         {{Problem::NameRunsPastEnd, 2, 1}, {Problem::RecordsMissing, 7, 2}}},
        {"values cut short",
         Hy3Bytes{}.i16(2).record("AB", 1).bytes.chopped(10),
         {{Problem::RecordCutShort, oneRecord.size() - 10, 1},
          {Problem::RecordsMissing, oneRecord.size() - 10, 2}}},
        {"last value cut short", good.chopped(1), {{Problem::RecordCutShort, good.size() - 1, 3}}},
        {"name length cut short",
         oneRecord + QByteArray("\x05", 1),
         {{Problem::RecordCutShort, oneRecord.size() + 1, 2}}},
        {"trailing bytes", good + QByteArray("xyz"), {{Problem::TrailingBytes, good.size(), 0}}},
        {"broken name bytes",
         Hy3Bytes{}.i16(2).record("A\x82", 1).record("B", 2).bytes,
         {{Problem::NameNotCp932, 4, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FareFile::Parsed parsed = FareFile::parse(c.file);
        // The loop below indexes both lists, so a different size has to end the test here.
        ASSERT_EQ(parsed.findings.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const platform::Finding& f = parsed.findings[i];
            EXPECT_TRUE(tells(f, c.expected[i].problem)) << i << ": " << f.message.toStdString();
            EXPECT_EQ(f.offset, c.expected[i].offset) << i;
            EXPECT_EQ(f.line, c.expected[i].record) << i;
            // The parser is given bytes and no path, so it leaves the file and field of a finding
            // empty.
            EXPECT_TRUE(f.file.isEmpty() && f.field.isEmpty()) << i;
        }
    }
}

TEST(FareFile, ShortFileReadsMissingBytesAsZero) {
    // Count 4; the second record stops after its ticket number and two values.
    const QByteArray file =
        Hy3Bytes{}.i16(4).record("AB", 1, {210}).i16(1).raw("C").i16(7).i16(190).i16(230).bytes;
    const FareFile::Parsed parsed = FareFile::parse(file);
    ASSERT_EQ(parsed.records.size(), 4u);
    EXPECT_EQ(parsed.records[0].Values[1], 210);
    EXPECT_EQ(parsed.records[1].StopName, QStringLiteral("C"));
    EXPECT_EQ(parsed.records[1].TicketNo, 7);
    EXPECT_EQ(parsed.records[1].Values[1], 190);
    EXPECT_EQ(parsed.records[1].Values[2], 230);
    // From the third value on the file has ended, and the rest of this record must read as zero.
    for (int i = 3; i <= RouteData::kDataColumns; ++i) {
        ASSERT_EQ(parsed.records[1].Values[i], 0) << i;
    }
    EXPECT_TRUE(parsed.records[2].isBlank());
    EXPECT_TRUE(parsed.records[3].isBlank());
}

TEST(FareFile, KeepsAtMostTheRecordsAskedForButWalksThemAll) {
    // 320 stops are more than the table holds, yet the writer accepts them. The two extra bytes
    // can only be located by a parser that walks past the records it drops.
    const QByteArray file = routeBytes(makeRoute(320, 1)) + QByteArray("zz");
    const FareFile::Parsed table = FareFile::parse(file);
    EXPECT_EQ(table.records.size(), static_cast<std::size_t>(RouteData::kFareRows));
    // The second argument raises the limit on kept records; without it the limit is kFareRows.
    const FareFile::Parsed all = FareFile::parse(file, INT16_MAX);
    EXPECT_EQ(all.records.size(), 320u);
    EXPECT_EQ(all.records.back().StopName, QStringLiteral("停留所1-320"));
    // Both report the same: too many records, and the two bytes after them.
    for (const FareFile::Parsed* p : {&table, &all}) {
        ASSERT_EQ(p->findings.size(), 2u);
        EXPECT_TRUE(tells(p->findings[0], Problem::CountTooLarge));
        EXPECT_TRUE(tells(p->findings[1], Problem::TrailingBytes));
        EXPECT_EQ(p->findings[1].offset, file.size() - 2);
    }
}

} // namespace
