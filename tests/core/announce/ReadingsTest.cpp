/*
 * Checks that a table of readings turns displayed texts into spoken ones that speech programs
 * pronounce right. The table is tested alone first, then on the demo lists: checkDemoLines applies
 * the folder's readings, has a reader turn the result into katakana, and looks for known words.
 * Open JTalk and MeCab are the two readers, behind one signature, and their tests skip when they
 * are missing. The last test needs neither and follows the same texts through a BackgroundEngine
 * to a fake synthesiser.
 */
#include "core/announce/Readings.h"
#include "audio/FakeSynth.h"
#include "audio/speech/SpeechEngine.h"
#include "audio/speech/SpeechEspeak.h"
#include "audio/speech/SpeechOpenJTalk.h"
#include "core/announce/AnnouncementList.h"
#include "support/SoundFiles.h"
#include "ui/announce/Announcements.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

/// The pronunciations Open JTalk gives texts (`open_jtalk -ot`), accent
/// marks dropped, one run a text, several side by side; empty when the
/// program, its dictionary or the voice is missing.
QStringList openJTalkReadings(const QStringList& texts) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("open_jtalk"));
    const QString voice = speech::findMeiVoice();
    const QString dictionary = QString::fromLatin1(speech::OpenJTalkEngine::kDictionaryDir);
    // The dictionary is not looked for here; a run that fails is caught by its exit code further
    // down. Either way the result is empty rather than partial, which the callers rely on.
    if (program.isEmpty() || voice.isEmpty()) {
        return {};
    }
    constexpr qsizetype kSideBySide = 8;
    QTemporaryDir dir;
    QStringList readings;
    for (qsizetype first = 0; first < texts.size(); first += kSideBySide) {
        // The processes are declared after dir, so on an early return they are destroyed, and
        // thereby killed, before the folder they write to is removed.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (qsizetype i = first; i < std::min(texts.size(), first + kSideBySide); ++i) {
            const QString n = QString::number(i);
            QFile input(dir.filePath(n + ".txt"));
            if (!input.open(QIODevice::WriteOnly)) {
                return {};
            }
            input.write(texts[i].toUtf8() + '\n');
            input.close();
            auto p = std::make_unique<QProcess>();
            p->start(program, {"-x", dictionary, "-m", voice, "-ot", dir.filePath(n + ".trace"),
                               "-ow", dir.filePath(n + ".wav"), input.fileName()});
            runs.push_back(std::move(p));
        }
        // Waiting in starting order keeps readings in the order of texts, whichever run ends
        // first; the numbered file names tie each trace to its text.
        for (qsizetype i = first; i < first + static_cast<qsizetype>(runs.size()); ++i) {
            QProcess& p = *runs[static_cast<size_t>(i - first)];
            if (!p.waitForFinished(speechtest::kBoundMs) || p.exitCode() != 0) {
                return {};
            }
            QFile trace(dir.filePath(QString::number(i) + ".trace"));
            if (!trace.open(QIODevice::ReadOnly)) {
                return {};
            }
            // "[Text analysis result]" lists one word a line; the tenth field
            // is its pronunciation.
            constexpr int kPronunciation = 9;
            QString reading;
            bool inWords = false;
            for (const QString& line : QString::fromUtf8(trace.readAll()).split('\n')) {
                if (line.startsWith(QLatin1String("[Text analysis result]"))) {
                    inWords = true;
                    continue;
                }
                if (inWords && line.isEmpty()) {
                    break;
                }
                const QStringList fields = line.split(',');
                if (inWords && fields.size() > kPronunciation) {
                    reading += fields[kPronunciation];
                }
            }
            readings << reading.remove(QChar(u'’'));
        }
    }
    return readings;
}

/// MeCab's readings of texts.
QStringList mecabReadings(const QStringList& texts) {
    QStringList readings;
    for (const QString& t : texts) {
        readings << speech::kanaReading(t);
    }
    return readings;
}

/// Every announcement of the demo lists.
QStringList demoLines() {
    QStringList lines;
    // Route 0 comes first, and checkDemoLines relies on that order when it takes the second line
    // as its example of a misreading.
    for (const char* route : {"0", "12"}) {
        const QString path =
            Announcements::FindTapeFile(QStringLiteral(FARE417_SAMPLES "/"), QLatin1String(route));
        for (const Announcements::TapeEntry& e : Announcements::ReadTapeFile(path).entries) {
            lines << e.SpeakText;
        }
    }
    return lines;
}

/// Words of the demo lists and the reading each must end up with.
struct Expected {
    const char* surface;
    const char* reading; // katakana, long vowels as "ー"
};
// Long vowels are written as spoken, so 一丁目 is イッチョーメ, not イッチョウメ. A word is checked only in lines
// that contain it.
const Expected kExpected[] = {
    {"お降り", "オオリ"},       {"行き", "ユキ"},           {"一丁目", "イッチョーメ"},
    {"案内所", "アンナイジョ"}, {"上川橋", "カミカワバシ"}, {"滝見台", "タキミダイ"},
    {"新田", "シンデン"},       {"峠下", "トーゲシタ"},     {"本町", "ホンチョー"},
};

