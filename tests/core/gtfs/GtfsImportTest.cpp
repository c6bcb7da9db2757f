#include "core/gtfs/GtfsImport.h"

#include "core/announce/AnnouncementList.h"
#include "core/announce/Readings.h"
#include "core/gtfs/GtfsFeed.h"
#include "core/gtfs/GtfsFixtures.h"
#include "core/route/FareFile.h"
#include "core/route/RunState.h"
#include "core/route/RunTimes.h"
#include "core/text/Cp932.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/KilledWrite.h"
#include "ui/announce/Announcements.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

/// A finding with its place and severity, "stop_times.txt: line 12: error:
/// ...", so that one search asserts all of them.
QString described(const platform::Finding& f) {
    static const char* const kWords[] = {"error", "warning", "note"};
    QString text;
    if (!f.file.isEmpty()) {
        text += f.file + QStringLiteral(": ");
    }
    if (f.line > 0) {
        text += QStringLiteral("line %1: ").arg(f.line);
    }
    return text + QLatin1String(kWords[static_cast<int>(f.severity)]) + QStringLiteral(": ") +
           f.message;
}

Gtfs::Options routeOptions(const QString& route, int direction = -1, const QString& pattern = {}) {
    Gtfs::Options o;
    o.route = route;
    o.direction = direction;
    o.pattern = pattern;
    return o;
}

/// What the sample's own files say a route's import must give.
struct Expected {
    std::vector<QString> stopIds;
    std::vector<double> dist;
};

/// The stop order and distances of the first trip of a pattern, from the
/// sample's stop_times.txt.
Expected expectedOrder(const QString& pattern) {
    Expected e;
    std::vector<std::pair<int, std::pair<QString, double>>> seq;
    QString firstTrip;
    for (const auto& t : readSampleTable(sampleFeed(), QStringLiteral("trips.txt"))) {
        if (t[QStringLiteral("jp_pattern_id")] == pattern) {
            firstTrip = t[QStringLiteral("trip_id")];
            break;
        }
    }
    for (const auto& st : readSampleTable(sampleFeed(), QStringLiteral("stop_times.txt"))) {
        if (st[QStringLiteral("trip_id")] == firstTrip) {
            seq.push_back({st[QStringLiteral("stop_sequence")].toInt(),
                           {st[QStringLiteral("stop_id")],
                            st[QStringLiteral("shape_dist_traveled")].toDouble()}});
        }
    }
    std::sort(seq.begin(), seq.end());
    for (const auto& s : seq) {
        e.stopIds.push_back(s.second.first);
        e.dist.push_back(s.second.second);
    }
    return e;
}

/// The sample's fare for a ride from zone a to zone b on route: its rule for
/// the route, else its rule for every route (the sample names both zones in
/// every rule).
int sampleFare(const QString& route, const QString& a, const QString& b) {
    static const QHash<QString, int> prices = [] {
        QHash<QString, int> p;
        for (const auto& f : readSampleTable(sampleFeed(), QStringLiteral("fare_attributes.txt"))) {
            p.insert(f[QStringLiteral("fare_id")], f[QStringLiteral("price")].toInt());
        }
        return p;
    }();
    static const TableRows rules = readSampleTable(sampleFeed(), QStringLiteral("fare_rules.txt"));
    int general = -1;
    for (const auto& r : rules) {
        if (r[QStringLiteral("origin_id")] != a || r[QStringLiteral("destination_id")] != b) {
            continue;
        }
        if (r[QStringLiteral("route_id")] == route) {
            return prices.value(r[QStringLiteral("fare_id")]);
        }
        if (r[QStringLiteral("route_id")].isEmpty()) {
            general = prices.value(r[QStringLiteral("fare_id")]);
        }
    }
    return general;
}

struct SampleStop {
    QString name;
    QString zone;
    QString reading;
};

/// The stops of the sample: name, zone (the station's for its poles) and reading.
QHash<QString, SampleStop> sampleStops() {
    QHash<QString, SampleStop> stops;
    QHash<QString, QString> parent;
    for (const auto& s : readSampleTable(sampleFeed(), QStringLiteral("stops.txt"))) {
        stops.insert(s[QStringLiteral("stop_id")],
                     {s[QStringLiteral("stop_name")], s[QStringLiteral("zone_id")], QString()});
        parent.insert(s[QStringLiteral("stop_id")], s[QStringLiteral("parent_station")]);
    }
    QHash<QString, QString> byId;
    QHash<QString, QString> byName;
    for (const auto& t : readSampleTable(sampleFeed(), QStringLiteral("translations.txt"))) {
        if (t[QStringLiteral("language")] != QLatin1String("ja-Hrkt") ||
            t[QStringLiteral("table_name")] != QLatin1String("stops")) {
            continue;
        }
        if (!t[QStringLiteral("record_id")].isEmpty()) {
            byId.insert(t[QStringLiteral("record_id")], t[QStringLiteral("translation")]);
        } else {
            byName.insert(t[QStringLiteral("field_value")], t[QStringLiteral("translation")]);
        }
    }
    for (auto it = stops.begin(); it != stops.end(); ++it) {
        const QString p = parent.value(it.key());
        if (it->zone.isEmpty() && !p.isEmpty()) {
            it->zone = stops.value(p).zone;
        }
        it->reading = byId.value(it.key(), byId.value(p, byName.value(it->name)));
    }
    return stops;
}

/// The name as the files hold it: the one character of the sample that code
/// page 932 lacks, 𠮷, becomes 吉.
QString heldName(const QString& name) {
    QString n = name;
    return n.replace(QStringLiteral("\U00020BB7"), QStringLiteral("吉"));
}

struct RouteCase {
    const char* route;
    const char* args; ///< extra arguments of fromgtfs
    const char* pattern;
    int number;
};

const RouteCase kRoutes[] = {
    {"MK5", "", "MK5-1", 5},
    {"MK5", "--direction 1", "MK5-3", 5},
    {"MK5", "--pattern MK5-2", "MK5-2", 5},
    {"MK5", "--direction 1 --pattern MK5-4 --as 105", "MK5-4", 105},
    {"MK31", "", "MK31-1", 31},
    {"MK31", "--direction 1", "MK31-2", 31},
};

// Every route, direction and pattern of the sample imports into files that
// check accepts and the simulator loads, with the stop order of the pattern's
// trips, every fare its rules give, the information columns and one
// announcement and reading per stop.
TEST(GtfsImport, SampleRoutesGiveFilesTheSimulatorRuns) {
    const QHash<QString, SampleStop> stops = sampleStops();
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(std::string(c.route) + " " + c.args);
        QTemporaryDir dir;
        QStringList args = {QStringLiteral("fromgtfs"), sampleFeed(), dir.path(),
                            QStringLiteral("--route"), QString::fromLatin1(c.route)};
        args += QString::fromLatin1(c.args).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const ToolResult r = runTool(args);
        ASSERT_EQ(r.code, Hy3Tool::kExitOk) << r.err.toStdString();
        const QString n = QString::number(c.number);
        const QString hy3 = dir.filePath(n + QStringLiteral(".hy3"));
        const QString tape = dir.filePath(n + QStringLiteral("tp.csv"));
        EXPECT_EQ(runTool({QStringLiteral("check"), hy3}).code, Hy3Tool::kExitOk);
        EXPECT_EQ(runTool({QStringLiteral("check"), tape}).code, Hy3Tool::kExitOk);

        ScopedMsgBoxes boxes;
        RouteData::RunState run;
        const RouteData::LoadResult load =
            run.LoadFareFile(RouteData::FolderWithSeparator(dir.path()), n, 1);
        ASSERT_TRUE(load.loaded) << load.findings.front().message.toStdString();

        const Expected e = expectedOrder(QString::fromLatin1(c.pattern));
        const int count = static_cast<int>(e.stopIds.size());
        ASSERT_EQ(run.RecordCount, count);
        const QString route = QString::fromLatin1(c.route);
        int routeRuleDiffers = 0;
        for (int row = 1; row <= count; ++row) {
            SCOPED_TRACE(row);
            const RouteData::FareRow& fr = run.FareTable[row];
            const SampleStop& to = stops.value(e.stopIds[static_cast<std::size_t>(row - 1)]);
            EXPECT_EQ(fr.StopName, heldName(to.name));
            EXPECT_EQ(fr.TicketNo, row);
            for (int i = 1; i <= Gtfs::kFareCells; ++i) {
                int want = 0;
                if (i < row && i <= count) {
                    const SampleStop& from =
                        stops.value(e.stopIds[static_cast<std::size_t>(i - 1)]);
                    want = sampleFare(route, from.zone, to.zone);
                    routeRuleDiffers +=
                        want != sampleFare(QStringLiteral("none"), from.zone, to.zone) ? 1 : 0;
                }
                EXPECT_EQ(fr.Values[i], want) << "column " << i;
            }
            EXPECT_EQ(fr.Values[Gtfs::kSoundColumn], row == count ? 3 : 1);
            EXPECT_EQ(fr.Values[Gtfs::kDistanceColumn],
                      std::lround((e.dist[static_cast<std::size_t>(row - 1)] - e.dist[0]) / 100.0));
        }
        // Route 31's own rules differ from the rules for every route.
        EXPECT_EQ(routeRuleDiffers > 0, route == QLatin1String("MK31"));

        const Announcements::TapeRead list = Announcements::ReadTapeText(fileBytes(tape));
        ASSERT_TRUE(list.findings.empty());
        ASSERT_EQ(static_cast<int>(list.entries.size()), count);
        // In the form of the sample lists: every text quoted, CR LF.
        const SampleStop& first = stops.value(e.stopIds[0]);
        EXPECT_TRUE(fileBytes(tape).startsWith(cp932::encode(QStringLiteral("\"次は、") +
                                                             heldName(first.name) +
                                                             QStringLiteral("です。\",0,1\r\n"))));
        QString readings = QStringLiteral("# route %1 (%2), from hy3tool fromgtfs\n").arg(n, route);
        QStringList seen;
        const speech::Readings spoken =
            Announcements::ReadingsOf(RouteData::FolderWithSeparator(dir.path()));
        for (int k = 0; k < count; ++k) {
            const SampleStop& s = stops.value(e.stopIds[static_cast<std::size_t>(k)]);
            const Announcements::TapeEntry& t = list.entries[static_cast<std::size_t>(k)];
            EXPECT_EQ(t.SpeakText,
                      QStringLiteral("次は、") + heldName(s.name) + QStringLiteral("です。"));
            EXPECT_EQ(t.StepFlag, k == 0 ? 0 : 1);
            EXPECT_EQ(t.SoundFlag, k == 0 ? 1 : (k + 1 == count ? 3 : 2));
            ASSERT_FALSE(s.reading.isEmpty());
            EXPECT_FALSE(t.SpeakText.contains(s.reading)); // readings never reach the text
            // ... and the speech says each stop by its reading.
            EXPECT_EQ(spoken.apply(t.SpeakText),
                      QStringLiteral("次は、") + s.reading + QStringLiteral("です。"));
            if (!seen.contains(heldName(s.name))) {
                seen << heldName(s.name);
                readings += heldName(s.name) + QLatin1Char(',') + s.reading + QLatin1Char('\n');
            }
        }
        EXPECT_EQ(QString::fromUtf8(fileBytes(dir.filePath(QStringLiteral("readings.csv")))),
                  readings);
        // The fare file, its list, the timetable and the readings.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    }
}

