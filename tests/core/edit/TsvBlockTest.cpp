/*
 * Checks how clipboard text turns into a block of numbers and back, with no document or files
 * involved. Two tables drive the reader: one pairs text with the rows it must give, the other
 * pairs unreadable text with the cell that must be blamed. Quoting gets its own cases, since it
 * decides which tabs and breaks separate cells. The last test feeds the writer's output to the
 * reader, so the two must agree on separators and line ends.
 */
#include "core/edit/TsvBlock.h"

#include <gtest/gtest.h>

namespace {

using RouteEdit::NumberBlock;
using RouteEdit::readTsv;

// Rows in the expected block may differ in length, as the reader does not pad short ones.
struct ReadCase {
    const char* what;
    QString text;
    NumberBlock expected;
};

// Blocks as spreadsheets and editors put them on the clipboard.
TEST(TsvBlock, ReadsBlocksAsSpreadsheetsCopyThem) {
    // A closing break ends its row and starts no new one, so "180\r\n" is one row. A lone "\r\n"
    // is thus a row with one empty cell, {{0}}, while empty text has no rows. Tabs separate cells,
    // so "\t5\t" has three: 0, 5, 0.
    const ReadCase cases[] = {
        {"one cell", QStringLiteral("180"), {{180}}},
        {"one cell and its line break", QStringLiteral("180\r\n"), {{180}}},
        {"rows by CR LF", QStringLiteral("1\t2\r\n3\t4\r\n"), {{1, 2}, {3, 4}}},
        {"rows by LF, no break at the end", QStringLiteral("1\t2\n3\t4"), {{1, 2}, {3, 4}}},
        {"rows by a lone CR", QStringLiteral("1\r2\r"), {{1}, {2}}},
        {"-1 and 0 and the extremes",
         QStringLiteral("-1\t0\t-32768\t32767"),
         {{-1, 0, -32768, 32767}}},
        {"empty cells are 0", QStringLiteral("\t5\t\r\n"), {{0, 5, 0}}},
        {"an empty row of one cell", QStringLiteral("\r\n"), {{0}}},
        {"an empty row between", QStringLiteral("1\n\n2\n"), {{1}, {0}, {2}}},
        {"blanks around", QStringLiteral(" 180 \t\t 7"), {{180, 0, 7}}},
        {"full-width digits and minus", QStringLiteral("１８０\t－１\t−5"), {{180, -1, -5}}},
        {"thousands separators", QStringLiteral("1,200\t\"1,000\""), {{1200, 1000}}},
        {"a fraction of zeros", QStringLiteral("180.0\t-1.00"), {{180, -1}}},
        {"plus sign and leading zeros", QStringLiteral("+7\t0090"), {{7, 90}}},
        {"quoted cell", QStringLiteral("\"180\"\t2"), {{180, 2}}},
        {"ragged rows", QStringLiteral("1\t2\t3\n4\n"), {{1, 2, 3}, {4}}},
        {"nothing", QString(), {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RouteEdit::TsvRead read = readTsv(c.text);
        // A failed read ends the whole test here, so the cases after it do not run.
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.rows, c.expected);
    }
}

// A quoted cell holds tabs, line breaks and doubled quotes as text: the
// rows and cells come from the breaks and tabs outside quotes alone.
TEST(TsvBlock, QuotedCellsHoldBreaksTabsAndQuotes) {
    // The break between 4 and 5 is quoted and starts no third row, so the fault stays at row 2,
    // column 2, both counted from 1.
    const RouteEdit::TsvRead broken = readTsv(QStringLiteral("1\t2\n3\t\"4\n5\"\n"));
    ASSERT_FALSE(broken.ok); // the second row's second cell is "4\n5"
    EXPECT_EQ(broken.row, 2);
    EXPECT_EQ(broken.column, 2);
    const RouteEdit::TsvRead tabbed = readTsv(QStringLiteral("\"1\t2\"\n"));
    ASSERT_FALSE(tabbed.ok);
    EXPECT_EQ(tabbed.column, 1);
    // Blanks inside quotes are dropped as well, and a quoted empty cell counts as 0.
    const RouteEdit::TsvRead spaced = readTsv(QStringLiteral("\"  12\"\t\"\"\n3\t4\n"));
    ASSERT_TRUE(spaced.ok) << spaced.error.toStdString();
    EXPECT_EQ(spaced.rows, (NumberBlock{{12, 0}, {3, 4}}));
    // The message must show the cell with its doubled quote already reduced to one.
    const RouteEdit::TsvRead doubled = readTsv(QStringLiteral("\"1\"\"2\""));
    ASSERT_FALSE(doubled.ok);
    EXPECT_TRUE(doubled.error.contains(QStringLiteral("1\"2"))) << doubled.error.toStdString();
}

struct FaultCase {
    const char* what;
    QString text;
    int row;
    int column;
    QString shown; ///< what the message quotes
};

// What cannot be read fails the whole block and names its first cell.
TEST(TsvBlock, NamesTheFirstCellThatIsNoNumber) {
    // An unclosed quote is placed where it opens, at row 2, column 2, not where the text ends. For
    // the very long digits a shorter run is expected, so the message may cut them.
    const FaultCase cases[] = {
        {"a word", QStringLiteral("1\t2\r\n3\t運賃\r\n"), 2, 2, QStringLiteral("運賃")},
        {"yen sign", QStringLiteral("¥180"), 1, 1, QStringLiteral("¥180")},
        {"too large", QStringLiteral("1\t32768"), 1, 2, QStringLiteral("32768")},
        {"too small", QStringLiteral("-32769"), 1, 1, QStringLiteral("-32769")},
        {"a real fraction", QStringLiteral("180.5"), 1, 1, QStringLiteral("180.5")},
        {"bad grouping", QStringLiteral("1,20"), 1, 1, QStringLiteral("1,20")},
        {"very long digits", QStringLiteral("99999999999999999999999"), 1, 1,
         QStringLiteral("99999999999999999999")},
        {"unclosed quote", QStringLiteral("1\n2\t\"3\n4"), 2, 2, QStringLiteral("\"")},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RouteEdit::TsvRead read = readTsv(c.text);
        EXPECT_FALSE(read.ok);
        // Good cells before the fault are not handed out either.
        EXPECT_TRUE(read.rows.empty());
        EXPECT_EQ(read.row, c.row);
        EXPECT_EQ(read.column, c.column);
        EXPECT_TRUE(read.error.contains(c.shown)) << read.error.toStdString();
    }
}

// What copy writes, a spreadsheet and the paste read back as it was.
TEST(TsvBlock, AWrittenBlockReadsBackTheSame) {
    const NumberBlock block = {{0, -1, 180}, {32767, -32768, 5}};
    const QString text = RouteEdit::writeTsv(block);
    // The last row ends in CR LF too, and reading it back must add no empty row.
    EXPECT_EQ(text, QStringLiteral("0\t-1\t180\r\n32767\t-32768\t5\r\n"));
    const RouteEdit::TsvRead read = readTsv(text);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.rows, block);
    EXPECT_EQ(read.columns, 3);
}

} // namespace
