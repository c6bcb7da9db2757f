#include "cli/Hy3Tool.h"

#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"
#include "core/route/FareFixtures.h"
#include "core/route/FareRun.h"
#include "core/strip/StripLayout.h"
#include "core/text/Cp932.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/KilledWrite.h"
#include "ui/display/StopNameStrip.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct Result {
    int code = -1;
    QString out;
    QString err;
};

/// Runs hy3tool with args, standard input holding in.
Result run(const QStringList& args, const QByteArray& in = QByteArray(),
           QByteArray* outBytes = nullptr) {
    QByteArray inBytes = in;
    QByteArray out;
    QByteArray err;
    QBuffer inBuf(&inBytes);
    QBuffer outBuf(&out);
    QBuffer errBuf(&err);
    inBuf.open(QIODevice::ReadOnly);
    outBuf.open(QIODevice::WriteOnly);
    errBuf.open(QIODevice::WriteOnly);
    Result r;
    r.code = Hy3Tool::run(args, {&inBuf, &outBuf, &errBuf});
    r.out = QString::fromUtf8(out);
    r.err = QString::fromUtf8(err);
    if (outBytes != nullptr) {
        *outBytes = out;
    }
    return r;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sample(const char* name) {
    return QStringLiteral(FARE417_SAMPLES "/") + QLatin1String(name);
}

/// Every two-byte code that is one character of code page 932, in order.
std::vector<QByteArray> everyTwoByteCode() {
    std::vector<QByteArray> codes;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            QByteArray code;
            code.append(static_cast<char>(lead)).append(static_cast<char>(trail));
            const QString text = cp932::decode(code);
            if (text.size() == 1 && text[0] != QChar(0xFFFD)) {
                codes.push_back(code);
            }
        }
    }
    return codes;
}

/// A clean route whose names between them hold every two-byte code (the
/// twins included), half-width kana, a backslash and CSV's own characters.
QByteArray everyCodeRoute() {
    const std::vector<QByteArray> codes = everyTwoByteCode();
    const int rows = RouteData::kFareRows;
    std::vector<RouteData::FareRow> fares(static_cast<std::size_t>(rows));
    std::vector<QByteArray> names(static_cast<std::size_t>(rows));
    const QByteArray extras[] = {"\\", ",", "\"", " x ", "\xB1\xDD", "%1", "\\FA68"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        names[i % names.size()] += codes[i];
    }
    for (int r = 1; r <= rows; ++r) {
        const std::size_t k = static_cast<std::size_t>(r - 1);
        names[k] += extras[k % std::size(extras)];
        fares[k].TicketNo = static_cast<int16_t>(r);
        fares[k].Values[1] = static_cast<int16_t>(r % 500);
        fares[k].Values[32] = static_cast<int16_t>(r % 7);
    }
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(FareFile::write(fares, names, &bytes, &error)) << error.toStdString();
    return bytes;
}

// Every file that check accepts comes back from tocsv and fromcsv byte for
// byte: the demo routes, and names made of every code the code page has.
TEST(Hy3Tool, FilesCheckAcceptsComeBackByteForByte) {
    QTemporaryDir dir;
    const QString generated = dir.filePath(QStringLiteral("every.hy3"));
    ASSERT_TRUE(writeBytes(generated, everyCodeRoute()));
    for (const QString& path : {sample("0.hy3"), sample("12.hy3"), generated}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(run({QStringLiteral("check"), path}).code, Hy3Tool::kExitOk);
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        const QString back = dir.filePath(QStringLiteral("back.hy3"));
        const Result to = run({QStringLiteral("tocsv"), path, csv});
        ASSERT_EQ(to.code, Hy3Tool::kExitOk) << to.err.toStdString();
        const Result from = run({QStringLiteral("fromcsv"), csv, back});
        ASSERT_EQ(from.code, Hy3Tool::kExitOk) << from.err.toStdString();
        EXPECT_EQ(readAll(back), readAll(path));
    }
    // check names the rows whose names hold twins, and only those.
    const std::vector<QByteArray> codes = everyTwoByteCode();
    std::set<std::size_t> twinRows;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto code = static_cast<uint16_t>((static_cast<unsigned char>(codes[i][0]) << 8) |
                                                static_cast<unsigned char>(codes[i][1]));
        if (cp932::isAlternateCode(code)) {
            twinRows.insert(i % RouteData::kFareRows);
        }
    }
    ASSERT_FALSE(twinRows.empty());
    const Result checked = run({QStringLiteral("check"), generated});
    EXPECT_EQ(checked.out.count(QStringLiteral("which code page 932 also has under another code")),
              static_cast<qsizetype>(twinRows.size()));
}