TEST(GtfsImport, AZipGivesTheSameFilesAsTheFolder) {
    QTemporaryDir dir;
    for (const char* prefix : {"", "midoridai/"}) {
        SCOPED_TRACE(prefix);
        const QString zip = dir.filePath(QStringLiteral("feed.zip"));
        ASSERT_TRUE(zipFolder(sampleFeed(), zip, QString::fromLatin1(prefix)));
        const Gtfs::Imported fromZip = Gtfs::import(zip, routeOptions(QStringLiteral("MK31")));
        const Gtfs::Imported fromFolder =
            Gtfs::import(sampleFeed(), routeOptions(QStringLiteral("MK31")));
        ASSERT_TRUE(fromZip.ok);
        ASSERT_TRUE(fromFolder.ok);
        EXPECT_EQ(fromZip.rows, fromFolder.rows);
        EXPECT_EQ(fromZip.tapeList, fromFolder.tapeList);
        EXPECT_EQ(fromZip.readings, fromFolder.readings);
        EXPECT_EQ(Gtfs::list(zip).routes.size(), 2u);
    }
}

/// A copy of the sample feed to spoil, and the import of a route of it.
class SpoiltFeed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        feed = dir.filePath(QStringLiteral("feed"));
        ASSERT_TRUE(copySampleFeed(feed));
    }
    QString path(const QString& name) const { return QDir(feed).filePath(name); }
    void replace(const QString& name, const QString& from, const QString& to) {
        QString text = QString::fromUtf8(fileBytes(path(name)));
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
        ASSERT_TRUE(putBytes(path(name), text.toUtf8()));
    }
    /// The messages of an import, one a line.
    static QString messages(const Gtfs::Imported& imported) {
        QString text;
        for (const platform::Finding& f : imported.findings) {
            text += described(f) + QLatin1Char('\n');
        }
        return text;
    }
    QTemporaryDir dir;
    QString feed;
};

// A feed the import cannot read is refused with the file and the line, and
// the output folder is left without a file.
TEST_F(SpoiltFeed, FaultsNameTheFileAndLineAndWriteNothing) {
    const struct {
        const char* what;
        const char* file;
        const char* from;
        const char* to; ///< nullptr: the file is removed
        const char* message;
    } cases[] = {
        {"a missing file", "stops.txt", "", nullptr, "stops.txt: error: missing from the feed"},
        {"a stop stops.txt lacks", "stop_times.txt", "MK31-1_01,06:10:00,06:10:00,KITAGUCHI",
         "MK31-1_01,06:10:00,06:10:00,NOWHERE",
         "stop_times.txt: line 218: error: stop \"NOWHERE\" is not in stops.txt"},
        {"a price that is no number", "fare_attributes.txt", "F170,170,", "F170,abc,",
         "fare_attributes.txt: line 2: error: price \"abc\" is not a number"},
        {"a price in fractions of a yen", "fare_attributes.txt", "F170,170,", "F170,170.5,",
         "fare_attributes.txt: line 2: error: price 170.5 is no whole number of yen"},
        {"a stop sequence that is no number", "stop_times.txt", ",KITAGUCHI,1,", ",KITAGUCHI,one,",
         "stop_times.txt: line 218: error: stop_sequence \"one\" is no whole number from 0"},
        {"a stop sequence twice", "stop_times.txt", ",HON1,2,", ",HON1,1,",
         "stop_times.txt: line 219: error: trip MK31-1_01 has stop_sequence 1 twice"},
        {"a quote never closed", "stops.txt", "HON1,,本町一丁目", "HON1,,\"本町一丁目",
         "stops.txt: line 16: error: a quoted field is not closed before the end of the file"},
        {"text after a closing quote", "stops.txt", "HON1,,本町一丁目", "HON1,,\"本町\"一丁目",
         "stops.txt: line 16: error: text after the closing quote of field 3"},
        {"a column missing", "trips.txt", "trip_id,", "trip,",
         "trips.txt: line 1: error: no column trip_id"},
        {"a direction other than 0 and 1", "trips.txt", "MK31,DAILY,MK31-1_01,ダム湖公園,0",
         "MK31,DAILY,MK31-1_01,ダム湖公園,2",
         "trips.txt: line 23: error: direction_id \"2\" is neither 0 nor 1"},
        {"a stop twice", "stops.txt", "HON3,", "HON1,",
         "stops.txt: line 17: error: stop HON1 is there twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(copySampleFeed(feed));
        if (c.to == nullptr) {
            ASSERT_TRUE(QFile::remove(path(QString::fromLatin1(c.file))));
        } else {
            replace(QString::fromLatin1(c.file), QString::fromUtf8(c.from),
                    QString::fromUtf8(c.to));
        }
        const QString out = dir.filePath(QStringLiteral("out"));
        const ToolResult r = runTool({QStringLiteral("fromgtfs"), feed, out,
                                      QStringLiteral("--route"), QStringLiteral("MK31")});
        EXPECT_EQ(r.code, Hy3Tool::kExitFaulty);
        EXPECT_TRUE(r.err.contains(feed + QStringLiteral(": ") + QString::fromUtf8(c.message)))
            << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Bytes without end cost neither time nor memory: a 1 GB stop_times.txt, a
// zip that says it unpacks to 1 GB, one that says less and unpacks to more,
// and records or files that pass their limits are refused, each naming the
// file, within seconds and a bounded amount of memory.
TEST_F(SpoiltFeed, HugeFilesAndZipBombsAreRefusedInBoundedTimeAndMemory) {
    constexpr qint64 kGiB = qint64{1} << 30;
    const QString big = path(QStringLiteral("stop_times.txt"));
    QByteArray header = fileBytes(big).left(fileBytes(big).indexOf('\n') + 1);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(header);
        ASSERT_TRUE(f.resize(kGiB)); // sparse: the rest reads as zero bytes
    }
    const QString bombDir = dir.filePath(QStringLiteral("bomb"));
    ASSERT_TRUE(copySampleFeed(bombDir));
    QFile::remove(QDir(bombDir).filePath(QStringLiteral("stop_times.txt")));
    const QByteArray bombHonest = zipBomb("stop_times.txt", kGiB, kGiB);
    const QByteArray bombLying = zipBomb("stop_times.txt", kGiB, 1000);
    const struct {
        const char* what;
        QString feed;
        QByteArray zip; ///< when set, the feed is this zip with the sample's other files beside
        Gtfs::Limits limits;
        const char* message;
    } cases[] = {
        {"1 GB stop_times.txt",
         feed,
         {},
         {},
         "stop_times.txt: error: 1073741824 bytes, more than the 512 MiB this tool reads of a "
         "file"},
        {"a zip that says 1 GB",
         dir.filePath(QStringLiteral("z1.zip")),
         bombHonest,
         {},
         "stop_times.txt: error: 1073741824 bytes when unpacked, more than the 512 MiB this "
         "tool reads of a file"},
        {"a zip that says less than it holds",
         dir.filePath(QStringLiteral("z2.zip")),
         bombLying,
         {},
         "stop_times.txt: line 1: error: cannot be read: more bytes than the 1000 the zip says "
         "it holds"},
        {"a file past a lower limit",
         feed,
         {},
         {.maxFileBytes = 4096},
         "stop_times.txt: error: 1073741824 bytes, more than the 4096 bytes this tool reads"},
        {"a record past its limit",
         feed,
         {},
         {.maxFileBytes = 2 * kGiB},
         "stop_times.txt: line 2: error: a record longer than 65536 bytes"},
        {"more files than a feed has",
         feed,
         {},
         {.maxFiles = 5},
         "error: more than 5 files, the most this tool reads of a feed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString feedPath = c.feed;
        if (!c.zip.isEmpty()) {
            // The sample's files, then the bomb in the same zip.
            ASSERT_TRUE(zipFolder(bombDir, feedPath, QString()));
            const QString bombOnly = feedPath + QStringLiteral(".bomb");
            ASSERT_TRUE(putBytes(bombOnly, c.zip));
            int code = 0;
            zip_t* z = zip_open(QFile::encodeName(feedPath).constData(), 0, &code);
            ASSERT_NE(z, nullptr);
            zip_t* b = zip_open(QFile::encodeName(bombOnly).constData(), ZIP_RDONLY, &code);
            ASSERT_NE(b, nullptr) << code;
            zip_source_t* s = zip_source_zip(z, b, 0, ZIP_FL_COMPRESSED, 0, -1);
            ASSERT_NE(s, nullptr);
            ASSERT_GE(zip_file_add(z, "stop_times.txt", s, 0), 0);
            ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
            zip_discard(b);
        }
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        const Gtfs::Limits limits = c.limits;
        const int code = runInChild(
            [&]() {
                const Gtfs::Listing listing = Gtfs::list(feedPath, limits);
                QString text;
                for (const platform::Finding& f : listing.findings) {
                    text += described(f) + QLatin1Char('\n');
                }
                return putBytes(report, text.toUtf8()) && !listing.ok ? 0 : 1;
            },
            20, rlim_t{256} << 20);
        EXPECT_EQ(code, 0);
        const QString text = QString::fromUtf8(fileBytes(report));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.message))) << text.toStdString();
        QFile::remove(report);
    }
}

