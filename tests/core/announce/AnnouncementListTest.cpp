/*
 * Pins how tape lists, CSV files whose lines hold a text, a step flag and a sound flag, are read,
 * written, converted between CP932 and UTF-8, and found by route number. Many tests pass raw bytes
 * to ReadTapeText, which returns the entries it could read next to findings that name the lines
 * left out. The writing tests feed WriteTapeText output back into that reader, which ties the
 * writer to the reader's bounds of 10000 lines and 65536 bytes. Others use real files in a
 * temporary folder, up to loading a route into an Announcer.
 */
#include "core/announce/AnnouncementList.h"
#include "core/text/Cp932.h"
#include "ui/announce/Announcements.h"
#include "ui/options/OptionsDialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using Announcements::ReadTapeText;
using Announcements::TapeEntry;
using Announcements::TapeRead;

namespace {

// Source literals are UTF-8, while an unmarked list holds CP932 bytes. A character outside the
// code page would become a question mark here without an error, so the conversion test builds such
// text with toUtf8 instead.
QByteArray sjis(const char* utf8) {
    return cp932::encode(QString::fromUtf8(utf8));
}

TapeEntry entry(const char* text, int16_t step, int16_t sound) {
    return TapeEntry{QString::fromUtf8(text), step, sound};
}

} // namespace