TEST(Hy3Tool, CheckExitsOneOnErrorsAndZeroOnWarningsAlone) {
    QTemporaryDir dir;
    std::vector<RouteData::FareRow> rows(3);
    for (int r = 1; r <= 3; ++r) {
        rows[static_cast<std::size_t>(r - 1)].TicketNo = static_cast<int16_t>(r);
        rows[static_cast<std::size_t>(r - 1)].StopName = QStringLiteral("駅%1").arg(r);
    }
    std::vector<RouteData::FareRow> wide = rows;
    wide[2].Values[1] = 1500;
    const struct {
        const char* what;
        QByteArray bytes;
        int code;
        const char* last; ///< how the last line ends
    } cases[] = {
        {"clean", routeBytes(rows), Hy3Tool::kExitOk, "3 stops, 923 bytes, no problems found"},
        {"trailing bytes", routeBytes(rows) + "zz", Hy3Tool::kExitOk,
         "; no errors, 1 warning(s), 0 note(s): the file can be used"},
        {"fare wider than its cell", routeBytes(wide), Hy3Tool::kExitFaulty,
         "; 1 error(s), 0 warning(s), 0 note(s)"},
        {"no records", Hy3Bytes{}.i16(0).bytes, Hy3Tool::kExitFaulty,
         "; 1 error(s), 0 warning(s), 0 note(s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("r.hy3"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        const Result r = run({QStringLiteral("check"), path});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.out.trimmed().endsWith(QString::fromUtf8(c.last))) << r.out.toStdString();
    }
    // Where the bytes are wrong the offset stands for the row; tocsv says
    // the same without a severity, since it converts all the same.
    const QString path = dir.filePath(QStringLiteral("r.hy3"));
    ASSERT_TRUE(writeBytes(path, routeBytes(rows) + "zz"));
    EXPECT_TRUE(run({QStringLiteral("check"), path})
                    .out.startsWith(path + QStringLiteral(": offset 923: warning: 2 byte(s) after "
                                                          "the last record are ignored; tocsv "
                                                          "leaves them out\n")));
    const Result converted =
        run({QStringLiteral("tocsv"), path, dir.filePath(QStringLiteral("r.csv"))});
    EXPECT_EQ(converted.code, Hy3Tool::kExitOk);
    EXPECT_EQ(converted.err,
              path + QStringLiteral(": offset 923: 2 byte(s) after the last record are ignored\n"));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("r.hy3")), routeBytes(wide)));
    EXPECT_TRUE(run({QStringLiteral("check"), dir.filePath(QStringLiteral("r.hy3"))})
                    .out.contains(QStringLiteral(
                        "row 3, column 3 (c1): error: fare 1500 is wider than the 3-digit fare "
                        "cell, which shows 500")));
}