TEST_F(SpoiltFeed, FaresWithoutRulesAndTheNewerFareFilesAreReported) {
    // A pair of zones without a rule is named and left 0.
    replace(QStringLiteral("fare_rules.txt"), QStringLiteral("F210,,Z1,Z2,\r\n"), QString());
    Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok);
    EXPECT_TRUE(messages(im).contains(
        QStringLiteral("fare_rules.txt: warning: no fare from zone \"Z1\" to zone \"Z2\" "
                       "(みどり台駅前 to みどり台市役所前): left 0")))
        << messages(im).toStdString();
    EXPECT_EQ(im.rows[3].Values[1], 0);   // 市役所前 (Z2) from the station (Z1)
    EXPECT_EQ(im.rows[3].Values[3], 0);   // from 中央二丁目 (Z1)
    EXPECT_EQ(im.rows[6].Values[4], 210); // 医療センター前 (Z3) from 市役所前 (Z2)

    // A stop without a zone has no fare but a rule naming no zone would give.
    ASSERT_TRUE(copySampleFeed(feed));
    replace(QStringLiteral("stops.txt"), QStringLiteral("139.339000,Z4,"),
            QStringLiteral("139.339000,,"));
    im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok);
    EXPECT_TRUE(messages(im).contains(
        QStringLiteral("fare_rules.txt: warning: no fare from zone \"Z1\" to a stop without "
                       "zone_id (みどり台駅前 to みどり台車庫): left 0")))
        << messages(im).toStdString();
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(im.rows[10].Values[i], 0) << i;
    }
    EXPECT_EQ(im.rows[9].Values[1], 290); // the stop before keeps its fares

    // A rule naming only the route is its flat fare, before the rules for
    // every route that name the zones.
    ASSERT_TRUE(copySampleFeed(feed));
    QString rules = QString::fromUtf8(fileBytes(path(QStringLiteral("fare_rules.txt"))));
    rules += QStringLiteral("F170,MK5,,,\r\n");
    ASSERT_TRUE(putBytes(path(QStringLiteral("fare_rules.txt")), rules.toUtf8()));
    im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok);
    for (std::size_t r = 1; r < im.rows.size(); ++r) {
        for (int i = 1; i <= static_cast<int>(r); ++i) {
            EXPECT_EQ(im.rows[r].Values[i], 170) << r << " " << i;
        }
    }

    // Only the newer fare files: not read yet, every fare 0, the stops and
    // the announcements all the same.
    ASSERT_TRUE(copySampleFeed(feed));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("fare_rules.txt")),
                              path(QStringLiteral("fare_leg_rules.txt"))));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("fare_attributes.txt"))));
    im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok);
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "fare_leg_rules.txt: warning: the newer fare files (fare_leg_rules.txt and its "
        "companions) are not read yet; every fare is 0")));
    for (const RouteData::FareRow& row : im.rows) {
        for (int i = 1; i <= Gtfs::kFareCells; ++i) {
            EXPECT_EQ(row.Values[i], 0);
        }
    }
    EXPECT_EQ(im.rows.size(), 11u);
}

// Fares that would pass unnoticed: a route no rule covers is one warning,
// pairs no passenger rides stay 0 without one, and fares of four digits are
// told under the route with their count.
TEST_F(SpoiltFeed, BlankAndWideFaresAreToldOnceAndRidesNobodyTakesStayZero) {
    QString rules = QString::fromUtf8(fileBytes(path(QStringLiteral("fare_rules.txt"))));
    rules.replace(QStringLiteral(",,Z"), QStringLiteral(",OTHER,Z"));
    ASSERT_TRUE(putBytes(path(QStringLiteral("fare_rules.txt")), rules.toUtf8()));
    Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_EQ(messages(im).count(QStringLiteral("fare_rules.txt: warning")), 1)
        << messages(im).toStdString();
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "fare_rules.txt: warning: no rule gives a fare on route MK5: every fare is 0")));
    EXPECT_EQ(im.fareCells, 55); // 11 stops
    EXPECT_EQ(im.cellsWithoutFare, 55);
    EXPECT_EQ(im.cellsNotRidden, 0);

    // Nobody boards or alights at 中央二丁目 (stop 3, put in a zone no rule
    // names), nor alights at 市役所前 (stop 4): their cells stay 0, and the
    // missing rules for them are no fault.
    ASSERT_TRUE(copySampleFeed(feed));
    replace(QStringLiteral("stop_times.txt"),
            QStringLiteral("MK5-1_01,06:04:00,06:04:00,CHUO2,3,0,0,"),
            QStringLiteral("MK5-1_01,06:04:00,06:04:00,CHUO2,3,1,1,"));
    replace(QStringLiteral("stop_times.txt"),
            QStringLiteral("MK5-1_01,06:07:00,06:07:00,SHIYAKUSHO,4,0,0,"),
            QStringLiteral("MK5-1_01,06:07:00,06:07:00,SHIYAKUSHO,4,0,1,"));
    replace(QStringLiteral("stops.txt"), QStringLiteral(",中央二丁目,35.510000,139.315000,Z1,"),
            QStringLiteral(",中央二丁目,35.510000,139.315000,Z9,"));
    im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_FALSE(messages(im).contains(QStringLiteral("no fare"))) << messages(im).toStdString();
    EXPECT_EQ(im.cellsNotRidden, 8 + 2 + 3 - 1);
    EXPECT_EQ(im.cellsWithoutFare, 0);
    for (std::size_t r = 0; r < im.rows.size(); ++r) {
        EXPECT_EQ(im.rows[r].Values[3], 0) << r;
    }
    EXPECT_EQ(im.rows[2].Values[1], 0);
    EXPECT_EQ(im.rows[3].Values[1], 0);
    EXPECT_EQ(im.rows[4].Values[2], 210); // 市立図書館前 (Z2) from 商店街 (Z1)
    EXPECT_EQ(im.rows[4].Values[4], 170); // from 市役所前, where one may board

    // Fares of 1,000 yen or more, counted under the route.
    ASSERT_TRUE(copySampleFeed(feed));
    replace(QStringLiteral("fare_attributes.txt"), QStringLiteral("F170,170,"),
            QStringLiteral("F170,1170,"));
    im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    int wide = 0;
    for (const RouteData::FareRow& row : im.rows) {
        for (int i = 1; i <= Gtfs::kFareCells; ++i) {
            wide += row.Values[i] == 1170 ? 1 : 0;
        }
    }
    ASSERT_GT(wide, 0);
    EXPECT_TRUE(messages(im).contains(
        QStringLiteral("\nwarning: route MK5: %1 fare(s) of 1,000 yen or more; a fare cell has "
                       "three digits, so each shows as its last three digits (1,200 yen as 200)\n")
            .arg(wide)))
        << messages(im).toStdString();
    EXPECT_FALSE(messages(im).contains(QStringLiteral("fare_attributes.txt: warning")));
}

