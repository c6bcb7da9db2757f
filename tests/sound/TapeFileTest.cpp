/*
 * Pins down how the bytes of a tape file become entries of a text and two 16-bit flags, and how
 * such a file is found in a folder by its route number. The reading tests hand byte arrays
 * straight to ReadTapeText and look at ok, then at the entries or the faulty line. The finding
 * tests create empty files in a temporary folder, as FindTapeFile is expected to find a file
 * whatever it holds.
 */
#include "companion/Cp932.h"
#include "sound/mdlH_Tape.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using mdlH_Tape::ReadTapeText;
using mdlH_Tape::TapeEntry;
using mdlH_Tape::TapeRead;

namespace {

// The literals here are UTF-8, so they are re-encoded to reach the reader as the CP932 bytes of a
// Japanese text file.
QByteArray sjis(const char* utf8) {
    return cp932::encode(QString::fromUtf8(utf8));
}

TapeEntry entry(const char* text, int16_t step, int16_t sound) {
    return TapeEntry{QString::fromUtf8(text), step, sound};
}

} // namespace

// The forms a hand-written or spreadsheet-saved file takes, read line by line.
TEST(TapeFile, ReadsEachLineIntoOneEntry) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<TapeEntry> expected;
    };
    // In unquoted text the flags are told from the text by counting from the end: "A, B, C,1,2"
    // gives the flags 1 and 2, and the fields before them, trimmed, come back joined as "A,B,C".
    // Inside quotes, blanks and commas stay as written.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TapeRead read = ReadTapeText(c.bytes);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.entries, c.expected);
    }
}

TEST(TapeFile, AFaultyLineFailsTheFileAndTellsWhere) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
    };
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
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.faultyLine, c.line);
    }
}

TEST(TapeFile, AnEmptyFileReadsNoEntries) {
    // A file of nothing but blank lines counts as empty too, which is a success and not a fault.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n  \r\n")}) {
        const TapeRead read = ReadTapeText(bytes);
        EXPECT_TRUE(read.ok);
        EXPECT_TRUE(read.entries.empty());
    }
}

TEST(TapeFile, FileNameIsRouteAndTpCsvMatchedWithoutRegardToCase) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The .bak file begins with a wanted name, so the match has to cover the whole name.
    for (const char* name : {"12Tp.csv", "7TP.CSV", "5tp.csv", "5tp.csv.bak"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("9tp.csv")));
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QStringLiteral("12")), dir.filePath("12Tp.csv"));
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QStringLiteral("7")), dir.filePath("7TP.CSV"));
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QStringLiteral("5")), dir.filePath("5tp.csv"));
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QStringLiteral("3")), QString()); // none
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QStringLiteral("9")), QString()); // a folder
    // Only a plain number names a file: nothing can lead the path elsewhere.
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QStringLiteral("../12")), QString());
    EXPECT_EQ(mdlH_Tape::FindTapeFile(folder, QString()), QString());
}

TEST(TapeFile, EmptyFolderLooksInTheCurrentFolder) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("31TP.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder is removed.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString found = mdlH_Tape::FindTapeFile(QString(), QStringLiteral("31"));
    QDir::setCurrent(previous);
    // Only the name is compared, so the path found may be relative or absolute.
    EXPECT_EQ(QFileInfo(found).fileName(), QStringLiteral("31TP.csv"));
}
