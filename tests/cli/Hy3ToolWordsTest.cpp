// hy3tool speaks the language of the user's messages: Japanese on a Japanese
// locale, English otherwise; and every word of the Japanese catalogue is
// there, with the values and options of its English source.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Output {
    int code = -1;
    QString out;
    QString err;
};

/// Runs the hy3tool program with the locale variables of vars alone.
Output runWith(const QStringList& args, const QList<std::pair<QString, QString>>& vars) {
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/hy3tool"));
    program.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.remove(QLatin1String(name));
    }
    for (const auto& [name, value] : vars) {
        env.insert(name, value);
    }
    program.setProcessEnvironment(env);
    program.start();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// A fare file cut after its first byte: findings with places, severities,
// a repeat count and the summary line, which hy3tool words itself.
TEST(Hy3ToolWords, CheckSpeaksJapaneseOnAJapaneseLocaleAndEnglishOtherwise) {
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.hy3"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QString ja = QStringLiteral("ja_JP.UTF-8");
    const QString c = QStringLiteral("C");
    const struct {
        const char* what;
        QList<std::pair<QString, QString>> vars;
        bool japanese;
    } cases[] = {
        {"LANG Japanese", {{QStringLiteral("LANG"), ja}}, true},
        {"LC_ALL Japanese over LANG C",
         {{QStringLiteral("LANG"), c}, {QStringLiteral("LC_ALL"), ja}},
         true},
        {"LC_MESSAGES Japanese",
         {{QStringLiteral("LANG"), c}, {QStringLiteral("LC_MESSAGES"), ja}},
         true},
        {"LANG C", {{QStringLiteral("LANG"), c}}, false},
        {"LANG English", {{QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}}, false},
        {"LC_ALL C over LANG Japanese",
         {{QStringLiteral("LANG"), ja}, {QStringLiteral("LC_ALL"), c}},
         false},
        {"nothing set", {}, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        const Output run = runWith({QStringLiteral("check"), cut}, t.vars);
        EXPECT_EQ(run.code, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
        if (t.japanese) {
            // The core's findings too: no English word is left after the file's name.
            static const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{3,}"));
            for (const QString& line : lines) {
                EXPECT_FALSE(line.mid(cut.size()).contains(englishWord)) << line.toStdString();
            }
            EXPECT_TRUE(lines[0].startsWith(cut + QStringLiteral(": オフセット 1: エラー: ")))
                << lines[0].toStdString();
            EXPECT_TRUE(lines[2].startsWith(cut + QStringLiteral(": 1 行目、2 列目（")))
                << lines[2].toStdString();
            EXPECT_TRUE(lines[3].endsWith(QStringLiteral("（119 回、2, 3, 4, … 行目）")))
                << lines[3].toStdString();
            EXPECT_EQ(lines[4],
                      cut + QStringLiteral(
                                ": 停留所 120 件、1 バイト。エラー 4 件、警告 0 件、注記 0 件"));
        } else {
            EXPECT_TRUE(lines[0].startsWith(cut + QStringLiteral(": offset 1: error: ")))
                << lines[0].toStdString();
            EXPECT_TRUE(lines[2].startsWith(cut + QStringLiteral(": row 1, column 2 (")))
                << lines[2].toStdString();
            EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" (119 times; rows 2, 3, 4, …)")))
                << lines[3].toStdString();
            EXPECT_EQ(
                lines[4],
                cut + QStringLiteral(": 120 stops, 1 bytes; 4 error(s), 0 warning(s), 0 note(s)"));
        }
    }
}

