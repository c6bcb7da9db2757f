#include "core/edit/RouteFiles.h"
#include "core/edit/GtfsRoute.h"
#include "core/edit/RouteDocument.h"

#include "core/edit/EditFixtures.h"
#include "core/route/FareCheck.h"
#include "core/route/FareFile.h"
#include "core/route/RunState.h"
#include "support/ChildProcess.h"
#include "support/KilledWrite.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using Announcements::TapeEntry;
using RouteEdit::RouteDocument;
using RouteEdit::RouteFiles;

class RouteFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString folder() const { return dir_.path(); }
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }
    RouteFiles files(int number) const { return RouteFiles{folder(), folder(), number}; }
    void putSample(const QString& name, const QString& as = QString()) {
        ASSERT_TRUE(writeFile(path(as.isEmpty() ? name : as),
                              readFile(QStringLiteral(FARE417_SAMPLES "/") + name)));
    }
    /// A fare file of route 7 whose names hold twin codes: stop 2 "丨町" as
    /// ED 4C (the NEC-selected IBM code), stop 5 "≒橋" as 87 90 (NEC).
    QByteArray putTwinRoute() {
        RouteData::Route route = markedRoute(8);
        for (int r = 1; r <= 8; ++r) {
            for (int t = r; t <= RouteData::kFareColumns; ++t) {
                route.stop(r).setFare(t, 0); // no marks: a route the check passes
            }
        }
        route.stop(2).nameBytes = QByteArray("\xED\x4C", 2) + cp932::encode(QStringLiteral("町"));
        route.stop(5).nameBytes = QByteArray("\x87\x90", 2) + cp932::encode(QStringLiteral("橋"));
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(route.writeFareFile(&bytes, &error));
        EXPECT_TRUE(writeFile(path(QStringLiteral("7.hy3")), bytes));
        return bytes;
    }

    QTemporaryDir dir_;
};

// A route saved unchanged gives back both files byte for byte; so does a
// list written by hand in another form while only the fares change.
TEST_F(RouteFilesTest, AnUnchangedRouteSavesByteForByte) {
    putSample(QStringLiteral("12.hy3"));
    putSample(QStringLiteral("12tp.csv"));
    const FolderFiles before = folderFiles(folder());
    RouteDocument doc;
    const RouteEdit::OpenResult opened = doc.open(files(12));
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    EXPECT_EQ(doc.stopCount(), 30);
    EXPECT_EQ(doc.announcements().size(), 30u);
    const RouteEdit::SaveResult saved = doc.save();
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(folderFiles(folder()), before);
    EXPECT_EQ(saved.written,
              (QStringList{path(QStringLiteral("12.hy3")), path(QStringLiteral("12tp.csv"))}));

    // UTF-8 with its mark, unquoted, LF line ends: kept while its lines are.
    const QByteArray handWritten =
        "\xEF\xBB\xBFご乗車ありがとうございます,0,1\n次は、本町一丁目です,1,2\n";
    ASSERT_TRUE(writeFile(path(QStringLiteral("12tp.csv")), handWritten));
    ASSERT_TRUE(doc.open(files(12)).ok);
    ASSERT_TRUE(doc.setFare(3, 1, 190));
    ASSERT_TRUE(doc.save().ok);
    EXPECT_EQ(readFile(path(QStringLiteral("12tp.csv"))), handWritten);
    EXPECT_EQ(
        RouteData::Route::fromFareFile(readFile(path(QStringLiteral("12.hy3")))).stop(3).fare(1),
        190);
    // Once a line changes, the list is written in the unit's own form.
    ASSERT_TRUE(doc.setAnnouncementSound(1, 3));
    ASSERT_TRUE(doc.save().ok);
    EXPECT_EQ(readFile(path(QStringLiteral("12tp.csv"))),
              cp932::encode(QStringLiteral(
                  "\"ご乗車ありがとうございます\",0,1\r\n\"次は、本町一丁目です\",1,3\r\n")));
}

