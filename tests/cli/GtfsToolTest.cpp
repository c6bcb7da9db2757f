/*
 * Runs the gtfs and fromgtfs commands through runTool and checks the exit code, the words on both
 * output streams and the files left in the output folder. gtfs lists a feed, while fromgtfs turns
 * a chosen route, or with --all the whole feed, into numbered file sets that share one
 * readings.csv. Faulty input ends with kExitFaulty; wrong arguments and an output that cannot be
 * written both end with kExitUsage. Each test works in its own QTemporaryDir, so none depends on
 * another, and the sample feed is copied before a test alters it.
 */
#include "cli/Hy3Tool.h"
#include "core/gtfs/GtfsFixtures.h"
#include "support/ChildProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Starts at the colon because the command puts the feed's path, as it was given, in front; the
// test adds that path, so one text serves both the folder and the zip. The other tests rest on
// these patterns: MK5 has two in each direction, MK31 one.
const char kSampleListing[] =
    ": 2 route(s)\n"
    "route MK5 \"5\" みどり台駅前〜みどり台車庫:\n"
    "  direction 0, pattern MK5-1: 11 stops, 8 trip(s), みどり台駅前 → みどり台車庫\n"
    "  direction 0, pattern MK5-2: 8 stops, 3 trip(s), みどり台駅前 → みどり台車庫\n"
    "  direction 1, pattern MK5-3: 11 stops, 8 trip(s), みどり台車庫 → みどり台駅前\n"
    "  direction 1, pattern MK5-4: 8 stops, 2 trip(s), みどり台車庫 → みどり台駅前\n"
    "route MK31 \"31\" みどり台駅北口〜山の上温泉〜ダム湖公園:\n"
    "  direction 0, pattern MK31-1: 36 stops, 4 trip(s), みどり台駅北口 → ダム湖公園\n"
    "  direction 1, pattern MK31-2: 36 stops, 4 trip(s), ダム湖公園 → みどり台駅北口\n"
    "Import one: hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID [--direction 0|1] [--pattern "
    "ID] [--stops FROM-TO] [--as N]\n"
    "Import all: hy3tool fromgtfs FEED OUTDIR --all [--patterns]\n";

// The listing names every route with its directions, patterns and stop
// counts, the same from the folder and from a zip of it.
TEST(GtfsTool, ListsTheRoutesOfAFolderOrAZip) {
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("feed.zip"));
    ASSERT_TRUE(zipFolder(sampleFeed(), zip, QStringLiteral("feed/")));
    for (const QString& feed : {sampleFeed(), zip}) {
        SCOPED_TRACE(feed.toStdString());
        const ToolResult r = runTool({QStringLiteral("gtfs"), feed});
        EXPECT_EQ(r.code, Hy3Tool::kExitOk);
        EXPECT_EQ(r.out, feed + QString::fromUtf8(kSampleListing));
        EXPECT_EQ(r.err, QString());
    }
    // A plain file is taken for a zip, so one of the feed's own tables is faulty input, unlike the
    // call without a feed below, which is a usage error.
    const ToolResult notZip = runTool({QStringLiteral("gtfs"), sampleFeed() + "/stops.txt"});
    EXPECT_EQ(notZip.code, Hy3Tool::kExitFaulty);
    EXPECT_TRUE(notZip.err.startsWith(sampleFeed() + "/stops.txt: error: not a readable zip file"))
        << notZip.err.toStdString();
    EXPECT_EQ(runTool({QStringLiteral("gtfs")}).code, Hy3Tool::kExitUsage);
}