// --fare-by-stop-name: a pole whose zone no rule names takes the fares of
// another pole of the same stop name, each cell told; without it the cells
// stay 0 and the pairs are named.
TEST_F(SpoiltFeed, AMissingPairTakesTheFareOfAPoleOfTheSameNameWhenAsked) {
    replace(QStringLiteral("stops.txt"),
            QStringLiteral("SHIYAKUSHO,,みどり台市役所前,35.512000,139.318000,Z2,"),
            QStringLiteral("SHIYAKUSHO,,みどり台市役所前,35.512000,139.318000,Z2X,"));
    QString stops = QString::fromUtf8(fileBytes(path(QStringLiteral("stops.txt"))));
    stops += QStringLiteral("SHIYAKUSHO_B,,みどり台市役所前,35.512100,139.318100,Z2,0,,\r\n");
    ASSERT_TRUE(putBytes(path(QStringLiteral("stops.txt")), stops.toUtf8()));
    Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "fare_rules.txt: warning: no fare from zone \"Z1\" to zone \"Z2X\" (みどり台駅前 to "
        "みどり台市役所前): left 0")))
        << messages(im).toStdString();
    EXPECT_EQ(im.rows[3].Values[1], 0);
    EXPECT_EQ(im.cellsWithoutFare, 10); // 3 cells to the stop, 7 from it

    Gtfs::Options o = routeOptions(QStringLiteral("MK5"));
    o.fareByStopName = true;
    im = Gtfs::import(feed, o);
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_EQ(im.cellsWithoutFare, 0);
    EXPECT_EQ(messages(im).count(QStringLiteral("(--fare-by-stop-name)\n")), 10)
        << messages(im).toStdString();
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "fare_rules.txt: warning: row 4, cell 1 (みどり台駅前 to みどり台市役所前): no rule for "
        "zone \"Z1\" to zone \"Z2X\"; 210 yen, the rule for zone \"Z1\" to zone \"Z2\" of "
        "poles of the same names (--fare-by-stop-name)\n")))
        << messages(im).toStdString();
    EXPECT_FALSE(messages(im).contains(QStringLiteral("no fare from")));
    const Gtfs::Imported sample = Gtfs::import(sampleFeed(), routeOptions(QStringLiteral("MK5")));
    for (std::size_t r = 0; r < im.rows.size(); ++r) {
        for (int i = 1; i <= static_cast<int>(r); ++i) {
            EXPECT_EQ(im.rows[r].Values[i], sample.rows[r].Values[i]) << r << " " << i;
        }
    }
    QTemporaryDir out;
    EXPECT_EQ(runTool({QStringLiteral("fromgtfs"), feed, out.path(), QStringLiteral("--route"),
                       QStringLiteral("MK5"), QStringLiteral("--fare-by-stop-name")})
                  .code,
              Hy3Tool::kExitOk);
}

// A damaged file the import can do without costs what it holds, with one
// warning naming it and the column; the stops and the announcements come.
TEST_F(SpoiltFeed, ADamagedOptionalFileIsOneWarning) {
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
        bool fares; ///< whether the fares are still read
    } cases[] = {
        {"fare_rules.txt", "fare_id,", "fare_idd,",
         "fare_rules.txt: line 1: warning: no column fare_id: the file is not read; every fare is "
         "0",
         false},
        {"fare_attributes.txt", ",price,", ",prize,",
         "fare_attributes.txt: line 1: warning: no column price: the file is not read; every fare "
         "is 0",
         false},
        {"translations.txt", ",translation,", ",translaton,",
         "translations.txt: line 1: warning: no column translation: the file is not read; no "
         "readings are read",
         true},
        {"translations.txt", ",ほんまちいっちょうめ,", ",\"ほんまち,",
         "translations.txt: line 14: warning: a quoted field is not closed before the end of the "
         "file: the file is not read; no readings are read",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(copySampleFeed(feed));
        replace(QString::fromLatin1(c.file), QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
        ASSERT_TRUE(im.ok) << messages(im).toStdString();
        EXPECT_TRUE(messages(im).contains(QString::fromUtf8(c.message)))
            << messages(im).toStdString();
        EXPECT_EQ(messages(im).count(QString::fromLatin1(c.file)), 1) << messages(im).toStdString();
        EXPECT_EQ(im.stops.size(), 11u);
        EXPECT_EQ(Announcements::ReadTapeText(im.tapeList).entries.size(), 11u);
        EXPECT_EQ(im.rows[1].Values[1], c.fares ? 170 : 0);
        EXPECT_EQ(im.readings.empty(),
                  c.fares); // the one case that still reads fares loses the readings
    }
}

// Patterns run by as many trips are a tie, named with how it was broken.
TEST_F(SpoiltFeed, ATieBetweenPatternsIsNamed) {
    QStringList kept;
    for (const QString& line : QString::fromUtf8(fileBytes(path(QStringLiteral("trips.txt"))))
                                   .split(QStringLiteral("\r\n"))) {
        static const QRegularExpression dropped(QStringLiteral("MK5-1_0[4-8],"));
        if (!dropped.match(line).hasMatch()) {
            kept << line;
        }
    }
    ASSERT_TRUE(
        putBytes(path(QStringLiteral("trips.txt")), kept.join(QStringLiteral("\r\n")).toUtf8()));
    const Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "note: route MK5, direction 0, pattern MK5-1 (a tie: 3 trip(s) each with MK5-2; taken as "
        "it has the most stops, choose another with --pattern ID): 11 stops, 3 trip(s)")))
        << messages(im).toStdString();
}

// One jp_pattern_id over trips of two stop orders: the second is listed as
// ID#2 with a note, and --pattern takes either, so that an import of every
// pattern gives both stop orders rather than the first twice.
TEST_F(SpoiltFeed, OnePatternIdOverTwoStopOrdersNamesTheSecondApart) {
    QByteArray trips = fileBytes(path(QStringLiteral("trips.txt")));
    trips.replace(",MK5-2\r\n", ",MK5-1\r\n"); // the jp_pattern_id at the end of each line
    ASSERT_TRUE(putBytes(path(QStringLiteral("trips.txt")), trips));
    const Gtfs::Listing listing = Gtfs::list(feed);
    ASSERT_TRUE(listing.ok);
    const auto route = std::find_if(listing.routes.begin(), listing.routes.end(),
                                    [](const auto& r) { return r.id == QStringLiteral("MK5"); });
    ASSERT_NE(route, listing.routes.end());
    QStringList ids;
    for (const Gtfs::Pattern& p : route->patterns) {
        ids << QStringLiteral("%1:%2").arg(p.id).arg(p.stopIds.size());
    }
    EXPECT_EQ(ids, (QStringList{"MK5-1:11", "MK5-1#2:8", "MK5-3:11", "MK5-4:8"}));
    QStringList notes;
    for (const platform::Finding& f : listing.findings) {
        notes << f.message;
    }
    EXPECT_EQ(notes, QStringList{QStringLiteral(
                         "route MK5: pattern MK5-1 runs another stop order too (8 stops, "
                         "みどり台駅前 → みどり台車庫); that one is listed as pattern MK5-1#2")});
    for (const auto& [pattern, stops] :
         {std::pair{QStringLiteral("MK5-1"), 11}, std::pair{QStringLiteral("MK5-1#2"), 8}}) {
        Gtfs::Options options = routeOptions(QStringLiteral("MK5"));
        options.pattern = pattern;
        const Gtfs::Imported im = Gtfs::import(feed, options);
        ASSERT_TRUE(im.ok) << messages(im).toStdString();
        EXPECT_EQ(im.stops.size(), static_cast<std::size_t>(stops)) << pattern.toStdString();
        EXPECT_EQ(im.pattern.id, pattern);
    }
}

/// The times of trip as the feed writes them, read apart from the importer:
/// "arrival,departure" by stop_sequence.
QStringList timesInFeed(const QString& stopTimes, const QString& trip) {
    QStringList out;
    for (const QString& line :
         QString::fromUtf8(fileBytes(stopTimes)).split(QStringLiteral("\r\n"))) {
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() > 2 && f[0] == trip) {
            out << f[1] + QLatin1Char(',') + f[2];
        }
    }
    return out;
}

