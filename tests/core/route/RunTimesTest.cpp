/*
 * Checks the reading and writing of run time files, CSV tables with an arrival and a departure for
 * each stop. Times are held as seconds since the start of the day, with kNoTime for an empty
 * field, and they go on past 24 hours for runs after midnight. The tests go from single times
 * through parse on bytes in memory to write and read on real files. A refused file gives findings
 * and no stops at all.
 */
#include "core/route/RunTimes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using RunTimes::kNoTime;
using RunTimes::Stop;
using RunTimes::Table;

TEST(RunTimes, TimesAreReadAndWrittenAsHoursMinutesSecondsPastMidnightToo) {
    // Hours may have one digit or two and end at 47, while minutes and seconds need two digits
    // each and end at 59. So 47:59:59 is the last time and 48:00:00 is none. Zero is a real time,
    // midnight, and must stay distinct from kNoTime.
    const struct {
        const char* text;
        int seconds;
    } cases[] = {
        {"00:00:00", 0},
        {"8:03:30", 8 * 3600 + 3 * 60 + 30},
        {"08:03:30", 8 * 3600 + 3 * 60 + 30},
        {"24:10:05", 24 * 3600 + 10 * 60 + 5},
        {"47:59:59", 47 * 3600 + 59 * 60 + 59},
        {"48:00:00", kNoTime},
        {"08:60:00", kNoTime},
        {"08:00:60", kNoTime},
        {"08:00", kNoTime},
        {"8:3:30", kNoTime},
        {"08:03:3a", kNoTime},
        {"-1:00:00", kNoTime},
        {"", kNoTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RunTimes::secondsOf(QString::fromLatin1(c.text)), c.seconds);
    }
    EXPECT_EQ(RunTimes::timeText(24 * 3600 + 10 * 60 + 5), QStringLiteral("24:10:05"));
    // Written hours are padded to two digits, though the reader also takes one.
    EXPECT_EQ(RunTimes::timeText(8 * 3600 + 5), QStringLiteral("08:00:05"));
    EXPECT_EQ(RunTimes::timeText(kNoTime), QString());
    EXPECT_EQ(RunTimes::fileName(QStringLiteral("31")), QStringLiteral("31run.csv"));
}

TEST(RunTimes, AFileIsReadWithEmptyTimesAByteOrderMarkAndLineEndsOfEitherKind) {
    // CRLF and LF are mixed within one file on purpose, and the empty line at the end must not
    // count as a stop.
    const QByteArray file = "\xEF\xBB\xBFstop,arrival,departure\r\n"
                            "1,,08:00:00\r\n"
                            "2,08:03:30,08:04:00\n"
                            "3,,\n"
                            "4,24:10:00,\n"
                            "\n";
    const RunTimes::Read read = RunTimes::parse(file, QStringLiteral("12run.csv"));
    ASSERT_TRUE(read.ok()) << read.findings.front().message.toStdString();
    EXPECT_TRUE(read.findings.empty());
    // The 210 seconds after eight o'clock are 08:03:30, and 240 are 08:04:00.
    EXPECT_EQ(read.stops, (Table{{1, kNoTime, 8 * 3600},
                                 {2, 8 * 3600 + 210, 8 * 3600 + 240},
                                 {3, kNoTime, kNoTime},
                                 {4, 24 * 3600 + 600, kNoTime}}));
}

TEST(RunTimes, AWrongFileIsRefusedAtItsLineAndFieldAndGivesNoStops) {
    const struct {
        const char* text;
        int line;
        const char* field;
        const char* saying;
    } cases[] = {
        {"", 0, "", "empty"},
        {"stop,arr,dep\n1,,08:00:00\n", 1, "", "header"},
        {"stop,arrival,departure\n1,,08:00:00\n3,08:05:00,08:05:00\n", 3, "stop", "stop 2"},
        {"stop,arrival,departure\n2,,08:00:00\n", 2, "stop", "from 1"},
        {"stop,arrival,departure\n1,,08:00:00\n1,08:05:00,\n", 3, "stop", "once"},
        {"stop,arrival,departure\n1,,8.00\n", 2, "departure", "no time"},
        {"stop,arrival,departure\n1,,08:00:00,x\n", 2, "", "4 fields"},
        {"stop,arrival,departure\n1,08:10:00,08:00:00\n", 2, "departure", "before the arrival"},
        {"stop,arrival,departure\n1,,08:10:00\n2,08:05:00,\n", 3, "arrival", "go back"},
        {"stop,arrival,departure\n1,,\n2,08:05:00,\n", 2, "", "first stop"},
        {"stop,arrival,departure\n1,,08:00:00\n2,,\n", 3, "", "last stop"},
        {"stop,arrival,departure\n", 0, "", "no stop"},
        {"stop,arrival,departure\n1,,08:00:00\n2,\xff,\n", 0, "", "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RunTimes::Read read = RunTimes::parse(QByteArray(c.text), QStringLiteral("9run.csv"));
        EXPECT_FALSE(read.ok());
        // Rows read before the fault are dropped too, so a caller cannot go on with part of a run.
        EXPECT_TRUE(read.stops.empty());
        const platform::Finding* error = platform::firstError(read.findings);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->field, QString::fromLatin1(c.field));
        EXPECT_EQ(error->file, QStringLiteral("9run.csv"));
        EXPECT_TRUE(error->message.contains(QString::fromLatin1(c.saying)))
            << error->message.toStdString();
    }
}

TEST(RunTimes, MoreStopsThanAFareFileHoldsAreRefused) {
    QByteArray file = "stop,arrival,departure\n";
    for (int i = 1; i <= 302; ++i) {
        file += QByteArray::number(i) + ",08:00:00,08:00:00\n";
    }
    const RunTimes::Read read = RunTimes::parse(file);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(platform::firstError(read.findings)->line, 303);
}

// What the writer gives, the reader takes back as it was; the file is read
// only up to its bound.
TEST(RunTimes, TheWriterWritesWhatTheReaderReadsAndAFileTooLargeIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("31run.csv"));
    // Covers the cases where writing could lose something: a lone departure, a stop without times,
    // and times after midnight, 25 * 3600 + 1 being 25:00:01.
    const Table table{
        {1, kNoTime, 8 * 3600}, {2, kNoTime, kNoTime}, {3, 25 * 3600 + 1, 25 * 3600 + 31}};
    ASSERT_TRUE(RunTimes::write(path, table).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("stop,arrival,departure\n"
                                      "1,,08:00:00\n"
                                      "2,,\n"
                                      "3,25:00:01,25:00:31\n"));
    f.close();
    const RunTimes::Read back = RunTimes::read(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.stops, table);

    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Append));
    // Line ends alone are added to a file that was just read without fault, so the size is the
    // only thing left to refuse it for.
    big.write(QByteArray(RunTimes::kMaxFileBytes, '\n'));
    big.close();
    const RunTimes::Read refused = RunTimes::read(path);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.stops.empty());
    EXPECT_TRUE(refused.findings.front().message.contains(QStringLiteral("larger")));

    const RunTimes::Read missing = RunTimes::read(dir.filePath(QStringLiteral("7run.csv")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.findings.front().message.contains(QStringLiteral("missing")));
    // Opening a folder as a file has to end in a refusal as well, not in an empty table.
    EXPECT_FALSE(RunTimes::read(dir.path()).ok()); // a folder
}

} // namespace