// The import reports on standard error what it changed or could not read,
// and lists the files on standard output.
TEST(GtfsTool, ImportTellsWhatItWroteAndWhatItChanged) {
    QTemporaryDir dir;
    // Neither level of this path exists yet, so the import has to make both.
    const QString out = dir.filePath(QStringLiteral("new/folder"));
    const ToolResult r = runTool({QStringLiteral("fromgtfs"), sampleFeed(), out,
                                  QStringLiteral("--route"), QStringLiteral("MK31")});
    ASSERT_EQ(r.code, Hy3Tool::kExitOk);
    // The files are named 31 after the route's short name in the listing, not after its id MK31.
    // The cell count follows from 36 stops and 30 fare cells: stops 2 to 31 show 1, 2, … 30 fares,
    // 465 together, and stops 32 to 36 show 30 apiece, 150 more, which makes 615.
    EXPECT_EQ(r.out,
              QStringLiteral("wrote %1/31.hy3\nwrote %1/31tp.csv\nwrote %1/31run.csv\n"
                             "wrote %1/readings.csv\n"
                             "route 31 (MK31): 36 stops, 615 fare cell(s), 0 without a fare\n")
                  .arg(out))
        << r.out.toStdString();
    const QString feed = sampleFeed() + QStringLiteral(": ");
    // The feed's path in front and the line break behind pin both ends of a message, so added
    // words at its end would fail the test.
    for (const char* line :
         {"note: route MK31, direction 0, pattern MK31-1 (the only one in this direction): 36 "
          "stops, 4 trip(s)",
          "note: the route runs direction 1 too; choose it with --direction 1",
          "stop_times.txt: note: the timetable (Nrun.csv) takes the times of trip MK31-1_01; "
          "choose another with --trip ID",
          "stops.txt: warning: stop YOSHINO \"𠮷野町\": 𠮷 (U+20BB7) is written as 吉",
          "warning: the route has 35 boarding stops and the panel 30 fare cells: tickets 31 to 35 "
          "have no cell, and their fares are not in the file; take a part of the stop order with "
          "--stops FROM-TO"}) {
        EXPECT_TRUE(r.err.contains(feed + QString::fromUtf8(line) + QLatin1Char('\n'))) << line;
    }
    // Five different lines were found above, so exactly five line breaks mean that nothing else
    // was reported.
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 5) << r.err.toStdString();
}

// --all imports every route and direction (--patterns: every pattern) into
// the first free route numbers, with an index of which is which and a
// summary at the end; a route that fails leaves the others written.
TEST(GtfsTool, AllRoutesGoIntoNumberedFilesWithAnIndex) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Takes number 1 with a file that is no fare file: the name alone must make the import start
    // at 2, and the bytes are compared again after the run.
    ASSERT_TRUE(putBytes(QDir(out).filePath(QStringLiteral("1.hy3")), "taken"));
    ToolResult r =
        runTool({QStringLiteral("fromgtfs"), sampleFeed(), out, QStringLiteral("--all")});
    ASSERT_EQ(r.code, Hy3Tool::kExitOk) << r.err.toStdString();
    const QString index = QDir(out).filePath(QStringLiteral("index.csv"));
    const QByteArray header = "number,route_id,direction,pattern,first_stop,last_stop\n";
    // Without --patterns a direction gets one file set. MK5-1 and MK5-3 stand for their
    // directions; MK5-2 and MK5-4, with fewer stops and fewer trips, are left out.
    const QByteArray directions = "2,MK5,0,MK5-1,みどり台駅前,みどり台車庫\n"
                                  "3,MK5,1,MK5-3,みどり台車庫,みどり台駅前\n"
                                  "4,MK31,0,MK31-1,みどり台駅北口,ダム湖公園\n"
                                  "5,MK31,1,MK31-2,ダム湖公園,みどり台駅北口\n";
    EXPECT_EQ(fileBytes(index), header + directions);
    for (int n = 2; n <= 5; ++n) {
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("%1.hy3").arg(n)))) << n;
        EXPECT_TRUE(r.out.contains(QStringLiteral("wrote %1/%2tp.csv\n").arg(out).arg(n))) << n;
    }
    EXPECT_EQ(fileBytes(QDir(out).filePath(QStringLiteral("1.hy3"))), QByteArray("taken"));
    // The index is reported last before the summary. The three-argument arg() fills the places by
    // number, so %2 may stand before %1.
    EXPECT_TRUE(r.out.endsWith(
        QStringLiteral("wrote %2\n%1: 4 route file set(s) written into %3, 0 fare cell(s) without "
                       "a fare\n")
            .arg(sampleFeed(), index, out)))
        << r.out.toStdString();

    // Every pattern, after what the folder holds; the index keeps its lines.
    r = runTool({QStringLiteral("fromgtfs"), sampleFeed(), out, QStringLiteral("--all"),
                 QStringLiteral("--patterns")});
    ASSERT_EQ(r.code, Hy3Tool::kExitOk) << r.err.toStdString();
    EXPECT_EQ(fileBytes(index), header + directions +
                                    "6,MK5,0,MK5-1,みどり台駅前,みどり台車庫\n"
                                    "7,MK5,0,MK5-2,みどり台駅前,みどり台車庫\n"
                                    "8,MK5,1,MK5-3,みどり台車庫,みどり台駅前\n"
                                    "9,MK5,1,MK5-4,みどり台車庫,みどり台駅前\n"
                                    "10,MK31,0,MK31-1,みどり台駅北口,ダム湖公園\n"
                                    "11,MK31,1,MK31-2,ダム湖公園,みどり台駅北口\n");

    // A route whose list the simulator could not read whole fails alone.
    const QString feed = dir.filePath(QStringLiteral("feed"));
    ASSERT_TRUE(copySampleFeed(feed));
    QString stops = QString::fromUtf8(fileBytes(QDir(feed).filePath(QStringLiteral("stops.txt"))));
    // The letter あ takes two bytes in code page 932, so one such name is 40000 bytes and the two
    // together 80000.
    const QString longName = QString(20000, QChar(0x3042));
    // The commas on both sides make the whole field match, so a longer name that contains this one
    // stays as it is.
    stops.replace(QStringLiteral(",本町一丁目,"), QStringLiteral(",%1,").arg(longName));
    stops.replace(QStringLiteral(",本町三丁目,"), QStringLiteral(",%1,").arg(longName));
    ASSERT_TRUE(putBytes(QDir(feed).filePath(QStringLiteral("stops.txt")), stops.toUtf8()));
    const QString other = dir.filePath(QStringLiteral("other"));
    r = runTool({QStringLiteral("fromgtfs"), feed, other, QStringLiteral("--all")});
    // The exit code tells of the failure although MK5 was written; the summary names the patterns
    // that were not, and the index below has no lines for them.
    EXPECT_EQ(r.code, Hy3Tool::kExitFaulty);
    EXPECT_TRUE(r.out.endsWith(
        QStringLiteral(
            ": 2 route file set(s) written into %1, 0 fare cell(s) without a fare; 2 not imported: "
            "route MK31, direction 0, pattern MK31-1; route MK31, direction 1, pattern MK31-2\n")
            .arg(other)))
        << r.out.toStdString();
    EXPECT_EQ(fileBytes(QDir(other).filePath(QStringLiteral("index.csv"))),
              header + "1,MK5,0,MK5-1,みどり台駅前,みどり台車庫\n"
                       "2,MK5,1,MK5-3,みどり台車庫,みどり台駅前\n");

    // --all excludes --route, since it takes every route, and --as, since one number cannot name
    // several sets; --patterns needs --all.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--all"), QStringLiteral("--route"), QStringLiteral("MK5")},
          QStringList{QStringLiteral("--route"), QStringLiteral("MK5"),
                      QStringLiteral("--patterns")},
          QStringList{QStringLiteral("--all"), QStringLiteral("--as"), QStringLiteral("7")}}) {
        EXPECT_EQ(runTool(QStringList{QStringLiteral("fromgtfs"), sampleFeed(),
                                      dir.filePath(QStringLiteral("none"))} +
                          bad)
                      .code,
                  Hy3Tool::kExitUsage)
            << bad.join(' ').toStdString();
    }
    // The arguments are refused before the output folder is made.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
}