QStringList timesOf(const RunTimes::Table& table) {
    QStringList out;
    for (const RunTimes::Stop& s : table) {
        out << RunTimes::timeText(s.arrival) + QLatin1Char(',') + RunTimes::timeText(s.departure);
    }
    return out;
}

// The timetable beside the fare file takes the times of the pattern's first
// trip or of --trip (whose pattern it then imports), cut with --stops like
// the stops, numbered from 1; what the program would refuse is not written.
TEST_F(SpoiltFeed, TheTimetableTakesATripsTimesAtTheImportedStops) {
    const QString stopTimes = path(QStringLiteral("stop_times.txt"));
    const Gtfs::Imported first = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(first.ok) << messages(first).toStdString();
    EXPECT_EQ(first.runTrip, QStringLiteral("MK31-1_01"));
    ASSERT_EQ(first.runTimes.size(), first.stops.size());
    EXPECT_EQ(timesOf(first.runTimes), timesInFeed(stopTimes, QStringLiteral("MK31-1_01")));
    for (std::size_t i = 0; i < first.runTimes.size(); ++i) {
        EXPECT_EQ(first.runTimes[i].stop, static_cast<int>(i) + 1);
    }
    EXPECT_TRUE(messages(first).contains(QStringLiteral(
        "note: the timetable (Nrun.csv) takes the times of trip MK31-1_01; choose another with "
        "--trip ID")));

    Gtfs::Options other = routeOptions(QStringLiteral("MK31"));
    other.trip = QStringLiteral("MK31-2_03");
    other.stops = QStringLiteral("2-5");
    const Gtfs::Imported part = Gtfs::import(feed, other);
    ASSERT_TRUE(part.ok) << messages(part).toStdString();
    EXPECT_EQ(part.pattern.id, QStringLiteral("MK31-2"));
    EXPECT_EQ(timesOf(part.runTimes),
              timesInFeed(stopTimes, QStringLiteral("MK31-2_03")).mid(1, 4));
    EXPECT_EQ(part.runTimes.front().stop, 1);

    // Written beside the fare file, the program reads the same table back.
    QTemporaryDir out;
    QStringList written;
    QString error;
    ASSERT_TRUE(Gtfs::write(part, out.path(), &written, &error)) << error.toStdString();
    EXPECT_TRUE(written.contains(QDir(out.path()).filePath(QStringLiteral("31run.csv"))));
    const RunTimes::Read back =
        RunTimes::read(QDir(out.path()).filePath(QStringLiteral("31run.csv")));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.stops, part.runTimes);

    // A trip the route lacks, or one of another pattern than --pattern, is a
    // wrong choice named as such.
    const struct {
        const char* trip;
        const char* pattern;
        const char* says;
    } wrong[] = {
        {"NOPE", "", "route MK31 has no trip NOPE"},
        {"MK31-2_01", "MK31-1", "trip MK31-2_01 runs pattern MK31-2, not pattern MK31-1"},
    };
    for (const auto& w : wrong) {
        Gtfs::Options o = routeOptions(QStringLiteral("MK31"), -1, QString::fromUtf8(w.pattern));
        o.trip = QString::fromUtf8(w.trip);
        const Gtfs::Imported im = Gtfs::import(feed, o);
        EXPECT_FALSE(im.ok);
        EXPECT_TRUE(im.wrongChoice);
        EXPECT_TRUE(messages(im).contains(QString::fromUtf8(w.says))) << messages(im).toStdString();
    }

    // A time the timetable cannot hold leaves it out with a warning; the
    // fares and stops come in all the same.
    QByteArray spoilt = fileBytes(stopTimes);
    spoilt.replace("MK31-1_01,06:12:00,06:12:00", "MK31-1_01,06:12:00,6:1x:00");
    ASSERT_TRUE(putBytes(stopTimes, spoilt));
    const Gtfs::Imported bad = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(bad.ok) << messages(bad).toStdString();
    EXPECT_TRUE(bad.runTimes.empty());
    EXPECT_TRUE(messages(bad).contains(
        QStringLiteral("warning: trip MK31-1_01: a time that is no H:MM:SS up to 47 hours; no "
                       "timetable (Nrun.csv) is written")))
        << messages(bad).toStdString();
}

// The older form of translations.txt (trans_id, lang, translation) gives the
// same readings as the newer one.
TEST_F(SpoiltFeed, BothFormsOfTranslationsGiveTheReadings) {
    const Gtfs::Imported newer = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(newer.ok);
    QString older = QStringLiteral("trans_id,lang,translation\r\n");
    const QHash<QString, SampleStop> stops = sampleStops();
    for (const Gtfs::ImportedStop& s : newer.stops) {
        older += s.feedName + QStringLiteral(",ja-Hrkt,") + stops.value(s.id).reading +
                 QStringLiteral("\r\n") + s.feedName + QStringLiteral(",en,Stop\r\n");
    }
    ASSERT_TRUE(putBytes(path(QStringLiteral("translations.txt")), older.toUtf8()));
    const Gtfs::Imported old = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(old.ok);
    EXPECT_FALSE(newer.readings.empty());
    EXPECT_EQ(old.readings, newer.readings);

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("translations.txt"))));
    const Gtfs::Imported none = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.readings.empty());
    EXPECT_EQ(none.tapeList, newer.tapeList);
}

// The readings join the readings file of the announcement folder: the
// operator's lines and other routes' stay, a new import of the route
// replaces its own, and nothing else changes.
TEST_F(SpoiltFeed, ReadingsJoinTheFoldersReadingsFile) {
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("Readings.CSV")); // any case, as looked up
    ASSERT_TRUE(putBytes(file, "\xEF\xBB\xBF# mine\r\n上川橋,かみかわ\r\n駅前,えきまえ\r\n\r\n"));
    const auto importRoute = [&](const char* route) {
        const ToolResult r = runTool({QStringLiteral("fromgtfs"), feed, out.path(),
                                      QStringLiteral("--route"), QString::fromLatin1(route)});
        EXPECT_EQ(r.code, Hy3Tool::kExitOk) << r.err.toStdString();
        return QString::fromUtf8(fileBytes(file));
    };
    const QString first = importRoute("MK31");
    EXPECT_TRUE(first.startsWith(QStringLiteral("# mine\n駅前,えきまえ\n# route 31 (MK31), "
                                                "from hy3tool fromgtfs\nみどり台駅北口,")))
        << first.toStdString();
    EXPECT_TRUE(fileBytes(file).startsWith("\xEF\xBB\xBF# mine\n")); // the mark stays
    EXPECT_TRUE(first.contains(QStringLiteral("\n上川橋,かみかわばし\n")));
    EXPECT_FALSE(first.contains(QStringLiteral("上川橋,かみかわ\n")));
    EXPECT_EQ(importRoute("MK31"), first);
    const QString both = importRoute("MK5");
    EXPECT_TRUE(both.startsWith(first));
    EXPECT_TRUE(both.contains(QStringLiteral("\n# route 5 (MK5), from hy3tool fromgtfs\n")));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("31.hy3"), QStringLiteral("31run.csv"),
                           QStringLiteral("31tp.csv"), QStringLiteral("5.hy3"),
                           QStringLiteral("5run.csv"), QStringLiteral("5tp.csv"),
                           QStringLiteral("Readings.CSV")}));
    speech::Readings read;
    EXPECT_EQ(read.addFile(file), 1 + 36 + 11);

    // A readings file that is no UTF-8 stops the import before any file.
    QTemporaryDir bad;
    ASSERT_TRUE(putBytes(bad.filePath(QStringLiteral("readings.csv")), "\x82\xA0,a\n"));
    const ToolResult r = runTool({QStringLiteral("fromgtfs"), feed, bad.path(),
                                  QStringLiteral("--route"), QStringLiteral("MK5")});
    EXPECT_EQ(r.code, Hy3Tool::kExitUsage);
    EXPECT_TRUE(r.err.contains(QStringLiteral("readings.csv: not UTF-8 text; left as it is")));
    EXPECT_EQ(QDir(bad.path()).entryList(QDir::Files), QStringList{QStringLiteral("readings.csv")});
}

/// Puts exactly files into folder.
void putFolder(const QString& folder, const FolderFiles& files) {
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(putBytes(QDir(folder).filePath(name), bytes));
    }
}