// The names the user did not touch keep their bytes through inserts, moves,
// renames of other stops and the save, twin codes included.
TEST_F(RouteFilesTest, UntouchedNamesKeepTheirBytes) {
    putTwinRoute();
    RouteDocument doc;
    ASSERT_TRUE(doc.open(files(7)).ok);
    ASSERT_TRUE(doc.renameStop(3, QStringLiteral("中央")));
    ASSERT_TRUE(doc.insertStop(1, QStringLiteral("始発")));
    ASSERT_TRUE(doc.moveStop(6, 2)); // "≒橋" to row 2
    // 始発, ≒橋, S1, 丨町, 中央, S4, S6, S7, S8
    ASSERT_TRUE(doc.renameStop(4, doc.route().stop(4).name())); // "丨町" typed as it reads
    ASSERT_TRUE(doc.save().ok);
    const RouteData::Route saved =
        RouteData::Route::fromFareFile(readFile(path(QStringLiteral("7.hy3"))));
    ASSERT_EQ(saved.stopCount(), 9);
    EXPECT_EQ(saved.stop(2).nameBytes,
              QByteArray("\x87\x90", 2) + cp932::encode(QStringLiteral("橋")));
    EXPECT_EQ(saved.stop(3).nameBytes, QByteArray("S1"));
    EXPECT_EQ(saved.stop(4).nameBytes,
              QByteArray("\xED\x4C", 2) + cp932::encode(QStringLiteral("町")));
    EXPECT_EQ(saved.stop(5).nameBytes, cp932::encode(QStringLiteral("中央")));
    EXPECT_EQ(saved, doc.route());
    // The saved route is one the check and the run accept.
    EXPECT_FALSE(platform::hasErrors(RouteData::check(saved)));
    RouteData::RunState run;
    EXPECT_TRUE(
        run.LoadFareFile(RouteData::FolderWithSeparator(folder()), QStringLiteral("7"), 1).loaded);
}

// A route the unit would refuse is not written, and says why; so is one
// whose list cannot be written.
TEST_F(RouteFilesTest, ARouteTheUnitRefusesIsNotWritten) {
    putSample(QStringLiteral("0.hy3"));
    putSample(QStringLiteral("0tp.csv"));
    const FolderFiles before = folderFiles(folder());
    RouteDocument doc;
    ASSERT_TRUE(doc.open(files(0)).ok);
    while (doc.stopCount() > 1) {
        ASSERT_TRUE(doc.removeStop(doc.stopCount()));
    }
    RouteEdit::SaveResult r = doc.save();
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.refusal.size(), 1u);
    EXPECT_TRUE(r.refusal[0].message.contains(QStringLiteral("count is 1")));
    EXPECT_TRUE(r.error.contains(r.refusal[0].message)) << r.error.toStdString();
    EXPECT_TRUE(doc.isModified());
    ASSERT_TRUE(doc.removeStop(1));
    r = doc.save();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refusal[0].message.contains(QStringLiteral("count is 0")));
    EXPECT_EQ(folderFiles(folder()), before);

    RouteDocument fresh;
    fresh.newRoute();
    r = fresh.save();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("名前を付けて保存")));
}

