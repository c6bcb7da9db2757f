/*
 * Checks how a fare file gets into the RunState that a run works on: which file a route text
 * names, which counts and sections are accepted, what the table holds afterwards and which message
 * a refusal carries. Tests write files into a temporary folder and load them through the fixture's
 * LoadFareFile, which checks the shape of the result and collects the messages. Refusal tests
 * first load a 40-stop route and then show that count, index and rows are still those of that
 * route. Rows of the table are numbered from 1, while the vectors from makeRoute start at 0.
 */
#include "core/route/RunState.h"

#include "core/route/FareFile.h"
#include "core/route/FareFixtures.h"
#include "core/text/Cp932.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace RouteData;

namespace {

// The expected texts are compared whole, so their line breaks and the indent of the second line
// count too.
const QString kMissing = QStringLiteral("指定した系統のデータがありません...");
const QString kZero = QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
const QString kSection = QStringLiteral("指定した区間はデータの数よりも多いです...\r\n"
                                        "  解決法：正しい区間を入力して下さい.");
const QString kTooMany = QStringLiteral("指定した系統はデータの数が301を超えています...\r\n"
                                        "  解決法：データの数を301以下にして下さい.");
const QString kOverflow = QStringLiteral("オーバーフローしました。");
const QString kPathFileAccess = QStringLiteral("パス名が無効です。");

// Gives each test its own folder, its own RunState and an empty message list, so no test depends
// on what another one loaded. The box recorder lives as long as the test and must still be empty
// at the end.
class RunStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Kept with its separator at the end, because the tests hand it to LoadFareFile as the
        // folder text.
        folder = FolderWithSeparator(dir.path());
    }
    // Loading tells nothing itself: the caller shows what it returns.
    void TearDown() override { EXPECT_TRUE(boxes.shown.empty()); }
    void put(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(writeBytes(dir.filePath(name), bytes));
    }
    /// Loads a route into the run; a refusal's message is kept, in order.
    bool LoadFareFile(const QString& from, const QString& route, int16_t section) {
        const LoadResult result = run.LoadFareFile(from, route, section);
        // Loaded and free of findings must mean the same thing. A load that fills in missing
        // records therefore comes back without any finding as well.
        EXPECT_EQ(result.loaded, result.findings.empty());
        if (!result.loaded) {
            // One error, naming the fare file the route asked for.
            EXPECT_EQ(result.findings.size(), 1u);
            EXPECT_EQ(result.findings[0].severity, platform::Severity::Error);
            // The expected name comes from the route number, not from the text as typed: a refused
            // "00077" has to name 77.hy3. Case is ignored because the file on disk may be spelled
            // either way.
            EXPECT_TRUE(result.findings[0].file.endsWith(RouteNumberText(route) + ".hy3",
                                                         Qt::CaseInsensitive))
                << result.findings[0].file.toStdString();
            messages.append(result.findings[0].message);
        }
        return result.loaded;
    }
    /// Loads a good 40-stop route at section 3, so that rejections can show
    /// they leave it alone.
    void loadEarlierRoute() {
        put(QStringLiteral("40.hy3"), routeBytes(makeRoute(40, 4)));
        ASSERT_TRUE(LoadFareFile(folder, QStringLiteral("40"), 3));
        // From here on the run has 40 records and the index 2, which is section 3 less one. The
        // list is emptied so that a test sees only the messages of its own loads.
        messages.clear();
    }
    // Compares the whole table, not just the loaded part: rows past the end of the vector must be
    // blank up to row kFareRows. Passing fewer rows than the record count thus also checks that
    // the remaining records were read as blank.
    void expectRows(const std::vector<FareRow>& rows) {
        for (int r = 1; r <= kFareRows; ++r) {
            if (r <= static_cast<int>(rows.size())) {
                EXPECT_EQ(run.FareTable[r], rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
            } else {
                EXPECT_TRUE(run.FareTable[r].isBlank()) << "row " << r;
            }
        }
    }
    QStringList shownTexts() const { return messages; }

    QTemporaryDir dir;
    QString folder;
    RunState run;
    /// What the refused loads said; the control panel shows each in a box.
    QStringList messages;
    ScopedMsgBoxes boxes;
};