// A fault that repeats down a file is one finding, with how many times and
// its first places; the summary counts findings so told.
TEST(Hy3Tool, CheckTellsARepeatedFaultOnceWithItsCountAndFirstPlaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.hy3"));
    const QString twin = QStringLiteral(": row 2, column 2 (ticket number): error: ticket number 1 "
                                        "is also that of row 1; each stop issues its own ticket");
    const struct {
        int repeats; ///< rows after the first that all have ticket 1
        const char* end;
    } cases[] = {
        {1, ""},
        {2, " (2 times; rows 2, 3)"},
        {3, " (3 times; rows 2, 3, 4)"},
        {4, " (4 times; rows 2, 3, 4, …)"},
        {40, " (40 times; rows 2, 3, 4, …)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeats);
        std::vector<RouteData::FareRow> rows(static_cast<std::size_t>(c.repeats + 1));
        for (RouteData::FareRow& row : rows) {
            row.TicketNo = 1;
        }
        const QByteArray bytes = routeBytes(rows);
        ASSERT_TRUE(writeBytes(path, bytes));
        const Result r = run({QStringLiteral("check"), path});
        EXPECT_EQ(r.code, Hy3Tool::kExitFaulty);
        EXPECT_EQ(r.out, path + twin + QString::fromUtf8(c.end) + QLatin1Char('\n') + path +
                             QStringLiteral(": %1 stops, %2 bytes; 1 error(s), 0 warning(s), 0 "
                                            "note(s)\n")
                                 .arg(rows.size())
                                 .arg(bytes.size()));
    }

    // The same words at other columns are other causes.
    std::vector<RouteData::FareRow> wide = makeRoute(3, 0);
    wide[0].Values[1] = 1200;
    wide[1].Values[2] = 1200;
    wide[2].Values[2] = 1200;
    ASSERT_TRUE(writeBytes(path, routeBytes(wide)));
    const QStringList lines =
        run({QStringLiteral("check"), path}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString message =
        QStringLiteral("error: fare 1200 is wider than the 3-digit fare cell, which shows 200");
    EXPECT_TRUE(lines.contains(path + QStringLiteral(": row 1, column 3 (c1): ") + message));
    EXPECT_TRUE(lines.contains(path + QStringLiteral(": row 2, column 4 (c2): ") + message +
                               QStringLiteral(" (2 times; rows 2, 3)")));

    // A cut file: the blank records it leaves share one ticket number.
    ASSERT_TRUE(writeBytes(path, readAll(sample("12.hy3")).left(3000)));
    const Result cut = run({QStringLiteral("check"), path});
    EXPECT_EQ(cut.out.count(QStringLiteral("is also that of row 11")), 1);
    EXPECT_TRUE(cut.out.contains(path + QStringLiteral(": row 12, column 2 (ticket number): "
                                                       "error: ticket number 0 is also that of "
                                                       "row 11; each stop issues its own ticket "
                                                       "(19 times; rows 12, 13, 14, …)\n")));
    // Notes stay one a row: those of rows 8 and 10 say the same of two names.
    EXPECT_EQ(cut.out.count(QStringLiteral("it scrolls when \"次は\" stands before it, which "
                                           "leaves 6\n")),
              2);
    EXPECT_TRUE(cut.out.endsWith(QStringLiteral("; 4 error(s), 0 warning(s), 4 note(s)\n")));

    // Lines of a list, and of a CSV that fromcsv refuses.
    const QString list = dir.filePath(QStringLiteral("5tp.csv"));
    ASSERT_TRUE(writeBytes(list, "a,0,0\r\nb,x,0\r\nb,x,0\r\nb,x,0\r\nb,x,0\r\n"));
    const Result listed = run({QStringLiteral("check"), list});
    const QStringList listLines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(listLines.size(), 2) << listed.out.toStdString();
    EXPECT_TRUE(listLines[0].startsWith(list + QStringLiteral(": line 2: error: ")));
    EXPECT_TRUE(listLines[0].endsWith(QStringLiteral(" (4 times; lines 2, 3, 4, …)")));
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    ASSERT_TRUE(writeBytes(csv, "stop name,ticket number,c1\nA,1,1200\nB,2,1200\n"));
    const Result refused =
        run({QStringLiteral("fromcsv"), csv, dir.filePath(QStringLiteral("o.hy3"))});
    EXPECT_EQ(refused.err,
              csv + QStringLiteral(": line 2, column 3 (c1): ") + message +
                  QStringLiteral(" (2 times; lines 2, 3)\n") + csv +
                  QStringLiteral(": 1 error(s), 0 warning(s): nothing was written; --force writes "
                                 "the file all the same\n"));
}

// check counts a name's cells as the strip cuts it, a half-width character
// before a full-width one taking a cell of its own, and puts "次は" before
// the names of the rows from 2 on as the row display does: what it says
// scrolls is what the strip scrolls.
TEST(Hy3Tool, CheckCountsStripCellsAsTheStripDoes) {
    const struct {
        const char* name;
        int cells;       ///< as the note says, without "次は"
        const char* why; ///< the end of the note; nullptr: no note
    } rows[] = {
        {"1あいうえおかきく", 9, "more than the 8 it shows at once: it scrolls"},
        {"AあBいCうDえEお", 10, "more than the 8 it shows at once: it scrolls"},
        {"1あいうえおか", 7, "it scrolls when \"次は\" stands before it, which leaves 6"},
        {"終点", 2, nullptr},
    };
    std::vector<RouteData::FareRow> fares(std::size(rows));
    for (std::size_t k = 0; k < fares.size(); ++k) {
        fares[k].StopName = QString::fromUtf8(rows[k].name);
        fares[k].TicketNo = static_cast<int16_t>(k + 1);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("8.hy3"));
    const QByteArray bytes = routeBytes(fares);
    ASSERT_TRUE(writeBytes(path, bytes));
    const Result r = run({QStringLiteral("check"), path});
    EXPECT_EQ(r.code, Hy3Tool::kExitOk);
    QString expected;
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        if (rows[k].why == nullptr) {
            continue;
        }
        const qsizetype nameBytes = cp932::encode(QString::fromUtf8(rows[k].name)).size();
        expected += path + QStringLiteral(": row %1, column 1 (stop name): note: the name takes "
                                          "%2 cells of the strip (%3 bytes)%4%5\n")
                               .arg(QString::number(k + 1), QString::number(rows[k].cells),
                                    QString::number(nameBytes),
                                    rows[k].cells > strip::kStripWindowCells ? QStringLiteral(", ")
                                                                             : QStringLiteral(": "),
                                    QString::fromUtf8(rows[k].why));
    }
    expected +=
        path +
        QStringLiteral(": 4 stops, %1 bytes, no problems found, 3 note(s)\n").arg(bytes.size());
    EXPECT_EQ(r.out, expected);

    // The strip itself, given each name as the row display gives it, with
    // "次は" on and off.
    ScopedManualClock time;
    StopNameStrip shown{nullptr};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].name);
        const int row = static_cast<int>(k + 1);
        bool scrolls[2] = {};
        for (const int tsugiwa : {0, 1}) {
            shown.setTsugiwaMode(strip::prefixBeforeName(row) ? tsugiwa : 0);
            shown.showName(QString::fromUtf8(rows[k].name));
            scrolls[tsugiwa] = !shown.stopScroll();
            if (scrolls[tsugiwa]) {
                // A scrolling name's surface is its cells, the prefix's too.
                EXPECT_EQ(shown.pictureWidth(),
                          (rows[k].cells + (shown.TsugiwaMode() != 0 ? strip::kPrefixCells : 0)) *
                              strip::kStripCellPx);
            }
        }
        const bool always = rows[k].why != nullptr && rows[k].cells > strip::kStripWindowCells;
        EXPECT_EQ(scrolls[0], always);
        EXPECT_EQ(scrolls[1], rows[k].why != nullptr);
    }
}