// A folder that cannot take the files gets none of them, and no temporary
// file is left behind.
TEST(GtfsTool, AnOutputThatCannotBeWrittenGetsNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(putBytes(file, "x"));
    // The output path is an ordinary file, so the folder cannot be made and the import stops
    // there.
    ToolResult r = runTool({QStringLiteral("fromgtfs"), sampleFeed(), file,
                            QStringLiteral("--route"), QStringLiteral("MK5")});
    EXPECT_EQ(r.code, Hy3Tool::kExitUsage);
    EXPECT_TRUE(r.err.contains(file + QStringLiteral(": cannot make the folder")))
        << r.err.toStdString();

    // The readings file's name is taken by a folder: the first two files are
    // written to temporary files, and all are thrown away.
    const QString out = dir.filePath(QStringLiteral("out"));
    // mkpath makes a folder with the name of the readings file, which no file can then replace.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/readings.csv")));
    r = runTool({QStringLiteral("fromgtfs"), sampleFeed(), out, QStringLiteral("--route"),
                 QStringLiteral("MK5")});
    EXPECT_EQ(r.code, Hy3Tool::kExitUsage);
    // QDir::Files leaves out the readings.csv folder made above, so an empty list means no
    // finished file and no temporary one; QDir::Hidden brings in names that start with a dot.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// On a disk that fills part way through the set (a file-size limit: EFBIG
// at the readings, after the fare file and the list are complete), every
// old file stays byte for byte with nothing beside it, the import says which
// file failed and why, writes no "wrote", and exits 2.
TEST(GtfsTool, AFullDiskKeepsEveryOldFile) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // The operator's readings, larger than the limit below, so that the
    // merged file is the one that does not fit.
    QByteArray mine;
    // One line is 20 bytes in UTF-8 (6 + 1 + 12 + 1), so the loop ends at 400 lines, exactly 8000
    // bytes.
    while (mine.size() < 8000) {
        mine += "駅前,えきまえ\n";
    }
    ASSERT_TRUE(putBytes(QDir(out).filePath(QStringLiteral("readings.csv")), mine));
    const QStringList args = {QStringLiteral("fromgtfs"), sampleFeed(), out,
                              QStringLiteral("--route"), QStringLiteral("MK5")};
    // The old set comes from direction 1, without a limit. The limited run below names no
    // direction and so takes direction 0, whose stops run the other way: a file replaced by
    // mistake would differ from the old one.
    ASSERT_EQ(runTool(args + QStringList{QStringLiteral("--direction"), QStringLiteral("1")}).code,
              Hy3Tool::kExitOk);
    QHash<QString, QByteArray> old;
    for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
        old.insert(name, fileBytes(QDir(out).filePath(name)));
    }
    // The four are 5.hy3, 5tp.csv, 5run.csv and readings.csv.
    ASSERT_EQ(old.size(), 4);
    // The fare file must fit under the limit, or the import would fail there and not at the
    // readings. Both directions have 11 stops, so the old file's size is a fair measure of the new
    // one's.
    ASSERT_LT(old.value(QStringLiteral("5.hy3")).size(), 6000);
    const QString expected = QDir(out).filePath(QStringLiteral("readings.csv")) +
                             QStringLiteral(": writing failed: ") + qt_error_string(EFBIG) +
                             QStringLiteral("; none of the files was written\n");
    // A file-size limit holds for the whole process, so the limited run is kept in a child, away
    // from the test program's own writes. Its verdict comes back as a number, 0 for success, and
    // the printed line shows what the command said. Notes may come before the failure message,
    // hence endsWith.
    const int outcome = runInChild([&] {
        const ToolResult r = underFileSizeLimit(6000, [&] { return runTool(args); });
        std::fprintf(stderr, "%d %s|%s\n", r.code, qPrintable(r.out), qPrintable(r.err));
        return r.code == Hy3Tool::kExitUsage && r.err.endsWith(expected) &&
                       !r.out.contains(QStringLiteral("wrote"))
                   ? 0
                   : 1;
    });
    EXPECT_EQ(outcome, 0);
    // Lists folders, hidden and system entries too, so that a leftover of whatever kind raises the
    // count above four.
    const QStringList now =
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(now.size(), 4) << now.join(' ').toStdString();
    for (const QString& name : now) {
        // For a name that was not there before, old.value gives an empty array, so a stray file
        // with content fails here too.
        EXPECT_EQ(fileBytes(QDir(out).filePath(name)), old.value(name)) << name.toStdString();
    }
}