// The usage and an argument error are told in the same language as the
// findings, on standard error, with exit 2.
TEST(Hy3ToolWords, UsageAndArgumentErrorsSpeakTheUsersLanguage) {
    const QList<std::pair<QString, QString>> japanese = {
        {QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8")}};
    const Output usage = runWith({}, japanese);
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(usage.err.startsWith(QStringLiteral("使い方: hy3tool tocsv ")))
        << usage.err.toStdString();
    EXPECT_TRUE(usage.err.contains(QStringLiteral("hy3tool --version でバージョンを表示します。")));
    const Output help = runWith({QStringLiteral("--help")}, japanese);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, usage.err);

    const Output missing =
        runWith({QStringLiteral("check"), QStringLiteral("/nonexistent.hy3")}, japanese);
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, QStringLiteral("/nonexistent.hy3: ファイルがありません\n"));
    const Output english = runWith({QStringLiteral("check"), QStringLiteral("/nonexistent.hy3")},
                                   {{QStringLiteral("LANG"), QStringLiteral("C")}});
    EXPECT_EQ(english.err, QStringLiteral("/nonexistent.hy3: no such file\n"));
}

/// One message of a .ts file.
struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = true;
};

std::vector<Message> messagesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    std::vector<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            messages.push_back({context, {}, {}, true});
        } else if (name == QLatin1String("source") && !messages.empty()) {
            messages.back().source = xml.readElementText();
        } else if (name == QLatin1String("translation") && !messages.empty()) {
            messages.back().finished =
                xml.attributes().value(QLatin1String("type")) != QLatin1String("unfinished");
            messages.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

/// The tokens of text that a translation must keep as they are: its
/// placeholders, options and file names, each as many times as it is there.
QStringList keptTokens(const QString& text) {
    static const QRegularExpression kept(
        QStringLiteral("%[0-9]+|--[a-z][a-z-]*|\\b[A-Za-z_]+\\.(?:txt|csv|hy3|4SP|zip)\\b"));
    QStringList tokens;
    for (const QRegularExpressionMatch& m : kept.globalMatch(text)) {
        tokens << m.captured();
    }
    tokens.sort();
    return tokens;
}

// Each message is translated, keeps every placeholder, option and file name
// of its source, and sits in a context the program asks for (a context named
// after the helper struct means lupdate lost the real one: such words are
// never found at run time).
TEST(MessageCatalogue, EveryTranslationIsFinishedAndKeepsWhatItMustKeep) {
    const QDir folder(QStringLiteral(FARE417_TRANSLATIONS));
    const QStringList files = folder.entryList({QStringLiteral("*.ts")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        for (const Message& m : messagesOf(folder.filePath(name))) {
            SCOPED_TRACE(m.source.toStdString());
            EXPECT_TRUE(m.finished);
            EXPECT_FALSE(m.translation.isEmpty());
            EXPECT_NE(m.context, QStringLiteral("Words"));
            EXPECT_EQ(keptTokens(m.translation).join(QLatin1Char(' ')).toStdString(),
                      keptTokens(m.source).join(QLatin1Char(' ')).toStdString());
            EXPECT_EQ(m.translation.endsWith(QLatin1Char('\n')),
                      m.source.endsWith(QLatin1Char('\n')));
        }
    }
}

// The catalogue keeps up with the sources: lupdate over each module's folder
// finds no message that its .ts file lacks (a new message left untranslated
// would speak English in a Japanese run).
TEST(MessageCatalogue, EveryMessageOfTheSourcesIsInItsFile) {
    const QDir folder(QStringLiteral(FARE417_TRANSLATIONS));
    QTemporaryDir work;
    for (const QString& name : folder.entryList({QStringLiteral("*.ts")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const QString copy = work.filePath(name);
        ASSERT_TRUE(QFile::copy(folder.filePath(name), copy));
        const QString module =
            QFileInfo(name).completeBaseName().replace(QLatin1Char('-'), QLatin1Char('/'));
        QProcess lupdate;
        lupdate.start(QStringLiteral(FARE417_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                       QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
                       QStringLiteral(FARE417_SOURCES),
                       QStringLiteral(FARE417_SOURCES "/") + module, QStringLiteral("-ts"), copy});
        ASSERT_TRUE(lupdate.waitForFinished(60000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
        QStringList missing;
        for (const Message& m : messagesOf(copy)) {
            if (!m.finished) {
                missing << m.context + QStringLiteral(": ") + m.source;
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << "run the target update-translations and translate:\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