// Names of files and fields reach the messages as they are written.
TEST(Hy3Tool, FileNamesAndFieldsAreNeverReadAsPlaceholders) {
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("x%2%1.hy3"));
    ASSERT_TRUE(writeBytes(odd, readAll(sample("0.hy3")) + "z"));
    const Result r = run({QStringLiteral("check"), odd});
    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(odd + QStringLiteral(": "))) << line.toStdString();
    }
    const Result missing = run({QStringLiteral("check"), dir.filePath(QStringLiteral("y%1.hy3"))});
    EXPECT_EQ(missing.err,
              dir.filePath(QStringLiteral("y%1.hy3")) + QStringLiteral(": no such file\n"));

    const QString csv = dir.filePath(QStringLiteral("%1.csv"));
    ASSERT_TRUE(writeBytes(csv, "stop name,ticket number,c1,c2,c3\nA,1,0,0,0\nB,2,0,0,99999\n"));
    const Result big = run({QStringLiteral("fromcsv"), csv, dir.filePath(QStringLiteral("o.hy3"))});
    EXPECT_EQ(big.code, Hy3Tool::kExitFaulty);
    EXPECT_EQ(big.err, csv + QStringLiteral(": line 3, column 5: 99999 is larger than 32767, the "
                                            "largest value a fare file holds\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("o.hy3")))); // nothing written
}

/// The messages of check's lines (what follows the severity), in order,
/// without its last line.
QStringList messagesOf(const QString& lines) {
    static const QRegularExpression severity(QStringLiteral(": (error|warning|note): "));
    QStringList out;
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = severity.match(line);
        if (m.hasMatch()) {
            out << m.captured(1) + QStringLiteral(": ") + line.mid(m.capturedEnd());
        }
    }
    return out;
}

// fromcsv refuses what check calls an error and says it in check's words,
// placed on the lines of the CSV; --force writes it all the same; warnings
// are told and the file written; notes are left to check.
TEST(Hy3Tool, FromCsvRefusesWhatCheckCallsAnErrorUnlessForced) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    const QString out = dir.filePath(QStringLiteral("out.hy3"));
    const QString head = QStringLiteral("stop name,ticket number,c1,c2\n");
    const QString refused = QStringLiteral(": nothing was written; --force writes the file all "
                                           "the same\n");
    const QString forced = QStringLiteral(": written all the same, as --force asks\n");
    const struct {
        const char* what;
        QString body;
        bool force;
        int code;
        bool written;
        QString err; ///< standard error, each line after "in.csv: "
    } cases[] = {
        {"clean; a scrolling name makes no note",
         QStringLiteral("みどり台駅前北口バス停留所,1,0,0\nB,2,170,0\n"), false, Hy3Tool::kExitOk,
         true, QString()},
        {"a fare of four digits", QStringLiteral("A,1,0,0\nB,2,0,0\nC,3,1200,0\n"), false,
         Hy3Tool::kExitFaulty, false,
         QStringLiteral("line 4, column 3 (c1): error: fare 1200 is wider than the 3-digit fare "
                        "cell, which shows 200\n1 error(s), 0 warning(s)") +
             refused},
        {"forced", QStringLiteral("A,1,0,0\nB,2,0,0\nC,3,1200,0\n"), true, Hy3Tool::kExitOk, true,
         QStringLiteral("line 4, column 3 (c1): error: fare 1200 is wider than the 3-digit fare "
                        "cell, which shows 200\n1 error(s), 0 warning(s)") +
             forced},
        {"a name with a line break puts the row on a later line",
         QStringLiteral("\"A\nB\",1,0,0\nC,3,0,0\n"), false, Hy3Tool::kExitFaulty, false,
         QStringLiteral("line 4, column 2 (ticket number): error: ticket number 3 is not the row "
                        "number 2; fare cell i shows the fare of ticket i, the ticket of row i\n"
                        "1 error(s), 0 warning(s)") +
             refused},
        {"a warning alone writes", QStringLiteral("A,1,0,0\nB,2,600,0\nC,3,700,0\n"), false,
         Hy3Tool::kExitOk, true,
         QStringLiteral("line 3, column 3 (c1): warning: fare 600 doubles to 1200 with "
                        "\"深夜料金\" on, wider than the 3-digit fare cell, which then shows 200; "
                        "2 fare(s) in all are 500 or more and do so\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(out);
        ASSERT_TRUE(writeBytes(csv, (head + c.body).toUtf8()));
        QStringList args{QStringLiteral("fromcsv"), csv, out};
        if (c.force) {
            args.insert(1, QStringLiteral("--force"));
        }
        const Result r = run(args);
        EXPECT_EQ(r.code, c.code);
        QString expected;
        for (const QString& line : c.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            expected += csv + QStringLiteral(": ") + line + QLatin1Char('\n');
        }
        EXPECT_EQ(r.err, expected);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(QFile::exists(out), c.written);
        if (!c.written) {
            continue;
        }
        // What was written is the table, and check says of it what fromcsv
        // said, in the same words.
        FareCsv::Table table;
        QString error;
        ASSERT_TRUE(FareCsv::fromCsv((head + c.body).toUtf8(), &table, &error));
        QByteArray bytes;
        ASSERT_TRUE(FareFile::write(table.rows, table.names, &bytes, &error));
        EXPECT_EQ(readAll(out), bytes);
        QStringList checked = messagesOf(run({QStringLiteral("check"), out}).out);
        checked.removeIf([](const QString& m) { return m.startsWith(QLatin1String("note")); });
        EXPECT_EQ(checked, messagesOf(r.err));
    }
    // Each option belongs to its commands.
    for (const QStringList& args :
         {QStringList{QStringLiteral("tocsv"), QStringLiteral("--force"), sample("12.hy3")},
          QStringList{QStringLiteral("fromcsv"), QStringLiteral("--all-columns"), csv, out},
          QStringList{QStringLiteral("check"), QStringLiteral("--force"), sample("12.hy3")}}) {
        EXPECT_EQ(run(args).code, Hy3Tool::kExitUsage) << args.join(' ').toStdString();
    }
}

// --help and --version answer on standard output with 0; no command, or a
// wrong one, prints the same usage to standard error with 2.
TEST(Hy3Tool, HelpAndVersionAnswerOnStandardOutput) {
    const Result help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.code, Hy3Tool::kExitOk);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: hy3tool tocsv")));
    EXPECT_TRUE(help.err.isEmpty());
    const Result version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.code, Hy3Tool::kExitOk);
    EXPECT_EQ(version.out, QStringLiteral("hy3tool 4.0.0\n"));
    for (const QStringList& wrong : {QStringList{}, QStringList{QStringLiteral("--versions")},
                                     QStringList{QStringLiteral("--help"), QStringLiteral("x")}}) {
        const Result r = run(wrong);
        EXPECT_EQ(r.code, Hy3Tool::kExitUsage);
        EXPECT_EQ(r.err, help.out);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(Hy3Tool, APipeIsRefusedLikeAMissingFileAndDashIsStandardInputOrOutput) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("f.hy3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& args :
         {QStringList{QStringLiteral("check"), fifo},
          QStringList{QStringLiteral("tocsv"), fifo, QStringLiteral("-")},
          QStringList{QStringLiteral("fromcsv"), fifo, dir.filePath(QStringLiteral("o.hy3"))},
          QStringList{QStringLiteral("plugin"), QStringLiteral("check"), fifo}}) {
        const Result r = run(args); // opening the pipe would block
        EXPECT_EQ(r.code, Hy3Tool::kExitUsage);
        EXPECT_TRUE(r.err.startsWith(fifo + QStringLiteral(": not a regular file")));
    }

    const QByteArray hy3 = readAll(sample("12.hy3"));
    QByteArray csv;
    ASSERT_EQ(run({QStringLiteral("tocsv"), QStringLiteral("-")}, hy3, &csv).code,
              Hy3Tool::kExitOk);
    EXPECT_TRUE(csv.startsWith("stop name,ticket number,c1,"));
    EXPECT_TRUE(csv.contains(",c32\n")); // the demo uses 32 columns
    EXPECT_FALSE(csv.contains(",c33"));
    QByteArray all;
    run({QStringLiteral("tocsv"), QStringLiteral("--all-columns"), QStringLiteral("-"),
         QStringLiteral("-")},
        hy3, &all);
    EXPECT_TRUE(all.startsWith(FareCsv::header().toUtf8() + '\n'));
    QByteArray back;
    ASSERT_EQ(
        run({QStringLiteral("fromcsv"), QStringLiteral("-"), QStringLiteral("-")}, csv, &back).code,
        Hy3Tool::kExitOk);
    EXPECT_EQ(back, hy3);
    EXPECT_EQ(run({QStringLiteral("check"), QStringLiteral("-")}, hy3).code, Hy3Tool::kExitOk);
}

