/*
 * Checks that what a GTFS import and its write report comes out in Japanese while the message
 * catalogue is installed, and in English once it is gone. The fixture copies the sample feed into
 * a temporary folder and installs the catalogue on the application object, which outlives a test,
 * so it must be taken off again after each one. One test runs a table of spoiled feeds through the
 * import and looks for the exact message, the next makes a write fail, and the last removes the
 * catalogue first.
 */
#include "core/gtfs/GtfsImport.h"

#include "core/gtfs/GtfsFixtures.h"
#include "core/platform/MessageTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <optional>

namespace {

/// A copy of the sample feed to spoil, read with the Japanese catalogue
/// installed for the test's length only: the other tests see English.
class GtfsWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        feed = dir.filePath(QStringLiteral("feed"));
        ASSERT_TRUE(copySampleFeed(feed));
        ASSERT_TRUE(platform::installMessageTranslations(
            *QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan)));
    }
    // Runs after a fatal failure in SetUp or in the test body too, so a failing test does not
    // leave its language to the next.
    void TearDown() override { removeCatalogue(); }

    static void removeCatalogue() {
        // Found by object name among the application's children, so the name must match the one
        // given at installation. With no such child this does nothing, which lets a test call it
        // before TearDown does.
        if (auto* t = qApp->findChild<QTranslator*>(QStringLiteral("messagesJapanese"))) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    QString path(const QString& name) const { return QDir(feed).filePath(name); }
    void replace(const QString& name, const QString& from, const QString& to) {
        QString text = QString::fromUtf8(fileBytes(path(name)));
        // Fails when the sample feed no longer holds the passage, since the case would then run on
        // an unspoiled feed. The assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
        ASSERT_TRUE(putBytes(path(name), text.toUtf8()));
    }
    static QString listed(const platform::Findings& findings) {
        QString text;
        for (const platform::Finding& f : findings) {
            text += QStringLiteral("%1:%2: %3\n").arg(f.file).arg(f.line).arg(f.message);
        }
        return text;
    }

    QTemporaryDir dir;
    QString feed;
};

// The default direction -1 stands for none given; directionText words it as "no direction_id".
Gtfs::Options route(const char* id, int direction = -1, const char* pattern = "") {
    Gtfs::Options o;
    o.route = QString::fromLatin1(id);
    o.direction = direction;
    o.pattern = QString::fromLatin1(pattern);
    return o;
}

