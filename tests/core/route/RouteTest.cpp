/*
 * Checks the editable Route model against the file formats it is read from and written to. Most
 * tests build bytes with Hy3Bytes or routeBytes, read them with Route::fromFareFile, and compare
 * what comes out again with the bytes, with FareFile::parse or with FareCheck::check. The raw
 * bytes of a stop name are the value that counts, while its text is decoded from them. Stops,
 * fares and columns are numbered from 1, whereas the vectors from makeRoute start at 0.
 */
#include "core/route/Route.h"

#include "core/platform/RunError.h"
#include "core/route/FareFixtures.h"
#include "core/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using RouteData::Route;
using RouteData::Stop;

// A file that cannot be opened gives the same empty array as an empty file; the callers notice
// because they demand at least two stops or some announcements.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns findings into lines of text so that two lists can be compared and a difference can be read
// in the test output. The file of a finding is left out, so findings that differ only there
// compare as equal.
QStringList describe(const platform::Findings& findings) {
    // The numeric value of the severity is the index, so this array must follow the order of the
    // enum and have a text for each value that occurs.
    static const char* const kSeverity[] = {"error", "warning", "note"};
    QStringList out;
    for (const platform::Finding& f : findings) {
        // The last arg call fills %3 and %4 in one pass, so a percent sign with a digit inside the
        // field text is not taken for a placeholder of the message.
        out << QStringLiteral("%1 row %2 column %3: %4")
                   .arg(QLatin1String(kSeverity[static_cast<int>(f.severity)]))
                   .arg(f.line)
                   .arg(f.field, f.message);
    }
    return out;
}

// Every sample route comes back byte for byte through the model, its fare
// file and its announcement list alike.
TEST(Route, EverySampleFileComesBackByteForByte) {
    const QDir samples(QStringLiteral(FARE417_SAMPLES));
    const QStringList fareFiles = samples.entryList({QStringLiteral("*.hy3")}, QDir::Files);
    const QStringList lists = samples.entryList({QStringLiteral("*tp.csv")}, QDir::Files);
    // Without these two lower bounds an empty or misplaced sample folder would let the loops below
    // pass without checking anything.
    ASSERT_GE(fareFiles.size(), 2);
    ASSERT_GE(lists.size(), 2);
    for (const QString& name : fareFiles) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = readAll(samples.filePath(name));
        // Starts with one finding in it, so the list is empty afterwards only if fromFareFile
        // replaces what the caller passed in.
        platform::Findings issues(1);
        const Route route = Route::fromFareFile(bytes, &issues);
        EXPECT_TRUE(issues.empty());
        EXPECT_GE(route.stopCount(), 2);
        EXPECT_FALSE(route.stop(1).name().isEmpty());
        QByteArray written;
        QString error;
        ASSERT_TRUE(route.writeFareFile(&written, &error)) << error.toStdString();
        EXPECT_EQ(written, bytes);
    }
    for (const QString& name : lists) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = readAll(samples.filePath(name));
        Route route;
        const Announcements::TapeRead read = route.readAnnouncementList(bytes);
        EXPECT_TRUE(read.findings.empty());
        // The list is handed over twice, in the returned value and in the route itself, and the
        // two must agree.
        EXPECT_EQ(route.announcements, read.entries);
        EXPECT_FALSE(route.announcements.empty());
        QByteArray written;
        QString error;
        ASSERT_TRUE(route.writeAnnouncementList(&written, &error)) << error.toStdString();
        EXPECT_EQ(written, bytes);
    }
}