TEST(Hy3Tool, AnnouncementListsConvertAndCheck) {
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("12.csv"));
    const QString back = dir.filePath(QStringLiteral("12tp.csv"));
    for (const char* list : {"0tp.csv", "12tp.csv"}) {
        SCOPED_TRACE(list);
        ASSERT_EQ(run({QStringLiteral("tp2csv"), sample(list), utf8}).code, Hy3Tool::kExitOk);
        EXPECT_TRUE(readAll(utf8).startsWith("\xEF\xBB\xBF"));
        ASSERT_EQ(run({QStringLiteral("csv2tp"), utf8, back}).code, Hy3Tool::kExitOk);
        EXPECT_EQ(readAll(back), readAll(sample(list)));
    }
    EXPECT_TRUE(readAll(utf8).contains(QStringLiteral("本町一丁目").toUtf8()));
    const Result clean = run({QStringLiteral("check"), back});
    EXPECT_EQ(clean.code, Hy3Tool::kExitOk);
    EXPECT_EQ(clean.out, back + QStringLiteral(": 30 announcement(s), no problems found\n"));

    const QString faulty = dir.filePath(QStringLiteral("3TP.CSV"));
    ASSERT_TRUE(writeBytes(faulty, cp932::encode(QStringLiteral("a,0,1\r\nb,1.5,1\r\n"))));
    const Result r = run({QStringLiteral("check"), faulty});
    EXPECT_EQ(r.code, Hy3Tool::kExitFaulty);
    EXPECT_TRUE(r.out.startsWith(faulty + QStringLiteral(": line 2: error: the step flag \"1.5\"")))
        << r.out.toStdString();
}