// The fare file, the announcement list and the readings are one set: an
// import ended at any point, between any two renames too, leaves the folder,
// once the next write into it (here another command's) or a recovery has
// run, with all three old files or, once all three new ones were complete
// and recorded, all three new ones, and nothing beside them.
TEST(GtfsImport, AnImportEndedAtAnyPointLeavesAllOldOrAllNewFiles) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // The old files: the route in its other direction, joined to the
    // operator's readings.
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(putBytes(QDir(out).filePath(QStringLiteral("readings.csv")), "駅前,えきまえ\n"));
    ASSERT_EQ(runTool({QStringLiteral("fromgtfs"), sampleFeed(), out, QStringLiteral("--route"),
                       QStringLiteral("MK5"), QStringLiteral("--direction"), QStringLiteral("1")})
                  .code,
              Hy3Tool::kExitOk);
    const FolderFiles old = folderFiles(out);
    ASSERT_EQ(old.size(), 4u);

    const Gtfs::Imported imported = Gtfs::import(sampleFeed(), routeOptions(QStringLiteral("MK5")));
    ASSERT_TRUE(imported.ok);
    const auto write = [&] {
        QStringList written;
        QString error;
        return Gtfs::write(imported, out, &written, &error);
    };
    ASSERT_TRUE(write());
    const FolderFiles fresh = folderFiles(out);
    ASSERT_EQ(fresh.size(), 4u);
    for (const auto& [name, bytes] : fresh) {
        EXPECT_NE(old.at(name), bytes) << name.toStdString();
    }

    int renames = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE(k);
        putFolder(out, old);
        const KilledWrite at = killWriteAt(k, write);
        ASSERT_TRUE(at.killed || at.ranThrough);
        if (at.ranThrough) {
            break;
        }
        SCOPED_TRACE(static_cast<int>(at.point));
        renames += at.point == platform::WritePoint::Renaming ? 1 : 0;
        FolderFiles expected = at.endsNew() ? fresh : old;
        if (k % 2 == 0) {
            const QString csv = QDir(out).filePath(QStringLiteral("12.csv"));
            ASSERT_EQ(
                runTool({QStringLiteral("tocsv"), QStringLiteral(FARE417_SAMPLES "/12.hy3"), csv})
                    .code,
                Hy3Tool::kExitOk);
            expected[QStringLiteral("12.csv")] = fileBytes(csv);
        } else {
            ASSERT_TRUE(platform::recover(out).ok());
        }
        EXPECT_EQ(folderFiles(out), expected);
    }
    EXPECT_EQ(renames, 4); // ended before each of the four renames
}

// The route number of the files: the short name when it is a number of up
// to five digits, --as when given, else the first number free in the output
// folder, which is told.
TEST_F(SpoiltFeed, TheRouteNumberIsTheShortNameAskedOrTheFirstFree) {
    replace(QStringLiteral("routes.txt"), QStringLiteral("MK5,MK,5,"),
            QStringLiteral("MK5,MK,緑5,"));
    replace(QStringLiteral("routes.txt"), QStringLiteral("MK31,MK,31,"),
            QStringLiteral("MK31,MK,００３１,"));
    QTemporaryDir out;
    // 1 and 2 are taken (by a fare file, by a list of another case), 3 is free.
    ASSERT_TRUE(putBytes(QDir(out.path()).filePath(QStringLiteral("1.HY3")), "x"));
    ASSERT_TRUE(putBytes(QDir(out.path()).filePath(QStringLiteral("2TP.csv")), "x"));
    EXPECT_EQ(Gtfs::firstFreeRouteNumber(out.path()), 3);
    EXPECT_EQ(Gtfs::firstFreeRouteNumber(QString()), 1);
    Gtfs::Options free = routeOptions(QStringLiteral("MK5"));
    free.folder = out.path();
    const Gtfs::Imported taken = Gtfs::import(feed, free);
    ASSERT_TRUE(taken.ok) << messages(taken).toStdString();
    EXPECT_EQ(taken.routeNumber, 3);
    EXPECT_TRUE(messages(taken).contains(QStringLiteral(
        "routes.txt: note: the short name of route MK5 (\"緑5\") is no number of up to five "
        "digits: the files take route number 3, the first free in the folder; choose another "
        "with --as N")))
        << messages(taken).toStdString();
    Gtfs::Options withAs = routeOptions(QStringLiteral("MK5"));
    withAs.routeNumber = 705;
    EXPECT_EQ(Gtfs::import(feed, withAs).routeNumber, 705);
    EXPECT_EQ(Gtfs::import(feed, routeOptions(QStringLiteral("MK31"))).routeNumber, 31);

    const ToolResult r =
        runTool({QStringLiteral("fromgtfs"), feed, out.path(), QStringLiteral("--route"),
                 QStringLiteral("MK5"), QStringLiteral("--as"), QStringLiteral("00705")});
    ASSERT_EQ(r.code, Hy3Tool::kExitOk) << r.err.toStdString();
    const ToolResult first = runTool({QStringLiteral("fromgtfs"), feed, out.path(),
                                      QStringLiteral("--route"), QStringLiteral("MK5")});
    ASSERT_EQ(first.code, Hy3Tool::kExitOk) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("wrote %1/3.hy3\n").arg(out.path())))
        << first.out.toStdString();
    EXPECT_EQ(
        QDir(out.path()).entryList(QDir::Files),
        (QStringList{QStringLiteral("1.HY3"), QStringLiteral("2TP.csv"), QStringLiteral("3.hy3"),
                     QStringLiteral("3run.csv"), QStringLiteral("3tp.csv"),
                     QStringLiteral("705.hy3"), QStringLiteral("705run.csv"),
                     QStringLiteral("705tp.csv"), QStringLiteral("readings.csv")}));
    // Every wrong argument exits 2, the feed's faults 1; nothing is written.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--as"), QStringLiteral("123456")},
          QStringList{QStringLiteral("--as"), QStringLiteral("x")},
          QStringList{QStringLiteral("--direction"), QStringLiteral("2")},
          QStringList{QStringLiteral("--colour"), QStringLiteral("1")}, QStringList{},
          QStringList{QStringLiteral("--route"), QStringLiteral("MK9")},
          QStringList{QStringLiteral("--pattern"), QStringLiteral("MK31-1")},
          QStringList{QStringLiteral("--pattern"), QStringLiteral("MK5-3"),
                      QStringLiteral("--direction"), QStringLiteral("0")}}) {
        QStringList args = {QStringLiteral("fromgtfs"), feed, dir.filePath(QStringLiteral("o"))};
        if (!bad.isEmpty()) {
            args << QStringLiteral("--route") << QStringLiteral("MK5") << bad;
        }
        const ToolResult wrong = runTool(args);
        EXPECT_EQ(wrong.code, Hy3Tool::kExitUsage) << bad.join(' ').toStdString();
        EXPECT_FALSE(wrong.err.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("o"))));
}

TEST_F(SpoiltFeed, AChoiceTheRouteLacksNamesWhatItHas) {
    const struct {
        Gtfs::Options options;
        const char* message;
    } cases[] = {
        {routeOptions(QStringLiteral("MK9")),
         "routes.txt: error: no route MK9; hy3tool gtfs lists the routes"},
        {routeOptions(QStringLiteral("MK5"), -1, QStringLiteral("MK31-1")),
         "trips.txt: error: route MK5 has no pattern MK31-1; its patterns: MK5-1, MK5-2, MK5-3, "
         "MK5-4"},
        {routeOptions(QStringLiteral("MK5"), 0, QStringLiteral("MK5-3")),
         "trips.txt: error: pattern MK5-3 of route MK5 runs in direction 1, not in direction 0"},
    };
    for (const auto& c : cases) {
        const Gtfs::Imported im = Gtfs::import(feed, c.options);
        EXPECT_FALSE(im.ok);
        EXPECT_TRUE(im.wrongChoice);
        EXPECT_TRUE(messages(im).contains(QString::fromUtf8(c.message)))
            << messages(im).toStdString();
    }
    // A route running one way only: asking for the other names the one it has.
    QString trips = QString::fromUtf8(fileBytes(path(QStringLiteral("trips.txt"))));
    QStringList kept;
    for (const QString& line : trips.split(QStringLiteral("\r\n"))) {
        if (!line.contains(QLatin1String("MK5-3")) && !line.contains(QLatin1String("MK5-4"))) {
            kept << line;
        }
    }
    ASSERT_TRUE(
        putBytes(path(QStringLiteral("trips.txt")), kept.join(QStringLiteral("\r\n")).toUtf8()));
    const Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK5"), 1));
    EXPECT_TRUE(im.wrongChoice);
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "trips.txt: error: route MK5 has no trips in direction 1; its directions: 0")))
        << messages(im).toStdString();
}