// What the text alone would lose stays: codes with a twin, every column,
// negative values, records past the 301 rows of the table.
TEST(Route, AFareFileWithoutIssuesComesBackByteForByte) {
    const QByteArray twins("\xED\x4C\xFA\x68\x87\x90", 6); // NEC-selected IBM, IBM, NEC
    std::vector<int> values(RouteData::kDataColumns);
    for (int i = 0; i < RouteData::kDataColumns; ++i) {
        // Index 0 gets -1, index 1 gets 32766 and index 2 gets -3, so neighbouring columns differ
        // in sign and size and a shifted or swapped column would show.
        values[static_cast<size_t>(i)] = i % 2 == 0 ? -1 - i : 32767 - i;
    }
    Hy3Bytes wide;
    wide.i16(305);
    for (int r = 1; r <= 305; ++r) {
        wide.record(cp932::encode(QStringLiteral("停留所%1").arg(r)), r, {r, -1, 0, r * 10});
    }
    const struct {
        const char* what;
        QByteArray bytes;
        int stops;
    } cases[] = {
        {"names with twin codes and an empty one",
         Hy3Bytes().i16(3).record(twins, 1).record(QByteArray(), 2).record("ABC", -7).bytes, 3},
        {"every column used, extremes and -1",
         Hy3Bytes().i16(2).record("a", 1, values).record("b", 2, values).bytes, 2},
        {"more records than the table has rows", wide.bytes, 305},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Findings issues;
        const Route route = Route::fromFareFile(c.bytes, &issues);
        EXPECT_EQ(route.stopCount(), c.stops);
        QByteArray written;
        QString error;
        ASSERT_TRUE(route.writeFareFile(&written, &error)) << error.toStdString();
        EXPECT_EQ(written, c.bytes);
        // Equal bytes alone could hide a value that reading drops in the same way each time, so
        // the reread model is compared as well.
        EXPECT_EQ(Route::fromFareFile(written), route);
    }

    const Route route = Route::fromFareFile(cases[0].bytes);
    EXPECT_EQ(route.stop(1).nameBytes, twins);
    EXPECT_EQ(route.stop(1).name(), cp932::decode(twins));
    // Guards the test data: if encoding the decoded name gave the same bytes, the first case would
    // no longer prove that the raw bytes are kept.
    EXPECT_NE(cp932::encode(route.stop(1).name()), twins); // the text alone would change them
    EXPECT_EQ(route.stop(3).ticketNo, -7);
    const Route fromWide = Route::fromFareFile(cases[2].bytes);
    EXPECT_EQ(fromWide.stop(305).name(), QStringLiteral("停留所305"));
    // The fourth value of record r is r * 10, so stop 305 has the fare 3050 in its fourth fare
    // column.
    EXPECT_EQ(fromWide.stop(305).fare(4), 3050);
}

// A file the reader fills in reads as the loader reads it, with the issues.
TEST(Route, AFaultyFareFileReadsAsTheLoaderFillsItInAndTellsTheIssues) {
    // The count promises three stops, but the file ends two bytes into the second record. The
    // route still has three stops, with empty names and zeros where nothing could be read.
    const QByteArray cut =
        Hy3Bytes().i16(3).record("a", 1, {5}).raw(QByteArray("\x02\x00", 2)).bytes;
    platform::Findings issues;
    const Route route = Route::fromFareFile(cut, &issues);
    ASSERT_EQ(route.stopCount(), 3);
    EXPECT_EQ(route.stop(1).fare(1), 5);
    EXPECT_TRUE(route.stop(3).nameBytes.isEmpty());
    EXPECT_EQ(route.stop(3).fare(1), 0);
    const FareFile::Parsed parsed = FareFile::parse(cut);
    EXPECT_EQ(issues, parsed.findings);
    EXPECT_FALSE(issues.empty());
}