// CSV that a spreadsheet saved in Shift-JIS reads as such, and says so;
// --sjis writes it so; the files that come of either are the same.
TEST(Hy3Tool, ShiftJisCsvIsReadAsSuchAndWrittenWithSjis) {
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("u.csv"));
    const QString sjis = dir.filePath(QStringLiteral("s.csv"));
    const QString back = dir.filePath(QStringLiteral("back.hy3"));
    const QString note =
        QStringLiteral(": note: the text is not UTF-8; it is read as Shift-JIS (code page 932)\n");
    // Fare files: the demo route and one whose names hold a backslash and
    // codes with a twin.
    std::vector<RouteData::FareRow> rows = makeRoute(3, 0);
    std::vector<QByteArray> names = {cp932::encode(QStringLiteral("駅前\\北口")),
                                     QByteArray("\xED\x4C\x87\x90", 4),
                                     cp932::encode(QStringLiteral("ｶﾀｶﾅ終点"))};
    QByteArray twins;
    QString error;
    ASSERT_TRUE(FareFile::write(rows, names, &twins, &error));
    const QString twinFile = dir.filePath(QStringLiteral("twins.hy3"));
    ASSERT_TRUE(writeBytes(twinFile, twins));
    for (const QString& hy3 : {sample("12.hy3"), twinFile}) {
        SCOPED_TRACE(hy3.toStdString());
        ASSERT_EQ(run({QStringLiteral("tocsv"), hy3, utf8}).code, Hy3Tool::kExitOk);
        const Result to = run({QStringLiteral("tocsv"), QStringLiteral("--sjis"), hy3, sjis});
        ASSERT_EQ(to.code, Hy3Tool::kExitOk) << to.err.toStdString();
        EXPECT_TRUE(to.err.isEmpty());
        EXPECT_EQ(readAll(sjis), cp932::encode(QString::fromUtf8(readAll(utf8))));
        EXPECT_NE(readAll(sjis), readAll(utf8));
        const Result fromUtf8 = run({QStringLiteral("fromcsv"), utf8, back});
        ASSERT_EQ(fromUtf8.code, Hy3Tool::kExitOk);
        EXPECT_FALSE(fromUtf8.err.contains(QStringLiteral("Shift-JIS")));
        EXPECT_EQ(readAll(back), readAll(hy3));
        QFile::remove(back);
        const Result from = run({QStringLiteral("fromcsv"), sjis, back});
        ASSERT_EQ(from.code, Hy3Tool::kExitOk) << from.err.toStdString();
        EXPECT_EQ(from.err, sjis + note + QString(fromUtf8.err).replace(utf8, sjis));
        EXPECT_EQ(readAll(back), readAll(hy3));
    }

    // A name whose bytes are no text cannot be written in code page 932.
    const QString broken = dir.filePath(QStringLiteral("broken.hy3"));
    names[2] = QByteArray("A\x80");
    ASSERT_TRUE(FareFile::write(rows, names, &twins, &error));
    ASSERT_TRUE(writeBytes(broken, twins));
    QFile::remove(sjis);
    const Result refused = run({QStringLiteral("tocsv"), QStringLiteral("--sjis"), broken, sjis});
    EXPECT_EQ(refused.code, Hy3Tool::kExitFaulty);
    EXPECT_TRUE(refused.err.endsWith(
        broken + QStringLiteral(": the CSV, line 4: the text holds characters "
                                "that code page 932 cannot hold; without --sjis "
                                "it is written as UTF-8, which holds them\n")))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(sjis));

    // Announcement lists: tp2csv --sjis keeps a list in code page 932 byte
    // for byte and turns a UTF-8 one into it; csv2tp takes either.
    const QByteArray list = readAll(sample("12tp.csv"));
    const QString listUtf8 = dir.filePath(QStringLiteral("l.csv"));
    const QString listSjis = dir.filePath(QStringLiteral("ls.csv"));
    const QString listBack = dir.filePath(QStringLiteral("12tp.csv"));
    ASSERT_EQ(run({QStringLiteral("tp2csv"), sample("12tp.csv"), listUtf8}).code, Hy3Tool::kExitOk);
    for (const QString& in : {sample("12tp.csv"), listUtf8}) {
        SCOPED_TRACE(in.toStdString());
        QFile::remove(listSjis);
        const Result r = run({QStringLiteral("tp2csv"), QStringLiteral("--sjis"), in, listSjis});
        EXPECT_EQ(r.code, Hy3Tool::kExitOk);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(readAll(listSjis), list);
    }
    const Result converted = run({QStringLiteral("csv2tp"), listSjis, listBack});
    EXPECT_EQ(converted.code, Hy3Tool::kExitOk);
    EXPECT_EQ(converted.err, listSjis + note);
    EXPECT_EQ(readAll(listBack), list);
    const Result fromUtf8 = run({QStringLiteral("csv2tp"), listUtf8, listBack});
    EXPECT_EQ(fromUtf8.code, Hy3Tool::kExitOk);
    EXPECT_TRUE(fromUtf8.err.isEmpty());
    EXPECT_EQ(readAll(listBack), list);

    for (const QStringList& args :
         {QStringList{QStringLiteral("fromcsv"), QStringLiteral("--sjis"), utf8, back},
          QStringList{QStringLiteral("csv2tp"), QStringLiteral("--sjis"), listUtf8, listBack},
          QStringList{QStringLiteral("check"), QStringLiteral("--sjis"), sample("12.hy3")}}) {
        EXPECT_EQ(run(args).code, Hy3Tool::kExitUsage) << args.join(' ').toStdString();
    }
}

