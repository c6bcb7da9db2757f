/*
 * Runs core code with Japanese messages installed and compares the finished sentences word for
 * word. A case holds a function that returns messages, and the loop joins them into one text, so a
 * missing, extra or reordered message fails as well. The fixture installs the translator before
 * the test body and takes it out afterwards, because it hangs on the application object that the
 * whole test process shares.
 */
#include "FareFixtures.h"

#include "core/announce/AnnouncementList.h"
#include "core/platform/FileSet.h"
#include "core/platform/MessageTranslations.h"
#include "core/plugin/TicketPlugin.h"
#include "core/route/FareCheck.h"
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStringList messagesOf(const platform::Findings& findings) {
    QStringList out;
    for (const platform::Finding& f : findings) {
        out << f.message;
    }
    return out;
}

/// The messages of the fare files, announcement lists, plug-ins and the file
/// writer under the Japanese catalogue, the one 417 always runs with.
class CoreWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::installMessageTranslations(
            *QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan)));
    }
    // Without this, tests that run later in the same process and expect English messages would get
    // Japanese ones. The translator is found by its object name among the children of the
    // application, so a renamed object makes the assertion fail.
    void TearDown() override {
        auto* translator = qApp->findChild<QTranslator*>(QStringLiteral("messagesJapanese"));
        ASSERT_NE(translator, nullptr);
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
};

struct Case {
    const char* what;
    // Called in the loop, once the whole table is built, with the translator already installed by
    // the fixture.
    std::function<QStringList()> messages;
    QStringList expected;
};

TEST_F(CoreWords, FindingsAndErrorsComeOutInJapaneseWithTheirValues) {
    // Reads a CSV that must fail and returns its error as a list of one, the shape the cases
    // compare.
    const auto csvError = [](const QByteArray& csv) {
        std::vector<RouteData::FareRow> rows;
        QString error;
        EXPECT_FALSE(FareCsv::fromCsv(csv, &rows, &error));
        return QStringList{error};
    };
    const Case cases[] = {
        {"a fare file that ends before its counted records",
         [] {
             // The count says 5 but one record follows, so the message has to fill in both ends of
             // the gap: records 2 to 5.
             return messagesOf(FareFile::parse(Hy3Bytes().i16(5).record("A", 1).bytes).findings);
         },
         {QStringLiteral("ファイルがレコード2の前で終わっています。レコード2から5までは空として"
                         "読まれます")}},
        {"the check of a fare file, with the loader's warning it adds to",
         [] {
             // Two problems from two stages: the parser reports the 3 bytes left over, and the
             // check adds that row 2 repeats ticket 1. The parser's finding is expected first.
             const QByteArray bytes =
                 Hy3Bytes().i16(2).record("A", 1).record("B", 1).raw("xyz").bytes;
             return messagesOf(FareCheck::check(FareFile::parse(bytes)));
         },
         {QStringLiteral("最後のレコードの後の3バイトは無視されます。tocsvはこれを書き出しません"),
          QStringLiteral("整理券番号1は1行目と同じです。停留所ごとに別の整理券を発行します")}},
        {"the name of a fare file's column",
         [] {
             // Columns 1 and 2 are the stop name and the ticket number, so data column n is column
             // n + 2 and column 5 is c3, which is the same in either language.
             return QStringList{FareCheck::columnName(1), FareCheck::columnName(5)};
         },
         {QStringLiteral("停留所名"), QStringLiteral("c3")}},
        {"a CSV value that is no number, after its place",
         [&] { return csvError("stop name,ticket number,c1\nA,1,10\nB,2,abc\n"); },
         {QStringLiteral("3行目、3列目: \"abc\"は整数ではありません")}},
        {"a CSV header: its words translated, the names it wants left as they are",
         [&] { return csvError("stop name,ticket,c1\nA,1,10\nB,2,0\n"); },
         {QStringLiteral("1行目: ヘッダーは\"stop name,ticket number,c1,c2,c3,...\"でなければ"
                         "なりません（データ列は必要な数だけ、c150まで）。2番目の項目が"
                         "\"ticket number\"ではなく\"ticket\"です")}},
        {"an announcement list with a flag that is no number",
         [] {
             return messagesOf(Announcements::ReadTapeText("\"a\",1,0\r\n\"b\",x,0\r\n").findings);
         },
         {QStringLiteral("送りフラグ\"x\"が-32768から32767までの整数ではありません")}},
        {"a plug-in with a drawing item of an unknown alignment",
         [] {
             platform::Findings findings;
             TicketPlugin::parse("[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=100\n"
                                 "Height=40\n[Draw]\nText=1,2,12,middle,gothic,0,abc\n",
                                 &findings);
             return messagesOf(findings);
         },
         {QStringLiteral("\"middle\"はleft、center、rightのどれでもありません")}},
        {"a write that failed",
         [] {
             // The path and the system's error text vary with the platform, so the expected text
             // builds them with the same Qt calls instead of spelling them out.
             const platform::WriteResult result{QStringLiteral("/tmp/12.hy3"),
                                                platform::WriteStep::Write, ENOSPC};
             return QStringList{result.describe()};
         },
         {QDir::toNativeSeparators(QStringLiteral("/tmp/12.hy3")) +
          QStringLiteral(": 書き込みに失敗しました: ") + qt_error_string(ENOSPC)}},
    };
    for (const Case& c : cases) {
        // As text, so that a failure shows the words.
        EXPECT_EQ(c.messages().join(QLatin1Char('\n')).toStdString(),
                  c.expected.join(QLatin1Char('\n')).toStdString())
            << c.what;
    }
}

} // namespace