// A line break in a reading or in the route's id never splits a line of the
// readings file, and importing again changes nothing; a readings file cut
// inside a character keeps the operator's last line, and says so.
TEST_F(SpoiltFeed, TheReadingsFileKeepsOneReadingALine) {
    replace(QStringLiteral("translations.txt"), QStringLiteral(",ほんまちいっちょうめ,"),
            QStringLiteral(",\"まえ\nほげ\",")); // quoted: a line break inside the field
    const QString route = QStringLiteral("MK\r\n31");
    for (const char* file : {"routes.txt", "trips.txt"}) {
        replace(QString::fromLatin1(file), QStringLiteral("\nMK31,"),
                QStringLiteral("\n\"MK\r\n31\","));
    }
    replace(QStringLiteral("fare_rules.txt"), QStringLiteral(",MK31,"),
            QStringLiteral(",\"MK\r\n31\","));
    const Gtfs::Imported im = Gtfs::import(feed, routeOptions(route));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "translations.txt: warning: the reading of \"本町一丁目\" holds a line break; it is left "
        "out of readings.csv")))
        << messages(im).toStdString();
    // The route's own rules are found under its id, as in the sample.
    const Gtfs::Imported sample = Gtfs::import(sampleFeed(), routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(sample.ok);
    EXPECT_EQ(im.rows.back().Values[1], sample.rows.back().Values[1]);
    QTemporaryDir out;
    const QString readings = QDir(out.path()).filePath(QStringLiteral("readings.csv"));
    QStringList written;
    QString error;
    ASSERT_TRUE(Gtfs::write(im, out.path(), &written, &error)) << error.toStdString();
    const QByteArray once = fileBytes(readings);
    for (const QByteArray& line : once.split('\n')) {
        EXPECT_TRUE(line.isEmpty() || line.startsWith('#') || line.indexOf(',') > 0) << line.data();
    }
    EXPECT_TRUE(once.contains("# route 31 (MK  31), from hy3tool fromgtfs\n")) << once.data();
    speech::Readings read;
    EXPECT_EQ(read.addText(QString::fromUtf8(once)), static_cast<int>(im.readings.size()));
    ASSERT_TRUE(Gtfs::write(im, out.path(), &written, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(readings), once);

    // Cut inside ま (E3 81 BE) of the operator's last line: the line stays
    // without the cut character, and the next import finds the file whole.
    ASSERT_TRUE(putBytes(readings, "駅前,えきまえ\n本町,ほん\xE3\x81"));
    QStringList notes;
    ASSERT_TRUE(Gtfs::write(im, out.path(), &written, &error, &notes)) << error.toStdString();
    EXPECT_EQ(notes,
              QStringList{readings + QStringLiteral(": warning: the file ends inside a UTF-8 "
                                                    "character (bytes E3 81 at its end); "
                                                    "its last line is kept without them")});
    const QByteArray mended = fileBytes(readings);
    EXPECT_TRUE(mended.startsWith("駅前,えきまえ\n本町,ほん\n# route 31 ")) << mended.data();
    notes.clear();
    ASSERT_TRUE(Gtfs::write(im, out.path(), &written, &error, &notes)) << error.toStdString();
    EXPECT_EQ(notes, QStringList());
    EXPECT_EQ(fileBytes(readings), mended);
}

// An announcement list longer than the simulator reads is not written:
// the import refuses it, and nothing is written.
TEST_F(SpoiltFeed, AListLongerThanTheReaderTakesIsRefused) {
    const QString longName = QString(20000, QChar(0x3042)); // 40,000 bytes in code page 932
    replace(QStringLiteral("stops.txt"), QStringLiteral(",本町一丁目,"),
            QStringLiteral(",%1,").arg(longName));
    replace(QStringLiteral("stops.txt"), QStringLiteral(",本町三丁目,"),
            QStringLiteral(",%1,").arg(longName));
    const QString out = dir.filePath(QStringLiteral("out"));
    const ToolResult r = runTool(
        {QStringLiteral("fromgtfs"), feed, out, QStringLiteral("--route"), QStringLiteral("MK31")});
    EXPECT_EQ(r.code, Hy3Tool::kExitFaulty);
    EXPECT_TRUE(r.err.contains(QStringLiteral(": error: the announcement list: ")) &&
                r.err.contains(QStringLiteral("%1").arg(Announcements::kMaxTapeBytes)))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A stop name keeps every character code page 932 holds, a byte order mark
// inside the feed is a character that is told, and a name with nothing the
// code page holds falls back to one the fare file takes, also told.
TEST_F(SpoiltFeed, StopNamesTheCodePageCannotHoldAreToldAndStillWritten) {
    replace(QStringLiteral("stops.txt"), QStringLiteral(",本町一丁目,"),
            QStringLiteral(",\uFEFF本町一丁目,"));
    replace(QStringLiteral("stops.txt"), QStringLiteral(",本町三丁目,"), QStringLiteral(",🚌,"));
    for (const char* file : {"stops.txt", "stop_times.txt"}) {
        replace(QString::fromLatin1(file), QStringLiteral("SHIYAKUSHO31,"), QStringLiteral("♨,"));
    }
    replace(QStringLiteral("stops.txt"), QStringLiteral(",市役所前,"), QStringLiteral(",♨♨,"));
    const Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    const QString m = messages(im);
    EXPECT_TRUE(m.contains(QStringLiteral(
        ": the invisible character U+FEFF has no form in code page 932 and is left out\n")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(
        "stops.txt: warning: stop HON3 has no name code page 932 can hold; it is named "
        "\"HON3\"\n")))
        << m.toStdString();
    std::map<QString, QString> names;
    for (std::size_t i = 0; i < im.stops.size(); ++i) {
        names[im.stops[i].id] = im.stops[i].name;
    }
    EXPECT_EQ(names[QStringLiteral("HON1")], QStringLiteral("本町一丁目"));
    EXPECT_EQ(names[QStringLiteral("HON3")], QStringLiteral("HON3"));
    const auto at = std::find_if(im.stops.begin(), im.stops.end(),
                                 [](const auto& s) { return s.id == QStringLiteral("♨"); });
    ASSERT_NE(at, im.stops.end());
    const QString placeName = QStringLiteral("停留所%1").arg(at - im.stops.begin() + 1);
    EXPECT_EQ(at->name, placeName);
    EXPECT_TRUE(
        m.contains(QStringLiteral("stop ♨ has no name code page 932 can hold; it is named \"%1\"\n")
                       .arg(placeName)))
        << m.toStdString();
    QTemporaryDir out;
    QStringList written;
    QString error;
    EXPECT_TRUE(Gtfs::write(im, out.path(), &written, &error)) << error.toStdString();
}

// --stops takes a part of the stop order, by positions or by stop ids (a
// hyphen inside an id too): its stops, fares and distances are those of the
// whole route from its first stop on.
TEST_F(SpoiltFeed, APartOfTheStopOrderIsTakenByPositionOrStopId) {
    for (const char* file : {"stops.txt", "stop_times.txt"}) {
        replace(QString::fromLatin1(file), QStringLiteral("HON1,"), QStringLiteral("HON-1,"));
    }
    const Gtfs::Imported whole = Gtfs::import(feed, routeOptions(QStringLiteral("MK31")));
    ASSERT_TRUE(whole.ok) << messages(whole).toStdString();
    ASSERT_EQ(whole.stops.size(), 36u);
    const auto hon = std::find_if(whole.stops.begin(), whole.stops.end(),
                                  [](const auto& s) { return s.id == QStringLiteral("HON-1"); });
    ASSERT_NE(hon, whole.stops.end());
    const auto honAt = static_cast<int>(hon - whole.stops.begin());
    ASSERT_GE(honAt, 1);
    ASSERT_LT(honAt + 20, 36);
    const struct {
        QString part;
        int from; ///< from 0
        int count;
    } cases[] = {
        {QStringLiteral("1-30"), 0, 30},
        {QStringLiteral("%1-%2").arg(whole.stops[5].id, whole.stops[25].id), 5, 21},
        {QStringLiteral("HON-1-%1").arg(honAt + 21), honAt, 21},
        {QStringLiteral("%1-HON-1").arg(whole.stops[honAt - 1].id), honAt - 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        Gtfs::Options o = routeOptions(QStringLiteral("MK31"));
        o.stops = c.part;
        const Gtfs::Imported im = Gtfs::import(feed, o);
        ASSERT_TRUE(im.ok) << messages(im).toStdString();
        ASSERT_EQ(im.stops.size(), static_cast<std::size_t>(c.count));
        EXPECT_TRUE(messages(im).contains(
            QStringLiteral("note: stops %1 to %2 of the pattern's 36 (%3 to %4), as --stops asks")
                .arg(c.from + 1)
                .arg(c.from + c.count)
                .arg(whole.stops[static_cast<std::size_t>(c.from)].id,
                     whole.stops[static_cast<std::size_t>(c.from + c.count - 1)].id)))
            << messages(im).toStdString();
        EXPECT_FALSE(messages(im).contains(QStringLiteral("boarding stops")));
        EXPECT_EQ(im.rows[0].Values[Gtfs::kDistanceColumn], 0);
        for (int r = 0; r < c.count; ++r) {
            const RouteData::FareRow& row = im.rows[static_cast<std::size_t>(r)];
            const RouteData::FareRow& was = whole.rows[static_cast<std::size_t>(c.from + r)];
            EXPECT_EQ(im.stops[static_cast<std::size_t>(r)].id,
                      whole.stops[static_cast<std::size_t>(c.from + r)].id);
            for (int i = 1; i <= r && c.from + i <= Gtfs::kFareCells; ++i) {
                EXPECT_EQ(row.Values[i], was.Values[c.from + i]) << r << " " << i;
            }
            // From the part's first stop, rounded once: within 0.1 km of the
            // difference of the two rounded distances.
            EXPECT_NEAR(
                row.Values[Gtfs::kDistanceColumn],
                was.Values[Gtfs::kDistanceColumn] -
                    whole.rows[static_cast<std::size_t>(c.from)].Values[Gtfs::kDistanceColumn],
                1)
                << r;
            EXPECT_EQ(row.Values[Gtfs::kSoundColumn],
                      r + 1 == c.count ? Gtfs::kLastStop : Gtfs::kOrdinaryStop);
        }
        EXPECT_EQ(Announcements::ReadTapeText(im.tapeList).entries.size(),
                  static_cast<std::size_t>(c.count));
    }
    for (const char* bad : {"0-5", "5-3", "5-5", "5", "A-B", "1-37", "-3"}) {
        SCOPED_TRACE(bad);
        Gtfs::Options o = routeOptions(QStringLiteral("MK31"));
        o.stops = QString::fromLatin1(bad);
        const Gtfs::Imported im = Gtfs::import(feed, o);
        EXPECT_FALSE(im.ok);
        EXPECT_TRUE(im.wrongChoice);
        EXPECT_TRUE(messages(im).contains(
            QStringLiteral("error: --stops %1: no part of pattern MK31-1 (36 stops); FROM-TO takes "
                           "two positions from 1 or stop_ids of the pattern, FROM before TO")
                .arg(QString::fromLatin1(bad))))
            << messages(im).toStdString();
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_EQ(runTool({QStringLiteral("fromgtfs"), feed, out, QStringLiteral("--route"),
                       QStringLiteral("MK31"), QStringLiteral("--stops"), QStringLiteral("9-3")})
                  .code,
              Hy3Tool::kExitUsage);
    const ToolResult r =
        runTool({QStringLiteral("fromgtfs"), feed, out, QStringLiteral("--route"),
                 QStringLiteral("MK31"), QStringLiteral("--stops"), QStringLiteral("3-9")});
    EXPECT_EQ(r.code, Hy3Tool::kExitOk) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("route 31 (MK31): 7 stops, 21 fare cell(s)")))
        << r.out.toStdString();
}

// Ids and names of the feed reach the messages and the files as written,
// never read as placeholders.
TEST_F(SpoiltFeed, PercentSignsInTheFeedStayAsWritten) {
    for (const char* file : {"routes.txt", "trips.txt", "fare_rules.txt"}) {
        replace(QString::fromLatin1(file), QStringLiteral("MK31,"), QStringLiteral("M%2K%1,"));
    }
    replace(QStringLiteral("stops.txt"), QStringLiteral(",本町一丁目,"),
            QStringLiteral(",本町%1%2,"));
    const Gtfs::Imported im = Gtfs::import(feed, routeOptions(QStringLiteral("M%2K%1")));
    ASSERT_TRUE(im.ok) << messages(im).toStdString();
    EXPECT_TRUE(messages(im).contains(QStringLiteral(
        "note: route M%2K%1, direction 0, pattern MK31-1 (the only one in this direction): 36 "
        "stops, 4 trip(s)")))
        << messages(im).toStdString();
    const Announcements::TapeRead list = Announcements::ReadTapeText(im.tapeList);
    ASSERT_GE(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].SpeakText, QStringLiteral("次は、本町%1%2です。"));
    EXPECT_EQ(list.entries[1].StepFlag, 1);
    EXPECT_EQ(im.rows[1].Values[1], 170); // the route's rules still found
    const Gtfs::Imported wrong =
        Gtfs::import(feed, routeOptions(QStringLiteral("M%2K%1"), -1, QStringLiteral("%1")));
    EXPECT_TRUE(messages(wrong).contains(QStringLiteral(
        "trips.txt: error: route M%2K%1 has no pattern %1; its patterns: MK31-1, MK31-2")))
        << messages(wrong).toStdString();
}

// CSV as feeds are written: a byte order mark, any line end, quoted fields
// with commas, doubled quotes and line breaks; a fault after a quoted line
// break names the line it is on.
TEST(GtfsCsv, ReadsRfc4180WithAnyLineEnd) {
    QTemporaryDir dir;
    const QByteArray text = "\xEF\xBB\xBF"
                            "a, b ,c\r\n"
                            "1,\"x, \"\"y\"\"\",3\n"
                            "\n"
                            "\"two\r\nlines\",,\r"
                            "4\n"
                            "5,6,7,8";
    ASSERT_TRUE(putBytes(dir.filePath(QStringLiteral("t.txt")), text));
    platform::Finding fault;
    const auto feed = Gtfs::Feed::open(dir.path(), {}, &fault);
    ASSERT_TRUE(feed);
    Gtfs::CsvFile csv(*feed, QStringLiteral("t.txt"));
    ASSERT_TRUE(csv.ok()) << csv.fault().message.toStdString();
    EXPECT_EQ(csv.column(QStringLiteral("b")), 1);
    std::vector<QString> r;
    const std::vector<std::pair<int, std::vector<QString>>> want = {
        {2, {"1", "x, \"y\"", "3"}},
        {4, {"two\r\nlines", "", ""}},
        {6, {"4", "", ""}},
        {7, {"5", "6", "7"}},
    };
    for (const auto& [line, fields] : want) {
        ASSERT_TRUE(csv.next(r));
        EXPECT_EQ(csv.line(), line);
        EXPECT_EQ(r, fields);
    }
    EXPECT_FALSE(csv.next(r));
    EXPECT_TRUE(csv.ok());

    ASSERT_TRUE(putBytes(dir.filePath(QStringLiteral("u.txt")), "a,b\n\"x\ny\",1\n\x82\xA0,2\n"));
    const auto again = Gtfs::Feed::open(dir.path(), {}, &fault); // sees the new file
    ASSERT_TRUE(again);
    Gtfs::CsvFile sjis(*again, QStringLiteral("u.txt"));
    ASSERT_TRUE(sjis.next(r));
    EXPECT_FALSE(sjis.next(r));
    EXPECT_EQ(sjis.fault().line, 4);
    EXPECT_EQ(sjis.fault().message, QStringLiteral("not UTF-8 text"));
    EXPECT_EQ(sjis.fault().file, QStringLiteral("u.txt"));
    EXPECT_EQ(sjis.fault().severity, platform::Severity::Error);
}

TEST(GtfsNames, WhatCodePage932LacksTakesItsNearestFormAndIsTold) {
    const struct {
        const char* in;
        const char* out;
        const char* change; ///< "" when nothing changes
    } cases[] = {
        {"髙島屋前", "髙島屋前", ""},
        {"ｶﾞｽ会社前", "ｶﾞｽ会社前", ""},
        {"か\u3099っこう", "がっこう", ""}, // composed: the same text
        {"\U00020BB7野町", "吉野町", "𠮷 (U+20BB7) is written as 吉"},
        {"森鷗外記念館", "森鴎外記念館", "鷗 (U+9DD7) is written as 鴎"},
        {"🚌ターミナル", "ターミナル", "🚌 (U+1F68C) has no form in code page 932 and is left out"},
        {"♨温泉", "温泉", "♨ (U+2668) has no form in code page 932 and is left out"},
        {"駅前\t北口", "駅前 北口", "the control character U+0009 is written as a space"},
        {"㍻通り", "㍻通り", ""},
        {"ℌ町", "H町", "ℌ (U+210C) is written as H"},
        {"〜前", "～前", "〜 (U+301C) is written as ～"}, // the code page's own wave dash
        {"∵丨", "∵丨", ""},                               // characters it holds under two codes
        // Held as written: no normalisation takes them away.
        {"\u212B駅", "\u212B駅", ""},
        {"\uFA15\uFA20通り", "\uFA15\uFA20通り", ""},
        {"\uFA19社前", "\uFA19社前", ""},
        {"\u00C5駅", "\u212B駅", "\u00C5 (U+00C5) is written as \u212B"},
        {"\u51DE通り", "\uFA15通り", "\u51DE (U+51DE) is written as \uFA15"},
        {"駅\uFEFF前", "駅前",
         "the invisible character U+FEFF has no form in code page 932 and is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        QStringList changes;
        const QString out = Gtfs::nearestCp932(QString::fromUtf8(c.in), &changes);
        EXPECT_EQ(out, QString::fromUtf8(c.out));
        EXPECT_EQ(cp932::decode(cp932::encode(out)), out);
        EXPECT_EQ(changes.join(QStringLiteral("; ")), QString::fromUtf8(c.change));
    }
}

} // namespace