TEST(Hy3Tool, PluginCheckNamesTheLineAndTheField) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.4SP"));
    ASSERT_TRUE(writeBytes(
        path,
        readAll(sample("plugins/numbered.4SP")).replace("Text=212,4,50,", "Text=212,4,500,")));
    const Result r = run({QStringLiteral("plugin"), QStringLiteral("check"), path});
    EXPECT_EQ(r.code, Hy3Tool::kExitFaulty);
    EXPECT_TRUE(r.out.startsWith(
        path +
        QStringLiteral(": line 22, Text size: error: \"500\" is no whole number from 1 to 256")))
        << r.out.toStdString();
    for (const char* name : {"plugins/numbered.4SP", "plugins/midoridai-barcode.4SP"}) {
        EXPECT_EQ(run({QStringLiteral("check"), sample(name)}).code, Hy3Tool::kExitOk) << name;
    }
}

/// What a folder holds, hidden files too.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Every output over an existing file, on a disk that takes no more (a
// file-size limit: EFBIG): the old file stays byte for byte with nothing
// beside it, standard error says which file and why, and the exit is 2.
TEST(Hy3Tool, AFailedWriteKeepsTheOldFileSaysWhyAndExitsTwo) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    const QString list = dir.filePath(QStringLiteral("list.csv"));
    ASSERT_EQ(run({QStringLiteral("tocsv"), sample("12.hy3"), csv}).code, Hy3Tool::kExitOk);
    ASSERT_EQ(run({QStringLiteral("tp2csv"), sample("12tp.csv"), list}).code, Hy3Tool::kExitOk);
    const QString outDir = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outDir));
    const struct {
        const char* command;
        QString in;
        const char* out;
    } cases[] = {
        {"tocsv", sample("12.hy3"), "12.csv"},
        {"fromcsv", csv, "12.hy3"},
        {"tp2csv", sample("12tp.csv"), "12.csv"},
        {"csv2tp", list, "12tp.csv"},
    };
    const QByteArray old = "the old file, shorter than any output";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString out = QDir(outDir).filePath(QString::fromUtf8(c.out));
        ASSERT_TRUE(writeBytes(out, old));
        const QString expected = out + QStringLiteral(": writing failed: ") +
                                 qt_error_string(EFBIG) + QStringLiteral("; nothing was written\n");
        const int outcome = runInChild([&] {
            const Result r = underFileSizeLimit(old.size() + 1, [&] {
                return run({QString::fromUtf8(c.command), c.in, out});
            });
            std::fprintf(stderr, "%d %s|%s\n", r.code, qPrintable(r.out), qPrintable(r.err));
            return r.code == Hy3Tool::kExitUsage && r.err.endsWith(expected) && r.out.isEmpty() ? 0
                                                                                                : 1;
        });
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(readAll(out), old);
        EXPECT_EQ(entriesOf(outDir), QStringList{QString::fromUtf8(c.out)});
        QFile::remove(out);
    }
}

/// How a run of the hy3tool program itself ended.
struct ProgramRun {
    int code = -1; ///< -1 when it did not end by itself
    QString err;
};

/// Runs the hy3tool program, as at a terminal, with its standard output into
/// the file at out and every file it writes limited to limit bytes, as on a
/// disk that takes no more.
ProgramRun runProgram(const QStringList& args, const QString& out, rlim_t limit) {
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/hy3tool"));
    program.setArguments(args);
    // The words these tests compare are the English ones, whatever the
    // machine's language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        env.remove(QLatin1String(name));
    }
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(out, QIODevice::Append);
    program.setChildProcessModifier([limit] {
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    program.start();
    constexpr int kLongestRunMs = 60000;
    if (!program.waitForFinished(kLongestRunMs) || program.exitStatus() != QProcess::NormalExit) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardError())};
}