TEST(RunStatePaths, FolderGetsOneSeparatorAndRouteLosesLeadingZeros) {
    // An empty folder stays empty; a separator added to it would turn the current folder into the
    // root folder.
    EXPECT_EQ(FolderWithSeparator(QString()), QString());
    EXPECT_EQ(FolderWithSeparator(QStringLiteral("/data/bus")), QStringLiteral("/data/bus/"));
    EXPECT_EQ(FolderWithSeparator(QStringLiteral("/data/bus/")), QStringLiteral("/data/bus/"));

    // Only the digits at the start of the text count: "12/../x" gives 12, and "../7" begins with
    // no digit and gives 0, as the empty text does. No separator from the route text can thus get
    // into the file name.
    const struct {
        const char* routeText;
        const char* number;
    } cases[] = {
        {"00123", "123"}, {"00012", "12"},    {"", "0"},     {"0", "0"},
        {"00000", "0"},   {"99999", "99999"}, {"../7", "0"}, {"12/../x", "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RouteNumberText(QString::fromUtf8(c.routeText)), QString::fromUtf8(c.number))
            << c.routeText;
    }
}

TEST_F(RunStateTest, RouteTextNamesTheFileWithoutLeadingZerosAndWithoutRegardToCase) {
    const struct {
        const char* routeText;
        const char* fileOnDisk;
    } cases[] = {
        {"00012", "12.hy3"},  {"", "0.hy3"},  {"99999", "99999.hy3"},
        {"00345", "345.HY3"}, {"6", "6.Hy3"},
    };
    // Each file gets one stop more than the one before, from 3 up to 7, and a decoy has 2, so the
    // record count alone tells which file was read.
    int n = 2;
    for (const auto& c : cases) {
        // A decoy named by the digits as typed must not be the one read.
        const QString typed = QString::fromUtf8(c.routeText);
        // Where the typed text is already the plain number, the decoy would have the name of the
        // real file, so none is written.
        if (!typed.isEmpty() && typed != RouteNumberText(typed)) {
            put(typed + QStringLiteral(".hy3"), routeBytes(makeRoute(2, 9)));
        }
        put(QString::fromUtf8(c.fileOnDisk), routeBytes(makeRoute(++n, 1)));
        EXPECT_TRUE(LoadFareFile(folder, QString::fromUtf8(c.routeText), 1)) << c.fileOnDisk;
        EXPECT_EQ(run.RecordCount, n) << c.fileOnDisk;
    }
    EXPECT_TRUE(messages.empty());
    // With only 00077.hy3 in the folder the load fails: there is no second try with the name as
    // typed.
    put(QStringLiteral("00077.hy3"), routeBytes(makeRoute(2, 1)));
    EXPECT_FALSE(LoadFareFile(folder, QStringLiteral("00077"), 1));
    EXPECT_EQ(shownTexts(), QStringList{kMissing});
}

TEST_F(RunStateTest, EmptyFolderLooksInTheCurrentFolder) {
    // The current folder belongs to the whole process. It is put back before the result is
    // checked, so a failing check cannot leave later tests in a folder that is about to be
    // deleted.
    const QString before = QDir::currentPath();
    put(QStringLiteral("0.hy3"), routeBytes(makeRoute(7, 1)));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Both texts are empty, so the file looked for is 0.hy3 in the current folder.
    const bool accepted = LoadFareFile(FolderWithSeparator(QString()), QString(), 1);
    QDir::setCurrent(before);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(run.RecordCount, 7);
}

TEST_F(RunStateTest, CountAndSectionRulesAcceptOrRejectWithTheirMessages) {
    // A section runs from one stop to the next, so it must be smaller than the count: of ten
    // records section 9 is accepted and section 10 refused, and a single record has no section at
    // all. The count is judged as the file states it, so 32767 is too many although only one
    // record follows. A count of -5 gives the section message, while for -32768, where one less no
    // longer fits into 16 bits, the overflow message is expected.
    const struct {
        const char* what;
        QByteArray file;
        int16_t section;
        const QString* message; ///< null when accepted
    } cases[] = {
        {"one record", routeBytes(makeRoute(1, 1)), 1, &kSection},
        {"ten records, section 9", routeBytes(makeRoute(10, 1)), 9, nullptr},
        {"ten records, section 10", routeBytes(makeRoute(10, 1)), 10, &kSection},
        {"count 0", Hy3Bytes{}.i16(0).record("A", 1).bytes, 1, &kZero},
        {"empty file", QByteArray(), 1, &kZero},
        {"count -5", Hy3Bytes{}.i16(-5).record("A", 1).bytes, 1, &kSection},
        {"count -32768", Hy3Bytes{}.i16(-32768).record("A", 1).bytes, 1, &kOverflow},
        {"count 302", routeBytes(makeRoute(302, 2)), 1, &kTooMany},
        {"count 32767", Hy3Bytes{}.i16(32767).record("A", 1).bytes, 300, &kTooMany},
        {"301 records, section 300", routeBytes(makeRoute(301, 2)), 300, nullptr},
    };
    const std::vector<FareRow> earlier = makeRoute(40, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each case, because an accepted case replaces the table, the count and
        // the index.
        loadEarlierRoute();
        put(QStringLiteral("5.hy3"), c.file);
        const bool accepted = LoadFareFile(folder, QStringLiteral("5"), c.section);
        if (c.message == nullptr) {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(messages.empty());
            // Sections count from 1 and the index from 0, so section 300 of the full table gives
            // 299.
            EXPECT_EQ(run.CurrentIndex, c.section - 1);
            continue;
        }
        EXPECT_FALSE(accepted);
        // The box itself, OK only with the program's title, is the control
        // panel's: see its route-set tests.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], *c.message);
        // A refusal must leave count, index and rows together as they were; a new count over old
        // rows would mix two routes.
        EXPECT_EQ(run.RecordCount, 40);
        EXPECT_EQ(run.CurrentIndex, 2);
        expectRows(earlier);
    }
}

TEST_F(RunStateTest, OpenFailuresShowTheFailurePathTextsAndChangeNothing) {
    loadEarlierRoute();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("8.hy3")));
    // The second case asks for route 40, which does exist in the good folder, so its message can
    // only come from the folder that is missing.
    const struct {
        const char* what;
        QString folder;
        const char* route;
        QString message;
    } cases[] = {
        {"missing file", folder, "11", kMissing},
        {"missing folder", FolderWithSeparator(dir.filePath(QStringLiteral("nowhere"))), "40",
         QStringLiteral("パスが見つかりません。")},
        {"folder in place of the file", folder, "8", QStringLiteral("パス名が無効です。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading the earlier route once is enough here, since no case succeeds and so none may
        // change the run.
        messages.clear();
        EXPECT_FALSE(LoadFareFile(c.folder, QString::fromUtf8(c.route), 1));
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        EXPECT_EQ(run.RecordCount, 40);
        EXPECT_EQ(run.CurrentIndex, 2);
        expectRows(makeRoute(40, 4));
    }
}

TEST_F(RunStateTest, SpecialFilesUnderTheRouteNameAreRefusedAtOnceLikeAFolder) {
    loadEarlierRoute();
    const QString fifo = dir.filePath(QStringLiteral("6.hy3"));
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does so here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link has an ordinary route name but leads to a device that never reports an end, so a
    // reader that simply reads to the end would not return.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("7.hy3"))));
    for (const char* route : {"6", "7"}) {
        SCOPED_TRACE(route);
        // In a child of its own: a reader that waits on the FIFO, or reads the
        // endless device, must not take the tests down with it.
        const int outcome = runInChild([&] {
            messages.clear();
            const bool accepted = LoadFareFile(folder, QString::fromUtf8(route), 1);
            // The child hands back only a number, so everything that makes up a proper refusal is
            // gathered here: the message, and the untouched count and index of the earlier route.
            const bool refused = !accepted && shownTexts() == QStringList{kPathFileAccess} &&
                                 run.RecordCount == 40 && run.CurrentIndex == 2;
            if (!refused) {
                // Printed because the parent sees just 0 or 1 and could not say which text came
                // instead.
                std::fprintf(stderr, "shown: %s\n", qPrintable(shownTexts().join('|')));
            }
            return refused ? 0 : 1;
        });
        EXPECT_EQ(outcome, 0);
    }
}

TEST_F(RunStateTest, FullTableLoadsAndItsLastRowIsReachable) {
    const std::vector<FareRow> rows = makeRoute(kFareRows, 3);
    put(QStringLiteral("301.hy3"), routeBytes(rows));
    ASSERT_TRUE(LoadFareFile(folder, QStringLiteral("301"), 1));
    EXPECT_EQ(run.RecordCount, kFareRows);
    expectRows(rows);
    // Stepping forward stops at run.CurrentIndex = run.RecordCount - 1, the last row.
    EXPECT_EQ(run.FareTable[run.RecordCount].StopName, QStringLiteral("停留所3-301"));
    // The last column of the last row is the far corner of the table, where a size that is one too
    // small would show first.
    EXPECT_EQ(run.FareTable[run.RecordCount].Values[kDataColumns],
              rows.back().Values[kDataColumns]);
}

TEST_F(RunStateTest, ShorterRouteOverLongerOneLeavesTheRestBlank) {
    loadEarlierRoute();
    const std::vector<FareRow> rows = makeRoute(5, 6);
    put(QStringLiteral("5.hy3"), routeBytes(rows));
    ASSERT_TRUE(LoadFareFile(folder, QStringLiteral("5"), 2));
    EXPECT_EQ(run.RecordCount, 5);
    EXPECT_EQ(run.CurrentIndex, 1);
    // Rows 6 to 40 held the longer route a moment ago and must be blank now, not only hidden by
    // the smaller count.
    expectRows(rows);
}

TEST_F(RunStateTest, BytesAfterTheLastRecordChangeNothing) {
    const std::vector<FareRow> rows = makeRoute(12, 2);
    // The length is given because the second byte is zero and would end the text early: four bytes
    // plus the eight letters make 12.
    put(QStringLiteral("12.hy3"), routeBytes(rows) + QByteArray("\x05\x00\xFF\xFFtrailing", 12));
    ASSERT_TRUE(LoadFareFile(folder, QStringLiteral("12"), 1));
    EXPECT_EQ(run.RecordCount, 12);
    expectRows(rows);
}

TEST_F(RunStateTest, ShortFileFillsBlanksAndKeepsTheNameBytesThatAreThere) {
    const QByteArray ekimae = cp932::encode(QStringLiteral("駅前"));
    const QByteArray cutName = cp932::encode(QStringLiteral("市役所"));
    // Count 5: a full record, one with an empty name, then a name of 20 bytes
    // of which only 6 are in the file.
    const QByteArray file = Hy3Bytes{}
                                .i16(5)
                                .record(ekimae, 1, {0, 170})
                                .record(QByteArray(), 2, {190, 0, -1})
                                .i16(20)
                                .raw(cutName)
                                .bytes;
    put(QStringLiteral("3.hy3"), file);
    ASSERT_TRUE(LoadFareFile(folder, QStringLiteral("3"), 1));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(run.RecordCount, 5);

    // Only three rows are listed for a count of 5, so expectRows demands blank rows 4 and 5. The
    // third row keeps the three characters whose six bytes are in the file, and its ticket and
    // values stay 0.
    std::vector<FareRow> expected(3);
    expected[0].StopName = QStringLiteral("駅前");
    expected[0].TicketNo = 1;
    expected[0].Values[2] = 170;
    expected[1].TicketNo = 2;
    expected[1].Values[1] = 190;
    expected[1].Values[3] = -1;
    expected[2].StopName = QStringLiteral("市役所");
    expectRows(expected);
}

// Table columns start with name and ticket, so data column n is table column n + 2: column 3
// writes Values[1] and column 4 writes Values[2]. Numbers may also come as text, as "230" does.
TEST_F(RunStateTest, SetFareCellAddressesNameTicketAndDataColumns) {
    run.SetFareCell(7, kNameColumn, QStringLiteral("中央二丁目"));
    run.SetFareCell(7, kTicketColumn, 12);
    run.SetFareCell(7, 3, 160);
    run.SetFareCell(7, kTableColumns, -1);
    run.SetFareCell(7, 4, QStringLiteral("230"));
    EXPECT_EQ(run.FareTable[7].StopName, QStringLiteral("中央二丁目"));
    EXPECT_EQ(run.FareTable[7].TicketNo, 12);
    EXPECT_EQ(run.FareTable[7].Values[1], 160);
    EXPECT_EQ(run.FareTable[7].Values[2], 230);
    EXPECT_EQ(run.FareTable[7].Values[kDataColumns], -1);

    // Rows run from 1 to 301 and columns from 1 to 152, and anything outside is a subscript error.
    // Inside the table a number must fit into 16 signed bits, which 40000 and -32769 do not, and
    // text must be readable as a number.
    const struct {
        int row;
        int column;
        QVariant value;
        int error;
    } faults[] = {
        {0, 1, QStringLiteral("x"), platform::err::kSubscript},
        {302, 3, 1, platform::err::kSubscript},
        {1, 153, 1, platform::err::kSubscript},
        {1, 0, 1, platform::err::kSubscript},
        {1, 3, 40000, platform::err::kOverflow},
        {1, 2, -32769, platform::err::kOverflow},
        {1, 3, QStringLiteral("abc"), platform::err::kTypeMismatch},
    };
    for (const auto& f : faults) {
        try {
            run.SetFareCell(f.row, f.column, f.value);
            ADD_FAILURE() << "no error for row " << f.row << " column " << f.column;
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), f.error) << "row " << f.row << " column " << f.column;
        }
    }
    // The faults inside the table all aim at row 1, so a value stored before the error was raised
    // would show here.
    EXPECT_EQ(run.FareTable[1], FareRow{});

    run.ClearFareTable();
    EXPECT_TRUE(run.FareTable[7].isBlank());
}

// A missing file gets the wording about the route, while other errors keep the general text for
// their number.
TEST(RunStateMessages, FailurePathTellsAMissingFileApart) {
    EXPECT_EQ(failureMessage(RunError(platform::err::kFileNotFound)), kMissing);
    EXPECT_EQ(failureMessage(RunError(platform::err::kOverflow)), kOverflow);
    EXPECT_EQ(failureMessage(RunError(platform::err::kSubscript)),
              QStringLiteral("インデックスが有効範囲にありません。"));
}

} // namespace