// The findings of the feed's reader, of the import's own checks and the
// pieces they are made of (a column's name, a size, a direction, a change
// of a name) all come out in Japanese, with the feed's values in place and
// the file and line as in English.
TEST_F(GtfsWords, FindingsOfTheFeedSpeakJapaneseWithTheirValues) {
    Gtfs::Limits small;
    small.maxFileBytes = 100;
    // Measured rather than written out, so the expected message follows the sample feed. The row
    // that uses it spoils nothing, so the size still holds for the loop's fresh copy.
    const qint64 routesBytes = QFileInfo(path(QStringLiteral("routes.txt"))).size();
    const struct {
        const char* what;
        // nullptr leaves the feed as copied; the loop decides by this field and by to, and does
        // not test from.
        const char* file;
        const char* from;
        const char* to; ///< nullptr: the file is removed; from nullptr: left as it is
        Gtfs::Options options;
        Gtfs::Limits limits;
        platform::Severity severity;
        // The file the finding names, which need not be the one spoiled.
        const char* inFile;
        int line;
        QString message;
    } cases[] = {
        {"a missing file",
         "stops.txt",
         "",
         nullptr,
         route("MK31"),
         {},
         platform::Severity::Error,
         "stops.txt",
         0,
         QStringLiteral("フィードにありません")},
        {"a stop stops.txt lacks",
         "stop_times.txt",
         "MK31-1_01,06:10:00,06:10:00,KITAGUCHI",
         "MK31-1_01,06:10:00,06:10:00,NOWHERE",
         route("MK31"),
         {},
         platform::Severity::Error,
         "stop_times.txt",
         218,
         QStringLiteral("停留所 \"NOWHERE\" が stops.txt にありません")},
        {"text after a closing quote",
         "stops.txt",
         "HON1,,本町一丁目",
         "HON1,,\"本町\"一丁目",
         route("MK31"),
         {},
         platform::Severity::Error,
         "stops.txt",
         16,
         QStringLiteral("項目 3 の閉じる引用符の後に文字があります")},
        {"a direction other than 0 and 1",
         "trips.txt",
         "MK31,DAILY,MK31-1_01,ダム湖公園,0",
         "MK31,DAILY,MK31-1_01,ダム湖公園,2",
         route("MK31"),
         {},
         platform::Severity::Error,
         "trips.txt",
         23,
         QStringLiteral("direction_id \"2\" が 0 でも 1 でもありません")},
        {"a route the feed lacks",
         nullptr,
         nullptr,
         nullptr,
         route("MK9"),
         {},
         platform::Severity::Error,
         "routes.txt",
         0,
         QStringLiteral("系統 MK9 はありません。フィードの系統は hy3tool gtfs で一覧できます")},
        {"a pattern in the other direction",
         nullptr,
         nullptr,
         nullptr,
         route("MK5", 0, "MK5-3"),
         {},
         platform::Severity::Error,
         "trips.txt",
         0,
         QStringLiteral("系統 MK5 の経路 MK5-3 は方向 0 ではありません（方向 1）")},
        {"an optional file without its column",
         "fare_rules.txt",
         "fare_id,route_id",
         "fare,route_id",
         route("MK31"),
         {},
         platform::Severity::Warning,
         "fare_rules.txt",
         1,
         QStringLiteral("列 fare_id がありません: このファイルは読みません。運賃はすべて 0 です")},
        {"a file larger than the limit", nullptr, nullptr, nullptr, route("MK31"), small,
         platform::Severity::Error, "routes.txt", 0,
         QStringLiteral("%1 バイトで、1 つのファイルで読む上限の 100 バイト を超えています")
             .arg(routesBytes)},
        {"a name the code page lacks a character of",
         "stops.txt",
         "HON1,,本町一丁目",
         "HON1,,\U00020BB7野",
         route("MK31"),
         {},
         platform::Severity::Warning,
         "stops.txt",
         0,
         QStringLiteral(
             "停留所 HON1 \"\U00020BB7野\": \U00020BB7 (U+20BB7) を 吉 として書き込みます")},
        {"the pattern taken",
         nullptr,
         nullptr,
         nullptr,
         route("MK31"),
         {},
         platform::Severity::Note,
         "",
         0,
         QStringLiteral("系統 MK31、方向 0、経路 MK31-1（この方向でただ 1 つの経路）: 停留所 "
                        "36、便 4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a whole feed: the first one removes stops.txt, which later cases
        // need back.
        ASSERT_TRUE(copySampleFeed(feed));
        if (c.file != nullptr && c.to == nullptr) {
            ASSERT_TRUE(QFile::remove(path(QString::fromLatin1(c.file))));
        } else if (c.file != nullptr) {
            replace(QString::fromLatin1(c.file), QString::fromUtf8(c.from),
                    QString::fromUtf8(c.to));
        }
        const Gtfs::Imported im = Gtfs::import(feed, c.options, c.limits);
        std::optional<platform::Finding> found;
        // Other findings may stand beside the expected one; if the message occurs twice, the last
        // is checked.
        for (const platform::Finding& f : im.findings) {
            if (f.message == c.message) {
                found = f;
            }
        }
        // Must stop here, as found is dereferenced below; the list shows what the import said
        // instead.
        ASSERT_TRUE(found) << listed(im.findings).toStdString();
        EXPECT_EQ(found->severity, c.severity);
        EXPECT_EQ(found->file, QString::fromLatin1(c.inFile));
        EXPECT_EQ(found->line, c.line);
    }
}

// What the writing says goes through the same words: a folder that cannot
// be made, under a plain file, is named in Japanese.
TEST_F(GtfsWords, TheWritingSaysInJapaneseWhatFailed) {
    const Gtfs::Imported im = Gtfs::import(feed, route("MK31"));
    ASSERT_TRUE(im.ok) << listed(im.findings).toStdString();
    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(putBytes(file, "x"));
    // A path below a plain file cannot be made into a folder whatever the user's rights, so this
    // fails for root as well.
    const QString folder = file + QStringLiteral("/out");
    QStringList written;
    QString error;
    EXPECT_FALSE(Gtfs::write(im, folder, &written, &error));
    EXPECT_EQ(error, folder + QStringLiteral(": フォルダを作れません"));
    EXPECT_TRUE(written.isEmpty());
}

// Without the catalogue the same fault is told in the words of the sources
// again: nothing of the Japanese stays behind for the tests that follow.
TEST_F(GtfsWords, RemovingTheCatalogueGivesEnglishBack) {
    removeCatalogue();
    const Gtfs::Imported im = Gtfs::import(feed, route("MK9"));
    // back() on an empty list is undefined, hence the fatal check; the route's finding is expected
    // last.
    ASSERT_FALSE(im.findings.empty());
    EXPECT_EQ(im.findings.back().message,
              QStringLiteral("no route MK9; hy3tool gtfs lists the routes of the feed"));
    EXPECT_EQ(Gtfs::directionText(-1), QStringLiteral("no direction_id"));
}

} // namespace