/// Checks the readings of every demo line by reader.
void checkDemoLines(const std::function<QStringList(const QStringList&)>& reader) {
    const QStringList lines = demoLines();
    // Guards against lists that were not found, and makes lines[1] below valid. That line is then
    // read without the readings and must show the fault, or the later checks would prove nothing;
    // value(0) gives an empty string when the reader returned nothing.
    ASSERT_GE(lines.size(), 30);
    // The fault is there without the readings.
    ASSERT_TRUE(reader({lines[1]}).value(0).contains(u("フリ")));
    const speech::Readings readings =
        Announcements::ReadingsOf(QStringLiteral(FARE417_SAMPLES "/"));
    QStringList spoken;
    for (const QString& line : lines) {
        spoken << readings.apply(line);
    }
    const QStringList read = reader(spoken);
    ASSERT_EQ(read.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString() + " → " + read[i].toStdString());
        EXPECT_FALSE(read[i].contains(u("フリ")));
        for (const Expected& e : kExpected) {
            // The word is looked up in the displayed line, since the spoken text may have had it
            // replaced by kana.
            if (lines[i].contains(u(e.surface))) {
                EXPECT_TRUE(read[i].contains(u(e.reading))) << e.surface;
            }
        }
    }
}

} // namespace

TEST(Readings, LongestSurfaceWinsAndTheDisplayedTextIsAnInput) {
    speech::Readings r;
    r.add(u("新田"), u("にった"));
    r.add(u("新田南"), u("しんでんみなみ"));
    // An empty surface would match anywhere and an empty reading would delete the word; both are
    // ignored, as the size of 2 below shows.
    r.add(u(""), u("x"));
    r.add(u("y"), u(""));
    struct Case {
        const char* text;
        const char* spoken;
    };
    // In 新田新田南 the longer 新田南 does not fit at the start, so 新田 becomes にった; from the third
    // character it does fit and wins over 新田, giving しんでんみなみ.
    const Case cases[] = {
        {"新田です", "にったです"},
        {"新田南です", "しんでんみなみです"},
        {"新田新田南", "にったしんでんみなみ"},
        {"駅前", "駅前"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.apply(u(c.text)), u(c.spoken));
    }
    EXPECT_EQ(r.size(), 2u);
    r.add(u("新田"), u("しんでん")); // replaces
    EXPECT_EQ(r.apply(u("新田")), u("しんでん"));
    EXPECT_EQ(r.size(), 2u);
}

TEST(Readings, OperatorFileLinesAndWhatIsSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("readings.csv");
    ASSERT_TRUE(soundtest::writeBytes(path, "\xEF\xBB\xBF"
                                            "# 表記,読み\r\n"
                                            "\r\n"
                                            "  滝見台 ,たきみだい \r\n"
                                            "読みのない行\r\n"
                                            ",よみ\r\n"
                                            "峠下,\r\n"
                                            "橋,ばし,余り\r\n"));
    speech::Readings r;
    // Two rows count: 滝見台, trimmed of its blanks, and 橋. The comment, the blank line and the rows
    // without a comma, surface or reading are skipped. Only the first comma splits, so the reading
    // of 橋 is "ばし,余り".
    EXPECT_EQ(r.addFile(path), 2);
    EXPECT_EQ(r.apply(u("滝見台橋")), u("たきみだいばし,余り"));
    EXPECT_EQ(r.addFile(dir.filePath("none.csv")), 0);
    // The standard table fixes what both readers get wrong in bus words.
    EXPECT_EQ(speech::Readings::standard().apply(u("お降りの方は")), u("おおりの方は"));
}

TEST(DemoLists, OpenJTalkReadsEveryLineRightWithTheReadings) {
    if (openJTalkReadings({u("次")}).isEmpty()) {
        GTEST_SKIP() << "open_jtalk, its dictionary or the voice mei is not installed";
    }
    checkDemoLines(openJTalkReadings);
}

TEST(DemoLists, MecabReadsEveryLineRightWithTheReadings) {
    if (!speech::kanaReadingAvailable()) {
        GTEST_SKIP() << "MeCab with the IPA dictionary is missing";
    }
    checkDemoLines(mecabReadings);
}

// The whole road: the demo list and the folder's readings reach the engine,
// which synthesises the texts that the readers above read right.
TEST(DemoLists, TheRouteIsSynthesisedWithoutOfuri) {
    soundtest::ScopedPullOutput out;
    auto synth = std::make_shared<speechtest::FakeSynth>(2);
    speech::BackgroundEngine engine(synth);
    const speech::Readings readings =
        Announcements::ReadingsOf(QStringLiteral(FARE417_SAMPLES "/"));
    engine.setReadings(readings);
    const QStringList lines = demoLines();
    // The displayed lines go in, not the spoken ones: the engine has to apply the readings itself,
    // so they are set first.
    engine.prepare(lines);
    ASSERT_TRUE(speechtest::waitIdle(engine));
    // A set, because two lines may be the same or turn into the same spoken text, which is then
    // synthesised once.
    std::set<QString> expected;
    for (const QString& line : lines) {
        expected.insert(readings.apply(line));
    }
    const std::vector<QString> texts = synth->texts();
    const std::set<QString> synthesised(texts.begin(), texts.end());
    EXPECT_EQ(synthesised, expected);
    EXPECT_EQ(texts.size(), synthesised.size()); // each once
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(u("お降り"))) << text.toStdString();
    }
    // Readiness is asked with the displayed line, so callers need not know the spoken form.
    for (const QString& line : lines) {
        EXPECT_TRUE(engine.isReady(line));
    }
}