// A route made from nothing: ten stops, a base fare and a step, an
// announcement line for each stop; saved, it loads in the run and passes
// the check.
TEST_F(RouteFilesTest, ARouteMadeFromNothingRuns) {
    RouteDocument doc;
    doc.newRoute();
    for (int r = 1; r <= 10; ++r) {
        ASSERT_TRUE(doc.insertStop(r, QStringLiteral("停留所%1").arg(r)));
        ASSERT_TRUE(doc.setStepSoundClass(r, r == 10 ? 3 : 1));
        ASSERT_TRUE(doc.setDistance(r, (r - 1) * 6));
        ASSERT_TRUE(doc.setStopAnnouncement(r, r == 1
                                                   ? QStringLiteral("ご乗車ありがとうございます")
                                                   : QStringLiteral("次は、停留所%1です").arg(r)));
    }
    ASSERT_TRUE(
        doc.apply(doc.preview(RouteEdit::StepFare{170, 20, RouteEdit::StepUnit::Stop, 2, {}})));
    bool filesTold = false;
    QObject::connect(&doc, &RouteDocument::filesChanged, [&] { filesTold = true; });
    const RouteEdit::SaveResult r = doc.saveAs(files(77));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(filesTold);
    EXPECT_EQ(doc.files(), files(77));
    EXPECT_FALSE(doc.isModified());

    const RouteData::Route saved =
        RouteData::Route::fromFareFile(readFile(path(QStringLiteral("77.hy3"))));
    EXPECT_FALSE(platform::hasErrors(RouteData::check(saved)));
    EXPECT_EQ(saved.stop(10).fare(1), 170 + 20 * 7);
    EXPECT_EQ(saved.stop(3).fare(1), 170);
    RouteData::RunState run;
    ASSERT_TRUE(
        run.LoadFareFile(RouteData::FolderWithSeparator(folder()), QStringLiteral("77"), 1).loaded);
    EXPECT_EQ(run.RecordCount, 10);
    EXPECT_EQ(run.FareTable[4].StopName, QStringLiteral("停留所4"));
    const Announcements::TapeRead list = Announcements::ReadTapeFile(Announcements::FindTapeFile(
        RouteData::FolderWithSeparator(folder()), QStringLiteral("77")));
    ASSERT_EQ(list.entries.size(), 10u);
    EXPECT_TRUE(list.findings.empty());
    EXPECT_EQ(list.entries[9], (TapeEntry{QStringLiteral("次は、停留所10です"), 1, 0}));
    EXPECT_EQ(list.entries[0].StepFlag, 0);
}