// Every command that writes, run as the program over existing files on a
// disk that takes no more (a file-size limit): each old file stays byte for
// byte with nothing beside it, standard error says which file and why, and
// the exit is 2. Written to standard output ("-", or no name) that is a
// full file, the command says so and exits 2 as well.
TEST(Hy3Tool, TheProgramKeepsEveryOldFileOnAFullDiskAndExitsTwo) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    const QString list = dir.filePath(QStringLiteral("list.csv"));
    ASSERT_EQ(run({QStringLiteral("tocsv"), sample("12.hy3"), csv}).code, Hy3Tool::kExitOk);
    ASSERT_EQ(run({QStringLiteral("tp2csv"), sample("12tp.csv"), list}).code, Hy3Tool::kExitOk);
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString feed = QStringLiteral(FARE417_SAMPLES "/gtfs/midoridai");
    const QStringList fromFeed = {QStringLiteral("fromgtfs"), feed, out, QStringLiteral("--route"),
                                  QStringLiteral("MK5")};
    ASSERT_EQ(run(fromFeed).code, Hy3Tool::kExitOk);
    const QByteArray old = "the old file, shorter than any output";
    for (const char* name : {"12.csv", "12.hy3", "list.csv", "12tp.csv"}) {
        ASSERT_TRUE(writeBytes(QDir(out).filePath(QString::fromUtf8(name)), old));
    }
    const FolderFiles before = folderFiles(out);
    ASSERT_EQ(before.size(), 8u);
    // Less than any output, more than the old files a failed write still
    // reads.
    constexpr rlim_t kLimit = 50;
    const QString tooLarge = qt_error_string(EFBIG);
    const struct {
        QStringList args;
        const char* failing; ///< the file named in the message; empty: standard output
        const char* end;
    } cases[] = {
        {{"tocsv", sample("12.hy3"), QDir(out).filePath("12.csv")},
         "12.csv",
         "; nothing was written\n"},
        {{"fromcsv", csv, QDir(out).filePath("12.hy3")}, "12.hy3", "; nothing was written\n"},
        {{"tp2csv", sample("12tp.csv"), QDir(out).filePath("list.csv")},
         "list.csv",
         "; nothing was written\n"},
        {{"csv2tp", list, QDir(out).filePath("12tp.csv")}, "12tp.csv", "; nothing was written\n"},
        {fromFeed, "5.hy3", "; none of the files was written\n"},
        {{"tocsv", sample("12.hy3")}, "", "\n"},
        {{"tocsv", sample("12.hy3"), "-"}, "", "\n"},
        {{"fromcsv", csv, "-"}, "", "\n"},
        {{"tp2csv", sample("12tp.csv"), "-"}, "", "\n"},
        {{"csv2tp", list, "-"}, "", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString stdoutFile = dir.filePath(QStringLiteral("stdout.txt"));
        // Standard output already as long as the limit: full.
        ASSERT_TRUE(writeBytes(stdoutFile, QByteArray(kLimit, '.')));
        const ProgramRun r = runProgram(c.args, stdoutFile, kLimit);
        const QString failing = *c.failing != '\0'
                                    ? QDir(out).filePath(QString::fromUtf8(c.failing)) +
                                          QStringLiteral(": writing failed: ")
                                    : QStringLiteral("standard output: ");
        EXPECT_EQ(r.code, Hy3Tool::kExitUsage);
        EXPECT_TRUE(r.err.endsWith(failing + tooLarge + QLatin1String(c.end)))
            << r.err.toStdString();
        EXPECT_EQ(readAll(stdoutFile), QByteArray(kLimit, '.'));
        EXPECT_EQ(folderFiles(out), before);
    }
}

// "-" writes standard output; when that fails (a full disk: /dev/full),
// the command says so and exits 2.
TEST(Hy3Tool, AFailedStandardOutputExitsTwo) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    ASSERT_EQ(run({QStringLiteral("tocsv"), sample("12.hy3"), csv}).code, Hy3Tool::kExitOk);
    for (const QStringList& args :
         {QStringList{QStringLiteral("tocsv"), sample("12.hy3")},
          QStringList{QStringLiteral("fromcsv"), csv, QStringLiteral("-")},
          QStringList{QStringLiteral("tp2csv"), sample("12tp.csv"), QStringLiteral("-")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        QByteArray err;
        QBuffer errBuf(&err);
        QBuffer in;
        errBuf.open(QIODevice::WriteOnly);
        in.open(QIODevice::ReadOnly);
        // What the command says of its input (fromcsv: the sample's warning)
        // comes first, as when the output is a file.
        QStringList toFile = args;
        toFile.last() = dir.filePath(QStringLiteral("out"));
        const QString before = args.size() == 3 ? run(toFile).err : QString();
        EXPECT_EQ(Hy3Tool::run(args, {&in, &full, &errBuf}), Hy3Tool::kExitUsage);
        EXPECT_EQ(QString::fromUtf8(err),
                  before + QStringLiteral("standard output: ") + qt_error_string(ENOSPC) + '\n');
    }
}

// README's commands must work after scripts/run.sh: it builds every program
// that README runs from build/.
TEST(Hy3Tool, RunScriptBuildsEveryProgramTheReadmeRuns) {
    const QString root = QStringLiteral(FARE417_SAMPLES "/..");
    const QString readme = QString::fromUtf8(readAll(root + QStringLiteral("/README.md")));
    const QString script = QString::fromUtf8(readAll(root + QStringLiteral("/scripts/run.sh")));
    static const QRegularExpression program(QStringLiteral("build/([A-Za-z0-9_]+)\\b"));
    static const QRegularExpression targets(QStringLiteral("--target((?: +[A-Za-z0-9_]+)+)"));
    const QRegularExpressionMatch built = targets.match(script);
    ASSERT_TRUE(built.hasMatch());
    const QStringList builtNames = built.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList named;
    for (const auto& m : program.globalMatch(readme)) {
        const QString name = m.captured(1);
        if (!named.contains(name)) {
            named << name;
        }
    }
    EXPECT_TRUE(named.contains(QStringLiteral("hy3tool")));
    for (const QString& name : named) {
        EXPECT_TRUE(builtNames.contains(name)) << name.toStdString();
    }
}

} // namespace
