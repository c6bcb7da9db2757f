/*
 * Ties the demo fare data in the samples folder to the code that makes and reads it. The CSV
 * sources are converted in memory and compared byte for byte with the stored fare files, one route
 * is loaded through RunState with the samples folder as current directory, and announcement
 * entries are matched to fare rows by index. A change to the CSV reader, the file writer or the
 * samples therefore shows up here as a difference.
 */
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"
#include "core/route/FareFixtures.h"
#include "core/route/RunState.h"
#include "support/Fixtures.h"
#include "ui/announce/Announcements.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does; the callers find
// out when the conversion, the comparison or the parse of those bytes fails.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Samples, EachFareFileIsItsCsvSourceConvertedAndClean) {
    const QDir samples(QStringLiteral(FARE417_SAMPLES));
    const QStringList sources = QDir(samples.filePath(QStringLiteral("csv")))
                                    .entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Without these two checks an empty or misplaced folder would leave the loop below with
    // nothing to do, and the test would pass.
    ASSERT_TRUE(sources.contains(QStringLiteral("0.csv")));
    ASSERT_GE(sources.size(), 2);
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        std::vector<RouteData::FareRow> rows;
        QString error;
        ASSERT_TRUE(FareCsv::fromCsv(readAll(samples.filePath(QStringLiteral("csv/") + source)),
                                     &rows, &error))
            << error.toStdString();
        QByteArray made;
        ASSERT_TRUE(FareFile::write(rows, &made, &error)) << error.toStdString();
        const QString route = QFileInfo(source).completeBaseName();
        // The route number is the file name without its extension, so csv/12.csv is compared with
        // 12.hy3 one folder up.
        const QByteArray committed = readAll(samples.filePath(route + QStringLiteral(".hy3")));
        EXPECT_EQ(made, committed) << "run samples/make-samples.sh";
        EXPECT_TRUE(FareFile::parse(committed).findings.empty());
    }
}

TEST(Samples, UntouchedRouteListsLoadTheDemoRouteFromTheSamplesFolder) {
    ScopedMsgBoxes boxes;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(FARE417_SAMPLES)));
    RouteData::RunState run;
    const RouteData::LoadResult load = run.LoadFareFile(RouteData::FolderWithSeparator(QString()),
                                                        RouteData::RouteNumberText(QString()), 1);
    // The current directory belongs to the whole process, so it goes back before the results are
    // looked at.
    QDir::setCurrent(before);
    EXPECT_TRUE(load.loaded);
    EXPECT_TRUE(load.findings.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_GE(run.RecordCount, 2);
    EXPECT_FALSE(run.FareTable[1].StopName.isEmpty());
}

// Each demo route has its announcements: a greeting, then one "次は" per
// later stop that also steps the display to it.
TEST(Samples, EachRouteHasItsAnnouncementsOneForEveryLaterStop) {
    const QDir samples(QStringLiteral(FARE417_SAMPLES));
    for (const char* routeName : {"0", "12"}) {
        const QString route = QString::fromLatin1(routeName);
        SCOPED_TRACE(route.toStdString());
        std::vector<RouteData::FareRow> rows;
        QString error;
        ASSERT_TRUE(FareCsv::fromCsv(
            readAll(samples.filePath(QStringLiteral("csv/") + route + QStringLiteral(".csv"))),
            &rows, &error));
        const QString file = Announcements::FindTapeFile(samples.path() + QDir::separator(), route);
        ASSERT_FALSE(file.isEmpty());
        const Announcements::TapeRead read = Announcements::ReadTapeText(readAll(file));
        ASSERT_TRUE(read.findings.empty()) << read.findings.front().line;
        ASSERT_EQ(read.entries.size(), rows.size());
        EXPECT_EQ(read.entries[0].StepFlag, 0);
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(read.entries[i].StepFlag, 1) << i;
            EXPECT_TRUE(read.entries[i].SpeakText.contains(rows[i].StopName)) << i;
        }
    }
}

} // namespace