// A write that fails part way (here the disk takes no more than the fare
// file) leaves both old files as they were.
TEST_F(RouteFilesTest, AFailedWriteKeepsBothOldFiles) {
    putSample(QStringLiteral("0.hy3"));
    putSample(QStringLiteral("0tp.csv"));
    const FolderFiles before = folderFiles(folder());
    const qint64 fareSize = before.at(QStringLiteral("0.hy3")).size();
    const int code = runInChild([&] {
        std::signal(SIGXFSZ, SIG_DFL); // the writer must keep it from ending the process
        RouteDocument doc;
        if (!doc.open(files(0)).ok || !doc.setFare(5, 1, 200) ||
            !doc.setStopAnnouncement(3, QString(2000, QChar(0x3042)))) {
            return 2;
        }
        const RouteEdit::SaveResult r =
            underFileSizeLimit(static_cast<rlim_t>(fareSize) + 16, [&] { return doc.save(); });
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return !r.ok && r.write.error == EFBIG && r.write.file == path(QStringLiteral("0tp.csv")) &&
                       doc.isModified()
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folderFiles(folder()), before);
}

// A save killed at any point leaves, once the next write or a recovery has
// run, both old files or both new ones, and nothing else.
TEST_F(RouteFilesTest, AKilledSaveEndsWithBothOldOrBothNewFiles) {
    const auto edit = [](RouteDocument& doc) {
        return doc.setFare(6, 2, 777) &&
               doc.setStopAnnouncement(6, QStringLiteral("次は、終点です"));
    };
    putSample(QStringLiteral("0.hy3"));
    putSample(QStringLiteral("0tp.csv"));
    const FolderFiles oldFiles = folderFiles(folder());
    {
        RouteDocument doc;
        ASSERT_TRUE(doc.open(files(0)).ok);
        ASSERT_TRUE(edit(doc));
        ASSERT_TRUE(doc.save().ok);
    }
    const FolderFiles newFiles = folderFiles(folder());
    ASSERT_NE(newFiles, oldFiles);
    int points = 0;
    for (int k = 0;; ++k) {
        SCOPED_TRACE(k);
        for (const auto& [name, bytes] : oldFiles) {
            ASSERT_TRUE(writeFile(path(name), bytes));
        }
        const KilledWrite at = killWriteAt(k, [&] {
            RouteDocument doc;
            if (doc.open(files(0)).ok && edit(doc)) {
                doc.save();
            }
        });
        ASSERT_TRUE(at.killed || at.ranThrough);
        if (at.ranThrough) {
            break;
        }
        ++points;
        ASSERT_TRUE(platform::recover(folder()).ok());
        EXPECT_EQ(folderFiles(folder()), at.endsNew() ? newFiles : oldFiles);
    }
    EXPECT_GE(points, 4);
}

// "名前を付けて保存" writes the files of another number and leaves the old
// ones; an old list at the new number is emptied when the route has none, so
// that it never pairs with the new fares.
TEST_F(RouteFilesTest, SaveAsWritesAnotherNumber) {
    putSample(QStringLiteral("0.hy3"));
    putSample(QStringLiteral("0tp.csv"));
    ASSERT_TRUE(writeFile(path(QStringLiteral("8TP.CSV")), "\"old\",1,0\r\n"));
    const FolderFiles before = folderFiles(folder());
    RouteDocument doc;
    ASSERT_TRUE(doc.open(files(0)).ok);
    ASSERT_TRUE(doc.saveAs(files(5)).ok);
    EXPECT_EQ(readFile(path(QStringLiteral("5.hy3"))), before.at(QStringLiteral("0.hy3")));
    EXPECT_EQ(readFile(path(QStringLiteral("5tp.csv"))), before.at(QStringLiteral("0tp.csv")));
    EXPECT_EQ(doc.files().routeNumber, 5);

    while (!doc.announcements().empty()) {
        ASSERT_TRUE(doc.removeAnnouncement(0));
    }
    ASSERT_TRUE(doc.saveAs(files(8)).ok);
    EXPECT_EQ(readFile(path(QStringLiteral("8TP.CSV"))), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("8tp.csv"))));
    ASSERT_TRUE(doc.saveAs(files(9)).ok); // no list there: none made
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("9tp.csv"))));
    EXPECT_EQ(readFile(path(QStringLiteral("0.hy3"))), before.at(QStringLiteral("0.hy3")));
    EXPECT_EQ(readFile(path(QStringLiteral("0tp.csv"))), before.at(QStringLiteral("0tp.csv")));
}

// Files are found as the run finds them, their names matched without regard
// to case, and written back under those names; what cannot be opened leaves
// the document as it was.
TEST_F(RouteFilesTest, OpeningFindsTheFilesAsTheRunDoes) {
    putSample(QStringLiteral("12.hy3"), QStringLiteral("12.HY3"));
    putSample(QStringLiteral("12tp.csv"), QStringLiteral("12TP.Csv"));
    RouteDocument doc;
    const RouteEdit::OpenResult opened = doc.openFile(path(QStringLiteral("12.hy3")));
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    EXPECT_EQ(doc.files(), files(12));
    ASSERT_TRUE(doc.setFare(2, 1, 190));
    ASSERT_TRUE(doc.save().ok);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), (QStringList{"12.HY3", "12TP.Csv"}));

    const RouteData::Route route = doc.route();
    struct Case {
        const char* what;
        std::function<RouteEdit::OpenResult()> open;
        QString says;
    };
    const Case cases[] = {
        {"missing", [&] { return doc.open(files(13)); }, QStringLiteral("13.hy3 がありません")},
        {"no route number", [&] { return doc.openFile(path(QStringLiteral("route.hy3"))); },
         QStringLiteral("route.hy3")},
        {"a folder",
         [&] {
             QDir(folder()).mkdir(QStringLiteral("14.hy3"));
             return doc.open(files(14));
         },
         QStringLiteral("ファイルではありません")},
        {"a number too large", [&] { return doc.open(files(100000)); }, QStringLiteral("99999")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RouteEdit::OpenResult r = c.open();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(c.says)) << r.error.toStdString();
        EXPECT_EQ(doc.route(), route);
        EXPECT_EQ(doc.files(), files(12));
    }
    // What the readers found is told, and the list's left-out lines stay
    // among the findings.
    ASSERT_TRUE(writeFile(path(QStringLiteral("12TP.Csv")), "\"a\",1,0\r\n\"b\",x,0\r\n"));
    ASSERT_TRUE(
        writeFile(path(QStringLiteral("12.HY3")), readFile(path(QStringLiteral("12.HY3"))) + "zz"));
    const RouteEdit::OpenResult odd = doc.open(files(12));
    ASSERT_TRUE(odd.ok);
    ASSERT_EQ(odd.listFindings.size(), 1u);
    EXPECT_EQ(odd.listFindings[0].line, 2);
    ASSERT_EQ(odd.fareFindings.size(), 1u);
    EXPECT_EQ(odd.fareFindings[0].severity, platform::Severity::Warning);
    bool listed = false;
    for (const RouteEdit::PlacedFinding& f : doc.marks().findings()) {
        listed = listed || f.finding == odd.listFindings[0];
    }
    EXPECT_TRUE(listed);
}