TEST(Route, AStopNamesItsColumnsAndRefusesWhatItCannotHold) {
    Route route = Route::fromFareFile(routeBytes(makeRoute(3, 2)));
    Stop& stop = route.stop(2);
    // Stop 2 is element 1 of the vector.
    const RouteData::FareRow row = makeRoute(3, 2)[1];
    EXPECT_EQ(stop.row(), row);
    EXPECT_EQ(stop.fare(1), row.Values[1]);
    EXPECT_EQ(stop.fare(30), row.Values[30]);
    // The columns of a stop follow one another: 1 to 30 are fares, 31 is the step sound class and
    // 32 is the distance.
    EXPECT_EQ(stop.stepSoundClass(), row.Values[31]);
    EXPECT_EQ(stop.distance(), row.Values[32]);
    EXPECT_EQ(route.rows(), makeRoute(3, 2));

    stop.setFare(30, -1);
    stop.setStepSoundClass(3);
    stop.setDistance(42);
    EXPECT_EQ(stop.columns[30], -1);
    EXPECT_EQ(stop.columns[31], 3);
    EXPECT_EQ(stop.columns[32], 42);

    // Column 31 exists but is no fare, so the fare accessors must refuse it just as they refuse 0
    // and -1.
    for (int cell : {0, 31, -1}) {
        EXPECT_THROW(stop.fare(cell), platform::RunError) << cell;
        EXPECT_THROW(stop.setFare(cell, 1), platform::RunError) << cell;
    }
    for (int r : {0, 4}) {
        EXPECT_THROW(route.stop(r), platform::RunError) << r;
    }

    const QByteArray before = stop.nameBytes;
    // The first character has no code in CP932. The setter reports this by returning false, not by
    // throwing, and leaves the old bytes in place rather than storing a replacement character.
    EXPECT_FALSE(stop.setName(QStringLiteral("𠮷野")));
    EXPECT_EQ(stop.nameBytes, before);
    EXPECT_TRUE(stop.setName(QStringLiteral("市役所前")));
    EXPECT_EQ(stop.nameBytes, cp932::encode(QStringLiteral("市役所前")));
}

TEST(Route, WritingFailsAsTheFareFileCannotHoldIt) {
    Route route = Route::fromFareFile(routeBytes(makeRoute(2, 1)));
    // Set directly on the bytes, past setName, to get a name of 65536 bytes, one more than the
    // longest a record can hold.
    route.stop(2).nameBytes = QByteArray(FareFile::kMaxNameBytes + 1, 'x');
    QByteArray out("kept");
    QString error;
    EXPECT_FALSE(route.writeFareFile(&out, &error));
    // A failed write must not touch the output, so a caller never ends up with half a file in it.
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_EQ(error, QStringLiteral("row 2: the stop name is 65536 bytes long, more than 65535"));
}

// The check of a route is the check of its fare file: the same findings, the
// refused counts among them.
TEST(Route, TheCheckOfARouteIsTheCheckOfItsFareFile) {
    std::vector<RouteData::FareRow> faulty = makeRoute(4, 1);
    faulty[1].TicketNo = 9;
    faulty[2].Values[3] = 1200;
    faulty[2].Values[40] = -9;
    faulty[3].StopName = QStringLiteral("とても長い停留所の名前です");
    const struct {
        const char* what;
        QByteArray bytes;
        int findings;
    } cases[] = {
        {"a route with faults", routeBytes(faulty), 4},
        {"a clean route", routeBytes(makeRoute(3, 0)), 0},
        {"one stop", routeBytes(makeRoute(1, 0)), 1},
        {"no stop", routeBytes({}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The route and the parsed file take different ways to the check, and the texts must match
        // in content and in order.
        const QStringList fromRoute = describe(RouteData::check(Route::fromFareFile(c.bytes)));
        EXPECT_EQ(fromRoute, describe(FareCheck::check(FareFile::parse(c.bytes))));
        EXPECT_EQ(fromRoute.size(), c.findings) << fromRoute.join(QLatin1Char('\n')).toStdString();
    }
    // A route built without any file is checked like a file with the count 0, instead of passing
    // for having no stops to look at.
    EXPECT_TRUE(describe(RouteData::check(Route{}))
                    .join(QString())
                    .contains(QStringLiteral("the record count is 0")));

    // A route that cannot be put into a fare file still gets an answer from the check: the reason
    // the writer would give, as a single error.
    Route tooLong = Route::fromFareFile(routeBytes(makeRoute(2, 0)));
    tooLong.stop(1).nameBytes = QByteArray(FareFile::kMaxNameBytes + 1, 'x');
    const platform::Findings findings = RouteData::check(tooLong);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].severity, platform::Severity::Error);
    EXPECT_EQ(findings[0].message,
              QStringLiteral("row 1: the stop name is 65536 bytes long, more than 65535"));
}

} // namespace