// README's two commands run as written, from the project's folder.
TEST(GtfsTool, TheReadmeCommandsRun) {
    const QString root = QStringLiteral(FARE417_SAMPLES "/..");
    const QString readme = QString::fromUtf8(fileBytes(root + QStringLiteral("/README.md")));
    // Takes the commands that start a line, up to a # that opens a shell comment or to the line's
    // end. The first word captured is the command's name.
    static const QRegularExpression command(
        QStringLiteral("^\\./build/hy3tool ((?:gtfs|fromgtfs) [^#\\n]*)"),
        QRegularExpression::MultilineOption);
    QTemporaryDir dir;
    QStringList seen;
    for (const auto& m : command.globalMatch(readme)) {
        // Splits at spaces as they stand, with no regard to quotes, and the lines below go by
        // position: README has to give the feed straight after the command and, for fromgtfs, the
        // output folder next, before the options.
        QStringList args = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        seen << args[0];
        // README's paths start from the project's folder, but the test may run elsewhere.
        args[1] = root + QLatin1Char('/') + args[1];
        if (args[0] == QLatin1String("fromgtfs")) {
            // The output goes into the temporary folder, so the test leaves no files in the
            // project.
            args[2] = dir.filePath(args[2]);
        }
        const ToolResult r = runTool(args);
        EXPECT_EQ(r.code, Hy3Tool::kExitOk) << args.join(' ').toStdString() << r.err.toStdString();
    }
    // If README's wording changed and the pattern matched nothing, the loop would pass without
    // running a command; these checks make that a failure, and the last one asks that an import
    // really made a folder.
    EXPECT_TRUE(seen.contains(QStringLiteral("gtfs")));
    EXPECT_TRUE(seen.contains(QStringLiteral("fromgtfs")));
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