// A fare CSV comes in and goes out with every name's bytes, the
// announcements staying; the import is one step to undo.
TEST_F(RouteFilesTest, FareCsvInAndOut) {
    putTwinRoute();
    RouteDocument doc;
    ASSERT_TRUE(doc.open(files(7)).ok);
    ASSERT_TRUE(doc.setStopAnnouncement(2, QStringLiteral("次は")));
    const QByteArray csv = doc.exportCsv();
    EXPECT_TRUE(csv.contains("\\ED4C")) << csv.left(200).toStdString();

    RouteDocument other;
    other.newRoute();
    ASSERT_TRUE(other.insertStop(1, QStringLiteral("x")));
    ASSERT_TRUE(other.setStopAnnouncement(1, QStringLiteral("残る")));
    const RouteData::Route before = other.route();
    ASSERT_TRUE(other.importCsv(csv));
    EXPECT_EQ(other.route().stops, doc.route().stops);
    EXPECT_EQ(other.announcements(), before.announcements);
    other.undoStack()->undo();
    EXPECT_EQ(other.route(), before);

    const RouteEdit::EditResult bad = other.importCsv("stop name,ticket number,c1\nA,1,x\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QStringLiteral("line 2"))) << bad.error.toStdString();
    EXPECT_EQ(other.route(), before);
}

// A route of a GTFS-JP feed comes as hy3tool fromgtfs makes it, and its
// files are the import's own.
TEST_F(RouteFilesTest, AGtfsRouteComesAsTheImportMakesIt) {
    Gtfs::Options options;
    options.route = QStringLiteral("MK5");
    const QString feed = QStringLiteral(FARE417_SAMPLES "/gtfs/midoridai");
    const RouteEdit::GtfsRoute imported = RouteEdit::importGtfs(feed, options);
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(imported.routeNumber, 5);
    EXPECT_EQ(imported.route.stopCount(), 11);
    EXPECT_EQ(imported.route.announcements.size(), 11u);
    EXPECT_FALSE(imported.readings.empty());

    RouteDocument doc;
    doc.newRoute();
    ASSERT_TRUE(doc.replaceRoute(imported.route, QStringLiteral("GTFS-JP の読み込み")));
    ASSERT_TRUE(doc.saveAs(files(imported.routeNumber)).ok);
    const Gtfs::Imported direct = Gtfs::import(feed, options);
    QByteArray hy3;
    QString error;
    ASSERT_TRUE(FareFile::write(direct.rows, &hy3, &error));
    EXPECT_EQ(readFile(path(QStringLiteral("5.hy3"))), hy3);
    EXPECT_EQ(readFile(path(QStringLiteral("5tp.csv"))), direct.tapeList);

    options.route = QStringLiteral("NO-SUCH-ROUTE");
    const RouteEdit::GtfsRoute none = RouteEdit::importGtfs(feed, options);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(platform::hasErrors(none.findings));
}

} // namespace