// The forms a hand-written or spreadsheet-saved file takes, read line by line.
TEST(AnnouncementList, ReadsEachLineIntoOneEntry) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<TapeEntry> expected;
    };
    // Unquoted cells are trimmed: "A, B, C,1,2" gives up its last two cells as flags 1 and 2, and
    // the other three rejoin with bare commas as "A,B,C". Quoted text keeps its blanks and line
    // breaks. Trailing empty cells are dropped, so "abc,1,2," still has flags 1 and 2, and a row
    // of nothing but commas yields no entry.
    const Case cases[] = {
        {"plain CRLF lines",
         sjis("次は市役所前です,0,1\r\nご乗車ありがとうございます,1,2\r\n"),
         {entry("次は市役所前です", 0, 1), entry("ご乗車ありがとうございます", 1, 2)}},
        {"LF and CR line ends, no end at the last line",
         sjis("a,1,0\nb,0,3\rc,0,0"),
         {entry("a", 1, 0), entry("b", 0, 3), entry("c", 0, 0)}},
        {"quoted text keeps its commas and inner blanks",
         sjis("\"次は、駅前, 終点です \",1,3\r\n"),
         {entry("次は、駅前, 終点です ", 1, 3)}},
        {"doubled quote inside quotes",
         sjis("\"「\"\"一号\"\"」です\",0,0\r\n"),
         {entry("「\"一号\"」です", 0, 0)}},
        {"blanks around fields dropped",
         sjis("  駅前です \t,  1 , 2  \r\n"),
         {entry("駅前です", 1, 2)}},
        {"blank lines skipped",
         sjis("\r\na,0,1\r\n   \r\n\r\nb,1,0\r\n\r\n"),
         {entry("a", 0, 1), entry("b", 1, 0)}},
        {"missing and empty flags read as 0",
         sjis("only text\r\nstep,1\r\nnone,,\r\n"),
         {entry("only text", 0, 0), entry("step", 1, 0), entry("none", 0, 0)}},
        {"unquoted text with commas keeps the last two as flags",
         sjis("A, B, C,1,2\r\n"),
         {entry("A,B,C", 1, 2)}},
        {"negative and extreme 16-bit flags",
         sjis("x,-1,32767\r\ny,-32768,+3\r\n"),
         {entry("x", -1, 32767), entry("y", -32768, 3)}},
        {"UTF-8 with byte order mark",
         QByteArray("\xEF\xBB\xBF") + "終点です,0,1\r\n",
         {entry("終点です", 0, 1)}},
        {"end-of-file mark of old editors",
         sjis("a,0,1\r\n") + QByteArray("\x1A"),
         {entry("a", 0, 1)}},
        {"empty cells a spreadsheet writes after the last one",
         sjis("abc,1,2,\r\n\"駅前, 北口\",1,2,,\r\nx,,,\r\n,,\r\n"),
         {entry("abc", 1, 2), entry("駅前, 北口", 1, 2), entry("x", 0, 0)}},
        {"a quoted cell over two lines",
         sjis("\"次は\r\n駅前です\",1,2\r\nb,0,3\r\n"),
         {entry("次は\r\n駅前です", 1, 2), entry("b", 0, 3)}},
        {"flags saved with a fraction of zeros", sjis("a,1.0,3.00\r\n"), {entry("a", 1, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TapeRead read = ReadTapeText(c.bytes);
        EXPECT_TRUE(read.findings.empty());
        EXPECT_EQ(read.entries, c.expected);
    }
}

TEST(AnnouncementList, AFaultyLineIsLeftOutAndTheRestIsRead) {
    const TapeRead read = ReadTapeText(sjis("a,0,1\r\nb,one,1\r\n\"c\"d,0,0\r\n\"e\r\nf,1,2\r\n"));
    EXPECT_TRUE(platform::hasErrors(read.findings));
    EXPECT_EQ(read.entries, (std::vector<TapeEntry>{entry("a", 0, 1), entry("f", 1, 2)}));
    ASSERT_EQ(read.findings.size(), 3u);
    EXPECT_EQ(platform::countOf(read.findings, platform::Severity::Error), 3);
    EXPECT_EQ(read.findings[0].line, 2);
    EXPECT_EQ(read.findings[0].message,
              QStringLiteral("the step flag \"one\" is no whole number from -32768 to 32767"));
    EXPECT_EQ(read.findings[0].file, QString()); // bytes without a name
    EXPECT_EQ(read.findings[1].line, 3);
    EXPECT_EQ(read.findings[2].line, 4); // an open quote costs its own line only
    platform::Findings named = read.findings;
    // The %1 in the name shows whether the report inserts it untouched: with successive
    // QString::arg calls, a later call could replace the marker inside the name. The first finding
    // is spelled out and the other two are counted, hence "2 more".
    for (platform::Finding& f : named) {
        f.file = QStringLiteral("x%1tp.csv");
    }
    EXPECT_EQ(Announcements::leftOutReport(named),
              QStringLiteral("x%1tp.csv: line 2 cannot be read and is left out (the step flag "
                             "\"one\" is no whole number from -32768 to 32767); 2 more line(s) "
                             "cannot be read either"));
    EXPECT_EQ(Announcements::leftOutReport({}), QString());
}

// No list however large costs more than its bound to read; what lies past
// it is reported as a faulty line is.
TEST(AnnouncementList, ReadingStopsAtTheBound) {
    // The bound reached first decides. Lines of 6 bytes reach 10000 at byte 60000, so the line
    // bound ends the first case; blank lines count too, so the second stops there without an
    // entry. In the third a line takes 1006 bytes: 65 lines end at 65390, and the 66th would end
    // at 66396, past 65536, so it is reported and not read in part.
    const struct {
        const char* what;
        QByteArray bytes;
        std::size_t entries;
        int line;
    } cases[] = {
        {"more lines than a list has", QByteArray("a,0,1\n").repeated(20000), 10000, 10001},
        {"only line ends", QByteArray(3 * 1024 * 1024, '\n'), 0, 10001},
        {"more bytes than a list has", QByteArray(1000, 'x').append(",0,1\r\n").repeated(200), 65,
         66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TapeRead read = ReadTapeText(c.bytes);
        EXPECT_TRUE(platform::hasErrors(read.findings));
        EXPECT_EQ(read.entries.size(), c.entries);
        ASSERT_EQ(read.findings.size(), 1u);
        EXPECT_EQ(read.findings[0].line, c.line);
        EXPECT_TRUE(read.findings[0].message.startsWith(QStringLiteral("the list is longer than")));
    }
    const TapeRead full = ReadTapeText(QByteArray("a,0,1\n").repeated(10000));
    EXPECT_TRUE(full.findings.empty());
    EXPECT_EQ(full.entries.size(), 10000u);
}

TEST(AnnouncementList, OnlyARegularFileIsReadAndOnlyUpToTheBound) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("1tp.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const TapeRead piped = Announcements::ReadTapeFile(fifo); // would block if it were opened
    ASSERT_TRUE(platform::hasErrors(piped.findings));
    EXPECT_EQ(piped.findings[0].file, fifo);
    EXPECT_EQ(piped.findings[0].line, 0);
    EXPECT_TRUE(piped.entries.empty());

    const QString big = dir.filePath(QStringLiteral("2tp.csv"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("a,0,1\r\n").repeated(100000)); // 700 KB
    f.close();
    const TapeRead read = Announcements::ReadTapeFile(big);
    EXPECT_EQ(read.entries.size(), 9362u); // the whole lines of the first 64 KiB
    ASSERT_EQ(read.findings.size(), 1u);
    EXPECT_EQ(read.findings[0].line, 9363);
    EXPECT_EQ(read.findings[0].file, big);
}

TEST(AnnouncementList, AFaultyLineIsToldOnceOnStandardErrorAndTheRestLoads) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("7tp.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sjis("a,0,1\r\nb,x,1\r\nc,1,y\r\nd,1,2\r\n"));
    f.close();
    OptionsDialog options;
    Announcements::Announcer tape{options};
    testing::internal::CaptureStderr();
    tape.loadRoute(nullptr, dir.path() + QLatin1Char('/'), QStringLiteral("7"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tape.count(), 2);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("7tp.csv: line 2 cannot be read"), std::string::npos) << err;
    EXPECT_NE(err.find("1 more line(s)"), std::string::npos) << err;
}

// UTF-8 from today's editors, marked as such; the same text in CP932 reads
// the same, and converting between the two keeps the bytes.
TEST(AnnouncementList, ListsConvertBetweenCodePage932AndUtf8) {
    const QByteArray cp932 = sjis("次は、市役所前です,1,2\r\n\"①「駅」\",0,3\r\n");
    QByteArray utf8;
    QString error;
    ASSERT_TRUE(Announcements::TapeToUtf8(cp932, &utf8, &error));
    // The byte order mark tells the reader that the list is UTF-8. The way back must drop it
    // again, or the bytes could not equal the original.
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(ReadTapeText(utf8).entries, ReadTapeText(cp932).entries);
    QByteArray back;
    ASSERT_TRUE(Announcements::TapeToCp932(utf8, &back, &error));
    EXPECT_EQ(back, cp932);

    // The message quotes the faulty line, so a %1 in the text has to come through unchanged, as
    // with the file name above.
    EXPECT_FALSE(
        Announcements::TapeToCp932(QStringLiteral("a,0,0\n駅😀%1,0,0\n").toUtf8(), &back, &error));
    EXPECT_EQ(error, QStringLiteral("line 2: \"駅😀%1,0,0\" holds characters that code page 932 "
                                    "cannot hold"));
    // Not UTF-8, as a spreadsheet on a Japanese system saves it: CP932 kept
    // byte for byte, and said so; neither: refused on the line.
    bool wasCp932 = false;
    ASSERT_TRUE(Announcements::TapeToCp932(cp932, &back, &error, &wasCp932));
    EXPECT_TRUE(wasCp932);
    EXPECT_EQ(back, cp932);
    // The flag still holds true from the call before, so this also checks that UTF-8 input sets it
    // back to false.
    ASSERT_TRUE(Announcements::TapeToCp932(utf8, &back, &error, &wasCp932));
    EXPECT_FALSE(wasCp932);
    // 0x82 is a CP932 lead byte, but the comma after it, 0x2C, is no valid trail byte, and the two
    // lines before are not UTF-8, so neither reading works.
    EXPECT_FALSE(Announcements::TapeToCp932(cp932 + "b\x82,0,0\r\n", &back, &error));
    EXPECT_EQ(error, QStringLiteral("line 3: the text is neither UTF-8 nor code page 932"));
    // The mark declares the bytes to be UTF-8, so there is no falling back to CP932 as without it,
    // and the first line already fails.
    EXPECT_FALSE(Announcements::TapeToCp932("\xEF\xBB\xBF" + cp932, &back, &error));
    EXPECT_EQ(error, QStringLiteral("line 1: the text is not UTF-8"));
    EXPECT_FALSE(Announcements::TapeToUtf8(QByteArray("a,0,0\r\nb\x82,0,0\r\n"), &back, &error));
    EXPECT_EQ(error, QStringLiteral("line 2: bytes that are no code page 932 text"));
}

TEST(AnnouncementList, AFaultyLineFailsTheFileAndTellsWhere) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
    };
    // The line reported is where the fault starts: an open quote is charged to the line that opens
    // it, and the blank line in the last case counts, which gives 2. The fraction 1.5 is refused
    // although 1.0 is read as 1, and a third filled cell after quoted text is refused although
    // empty ones are dropped.
    const Case cases[] = {
        {"flag not a number", sjis("a,0,1\r\nb,one,1\r\n"), 2},
        {"flag beyond 16 bits", sjis("a,40000,1\r\n"), 1},
        {"decimal fraction", sjis("a,1.5,1\r\n"), 1},
        {"quote left open", sjis("\"a,0,1\r\nb,0,1\r\n"), 1},
        {"text after the closing quote", sjis("\"a\"b,0,1\r\n"), 1},
        {"more than two flags after quoted text", sjis("\r\n\"a\",0,1,2\r\n"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TapeRead read = ReadTapeText(c.bytes);
        ASSERT_TRUE(platform::hasErrors(read.findings));
        EXPECT_EQ(read.findings.front().line, c.line);
    }
}

// Whatever a text holds, the written list reads back as the same entries;
// quoting every text is the form of the import's and the sample lists.
TEST(AnnouncementList, AWrittenListReadsBackAsTheSameEntries) {
    // These texts need the quotes: line ends inside a text, blanks at both ends, a lone quote, an
    // empty text. The entry of empty text and flags 0, 0 comes back because it is written as a
    // quoted cell; a bare row of commas would be dropped.
    const std::vector<TapeEntry> entries = {
        entry("次は、市役所前です。", 0, 1),
        entry("駅前, 北口です", 1, 2),
        entry("「\"一号\"」です", 1, 3),
        entry("\"", 0, 0),
        entry("次は\r\n駅前です", 1, 2),
        entry("LF\nonly", 0, 0),
        entry("CR\ronly", 0, 0),
        entry("  blanks at both ends\t", 0, 0),
        entry("　全角空白　", 0, 0),
        entry("", 0, 0),
        entry("", 1, 2),
        entry("#not a comment", 0, 0),
        entry("①Ⅲ髙﨑", -1, 32767),
        entry("extremes", -32768, -1),
    };
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(Announcements::WriteTapeText(entries, &bytes, &error)) << error.toStdString();
    const TapeRead read = ReadTapeText(bytes);
    EXPECT_TRUE(read.findings.empty());
    EXPECT_EQ(read.entries, entries);
    // Quotes in a text are doubled and the whole is quoted, so a text of one quote becomes four:
    // the opening one, the doubled pair and the closing one.
    EXPECT_TRUE(bytes.startsWith(sjis("\"次は、市役所前です。\",0,1\r\n\"駅前, 北口です\",1,2\r\n"
                                      "\"「\"\"一号\"\"」です\",1,3\r\n\"\"\"\",0,0\r\n")));

    // bytes still holds the previous list, so this shows that an empty list replaces it with
    // nothing.
    ASSERT_TRUE(Announcements::WriteTapeText({}, &bytes, &error));
    EXPECT_TRUE(bytes.isEmpty());

    // Lists at the reader's bounds read whole: the last entry starting on the
    // last line read, the last byte on the last byte read.
    const std::vector<TapeEntry> bounds[] = {
        {TapeEntry{QString(Announcements::kMaxTapeLines - 2, QLatin1Char('\n')), 0, 1},
         entry("last", 0, 0)},
        {TapeEntry{QString(Announcements::kMaxTapeBytes - 8, QLatin1Char('x')), 0, 1}},
    };
    for (const std::vector<TapeEntry>& longest : bounds) {
        ASSERT_TRUE(Announcements::WriteTapeText(longest, &bytes, &error)) << error.toStdString();
        const TapeRead whole = ReadTapeText(bytes);
        EXPECT_TRUE(whole.findings.empty());
        EXPECT_EQ(whole.entries, longest);
    }
    EXPECT_EQ(bytes.size(), Announcements::kMaxTapeBytes);
}

// A list the reader would cut or read otherwise is not written at all.
TEST(AnnouncementList, AListTheReaderCouldNotReadBackIsRefusedNamingTheEntry) {
    const std::vector<TapeEntry> ok(3, entry("a", 0, 1));
    const auto with = [&](const TapeEntry& bad) {
        std::vector<TapeEntry> list = ok;
        list.push_back(bad);
        list.push_back(entry("b", 0, 0));
        return list;
    };
    std::vector<TapeEntry> twoLines(static_cast<size_t>(Announcements::kMaxTapeLines) / 2,
                                    entry("a\r\nb", 0, 1));
    twoLines.push_back(entry("one too many", 0, 0));
    const struct {
        const char* what;
        std::vector<TapeEntry> entries;
        const char* error;
    } cases[] = {
        {"a character code page 932 lacks", with(entry("𠮷野家", 0, 0)),
         "entry 4: \"𠮷野家\" holds characters that code page 932 cannot hold"},
        {"the end-of-file mark", with(TapeEntry{QStringLiteral("a\x1A b"), 0, 0}),
         "entry 4: the text holds the end-of-file mark, which ends the list there"},
        {"more bytes than are read", with(TapeEntry{QString(70000, QLatin1Char('x')), 0, 0}),
         "entry 4 ends past byte 65536, where the list is no longer read"},
        {"more lines than are read, counting those inside a text", twoLines,
         "entry 5001 would start after line 10000, where the list is no longer read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand to show that a refused list leaves the caller's bytes untouched.
        QByteArray bytes("kept");
        QString error;
        EXPECT_FALSE(Announcements::WriteTapeText(c.entries, &bytes, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_EQ(bytes, QByteArray("kept"));
    }
}

TEST(AnnouncementList, AnEmptyFileReadsNoEntries) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n  \r\n")}) {
        const TapeRead read = ReadTapeText(bytes);
        EXPECT_TRUE(read.findings.empty());
        EXPECT_TRUE(read.entries.empty());
    }
}

TEST(AnnouncementList, FileNameIsRouteAndTpCsvMatchedWithoutRegardToCase) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The files stay empty, since only names matter here. The .bak name must not be taken for
    // route 5.
    for (const char* name : {"12Tp.csv", "7TP.CSV", "5tp.csv", "5tp.csv.bak"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("9tp.csv")));
    EXPECT_EQ(Announcements::FindTapeFile(folder, QStringLiteral("12")), dir.filePath("12Tp.csv"));
    EXPECT_EQ(Announcements::FindTapeFile(folder, QStringLiteral("7")), dir.filePath("7TP.CSV"));
    EXPECT_EQ(Announcements::FindTapeFile(folder, QStringLiteral("5")), dir.filePath("5tp.csv"));
    EXPECT_EQ(Announcements::FindTapeFile(folder, QStringLiteral("3")), QString()); // none
    EXPECT_EQ(Announcements::FindTapeFile(folder, QStringLiteral("9")), QString()); // a folder
    // Only a plain number names a file: nothing can lead the path elsewhere.
    EXPECT_EQ(Announcements::FindTapeFile(folder, QStringLiteral("../12")), QString());
    EXPECT_EQ(Announcements::FindTapeFile(folder, QString()), QString());
}

TEST(AnnouncementList, EmptyFolderLooksInTheCurrentFolder) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("31TP.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process. It is restored before the EXPECT, with no
    // assertion in between that could return early, so later tests do not run in a folder that is
    // about to be deleted.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString found = Announcements::FindTapeFile(QString(), QStringLiteral("31"));
    QDir::setCurrent(previous);
    EXPECT_EQ(QFileInfo(found).fileName(), QStringLiteral("31TP.csv"));
}
