#include "audio/FakeSynth.h"
#include "audio/speech/SpeechEspeak.h"
#include "audio/speech/SpeechOpenJTalk.h"
#include "audio/speech/SystemSpeech.h"
#include "support/SoundFiles.h"
#include "ui/speech/SpeechDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

namespace {

constexpr int kSynthesisTimeoutMs = speechtest::kBoundMs;
const QString kShortText = QStringLiteral("次は、駅前です。");

/// Pulls the whole voice through the mixer and returns its left channel.
std::vector<float> pullSpeech(soundtest::ScopedPullOutput& out, speech::SpeechEngine& engine) {
    std::vector<float> all;
    int32_t status = speech::status::kSpeaking;
    for (int i = 0; i < 200 && status == speech::status::kSpeaking; ++i) {
        const std::vector<float> part = out.pullLeft(100);
        all.insert(all.end(), part.begin(), part.end());
        engine.GetStatus(status);
    }
    return all;
}

/// Records the ends of the engine's syntheses; wait() runs the event loop
/// until the next one (or the bound).
struct Finished {
    std::vector<bool> results;
    QEventLoop loop;
    explicit Finished(speech::BackgroundEngine& engine) {
        QObject::connect(&engine, &speech::BackgroundEngine::synthesisFinished, &loop,
                         [this](bool ok) {
                             results.push_back(ok);
                             loop.quit();
                         });
    }
    bool wait() {
        const size_t before = results.size();
        QTimer::singleShot(kSynthesisTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return results.size() > before;
    }
};

} // namespace

TEST(SpeechEngine, OpenJTalkSynthesizesIntoTheSpeechChannel) {
    auto engine = speech::OpenJTalkEngine::create();
    if (!engine) {
        GTEST_SKIP() << "open_jtalk, its dictionary or the voice mei is not installed";
    }
    soundtest::ScopedPullOutput out;
    Finished done(*engine);
    ASSERT_TRUE(engine->Speak(kShortText));
    int32_t status = 0;
    engine->GetStatus(status);
    EXPECT_EQ(status, speech::status::kSynthesizing); // the interface did not wait
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.results.back());
    const std::vector<float> voice = pullSpeech(out, *engine);
    EXPECT_GT(soundtest::peak(voice), 0.05f);
    EXPECT_GT(voice.size(), static_cast<size_t>(soundtest::framesOfMs(300)));
    engine->GetStatus(status);
    EXPECT_EQ(status, speech::status::kIdle);
}

TEST(SpeechEngine, OpenJTalkSpeaksAPreparedTextFromMemory) {
    auto engine = speech::OpenJTalkEngine::create();
    if (!engine) {
        GTEST_SKIP() << "open_jtalk, its dictionary or the voice mei is not installed";
    }
    soundtest::ScopedPullOutput out;
    engine->prepare({kShortText});
    ASSERT_TRUE(speechtest::waitIdle(*engine));
    ASSERT_TRUE(engine->isReady(kShortText));
    ASSERT_TRUE(engine->Speak(kShortText));
    int32_t status = 0;
    engine->GetStatus(status);
    EXPECT_EQ(status, speech::status::kSpeaking); // no program run between press and voice
    EXPECT_GT(soundtest::peak(out.pullLeft(1000)), 0.05f);
    // Every style of the voice package is offered, the default first.
    const std::vector<speech::VoiceChoice> voices = engine->voices();
    ASSERT_FALSE(voices.empty());
    EXPECT_EQ(voices.front().id, QStringLiteral("mei_normal"));
    EXPECT_EQ(voices.front().name, QStringLiteral("mei（標準）"));
}

TEST(SpeechEngine, StopCancelsAPendingSynthesisAndCutsTheVoice) {
    auto engine = speech::OpenJTalkEngine::create();
    if (!engine) {
        GTEST_SKIP() << "open_jtalk, its dictionary or the voice mei is not installed";
    }
    soundtest::ScopedPullOutput out;
    Finished done(*engine);
    engine->Speak(kShortText);
    ASSERT_TRUE(engine->isSynthesizing());
    engine->Stop();
    EXPECT_FALSE(engine->isSynthesizing());
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.results.empty());
    EXPECT_EQ(soundtest::peak(out.pullLeft(200)), 0.0f);

    engine->Speak(kShortText);
    ASSERT_TRUE(done.wait());
    EXPECT_GT(soundtest::peak(out.pullLeft(500)), 0.05f);
    engine->Stop();
    out.pullLeft(20); // what the output had in hand
    EXPECT_EQ(soundtest::peak(out.pullLeft(200)), 0.0f);
}

// Open JTalk takes the text on its standard input and gives the wave on its
// standard output: no temporary folder is needed, so a full or unwritable
// one costs no speech, and a run killed in the middle leaves nothing there.
TEST(SpeechEngine, OpenJTalkSpeaksWithoutATemporaryFolder) {
    const speech::OpenJTalkParts parts = speech::findOpenJTalkParts();
    if (parts.program.isEmpty() || !parts.dictionaryFound || parts.voice.isEmpty()) {
        GTEST_SKIP() << "open_jtalk, its dictionary or the voice mei is not installed";
    }
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/tmp");
    speech::OpenJTalkSynthesizer synth(parts.program, parts.dictionary, parts.voice);
    const std::atomic<bool> cancelled{false};
    speech::Utterance out;
    const bool ok = synth.synthesize(kShortText, speech::VoiceSettings{}, cancelled, out);
    qputenv("TMPDIR", saved);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.rate, 48000);
    EXPECT_GT(out.samples.size(), static_cast<size_t>(out.rate / 2)); // half a second and more
}

// What the program behind the synthesiser does wrong ends the synthesis,
// never the run: a program that writes without end is stopped at a bound,
// one that ends without reading a long text raises no SIGPIPE here.
TEST(SpeechEngine, ASynthesisProgramThatMisbehavesFailsTheSynthesisAlone) {
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("endless"));
    ASSERT_TRUE(soundtest::writeBytes(endless, "#!/bin/sh\nexec cat /dev/zero\n"));
    ASSERT_TRUE(QFile::setPermissions(endless, QFile::ReadOwner | QFile::ExeOwner));
    const struct {
        const char* what;
        QString program;
        QString text;
    } cases[] = {
        {"writes without end", endless, kShortText},
        {"reads nothing of a long text", QStringLiteral("/bin/true"),
         QString(1 << 20, QLatin1Char('a'))},
        {"is no program", QStringLiteral("/nonexistent/open_jtalk"), kShortText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        speech::OpenJTalkSynthesizer synth(c.program, QStringLiteral("/nonexistent"),
                                           QStringLiteral("/nonexistent.htsvoice"));
        const std::atomic<bool> cancelled{false};
        speech::Utterance out;
        EXPECT_FALSE(synth.synthesize(c.text, speech::VoiceSettings{}, cancelled, out));
        EXPECT_TRUE(out.samples.empty());
    }
}

TEST(SpeechEngine, EspeakSpeaksTheKanaReading) {
    auto engine = speech::EspeakEngine::create();
    if (!engine) {
        GTEST_SKIP() << "eSpeak NG with its voice ja, or MeCab with the IPA dictionary, is missing";
    }
    // MeCab's pronunciation field, katakana, long vowels as "ー".
    EXPECT_EQ(speech::kanaReading(QStringLiteral("次は駅前です")),
              QStringLiteral("ツギワエキマエデス"));
    EXPECT_EQ(speech::kanaReading(QStringLiteral("ABC")), QStringLiteral("ABC"));
    soundtest::ScopedPullOutput out;
    Finished done(*engine);
    ASSERT_TRUE(engine->Speak(kShortText));
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.results.back());
    const std::vector<float> voice = pullSpeech(out, *engine);
    EXPECT_GT(soundtest::peak(voice), 0.05f);
    EXPECT_GT(voice.size(), static_cast<size_t>(soundtest::framesOfMs(300)));
}

TEST(SpeechEngine, VolumeSettingScalesTheVoice) {
    auto engine = speech::EspeakEngine::create();
    if (!engine) {
        GTEST_SKIP() << "eSpeak NG or MeCab is missing";
    }
    soundtest::ScopedPullOutput out;
    Finished done(*engine);
    float peaks[2] = {};
    const int volumes[2] = {100, 25};
    for (int i = 0; i < 2; ++i) {
        speech::VoiceSettings s;
        s.volume = volumes[i];
        engine->setSettings(s);
        engine->Speak(kShortText);
        if (engine->isSynthesizing()) {
            ASSERT_TRUE(done.wait());
        }
        peaks[i] = soundtest::peak(pullSpeech(out, *engine));
    }
    EXPECT_NEAR(peaks[1], peaks[0] * 0.25f, peaks[0] * 0.02f);
}

namespace {

/// From here on the process is killed (SIGSYS) the moment it asks for a
/// socket, the way to any sound server. False when the kernel refused.
bool killAtSocket() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

/// In a fresh process: eSpeak NG set up and one text synthesised under a
/// file-size limit far below the 64 MiB a sound server's client library asks
/// for, with SIGXFSZ at its default, and with no socket allowed. Exits 0 with
/// speech in memory.
[[noreturn]] void speakUnderAFileSizeLimit() {
    constexpr rlim_t kLimit = rlim_t{1} << 20;
    const struct rlimit limit { kLimit, kLimit };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || std::signal(SIGXFSZ, SIG_DFL) == SIG_ERR ||
        !killAtSocket()) {
        std::_Exit(2);
    }
    speech::EspeakSynthesizer synthesizer;
    speech::Utterance out;
    const std::atomic<bool> cancelled{false};
    const bool spoken = synthesizer.synthesize(kShortText, {}, cancelled, out);
    std::_Exit(
        spoken && out.rate > 0 && out.samples.size() > static_cast<size_t>(out.rate / 4) ? 0 : 3);
}

} // namespace

// eSpeak keeps one state for a process, so the check runs in a process of its
// own, started afresh (the death test's "threadsafe" style runs the test
// program again), where nothing has set eSpeak up before.
TEST(SpeechEngine, EspeakOpensNoSoundServerAndSpeaksUnderAFileSizeLimit) {
#if !defined(FARE417_HAVE_ESPEAK)
    GTEST_SKIP() << "built without eSpeak NG";
#endif
    if (!speech::kanaReadingAvailable()) {
        GTEST_SKIP() << "MeCab with the IPA dictionary is missing";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(speakUnderAFileSizeLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(SpeechDialog, EditsTheSettingsOnOkOnly) {
    QWidget owner;
    struct Case {
        bool ok;
        speech::VoiceSettings expected;
    };
    const speech::VoiceSettings start{120, 3, 80, {}};
    const Case cases[] = {{true, {150, -4, 60, {}}}, {false, start}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok);
        speech::VoiceSettings s = start;
        QString title;
        QWidget* parent = nullptr;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<speech::SpeechDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            dialog->findChild<QSlider*>(QStringLiteral("sldSpeed"))->setValue(150);
            dialog->findChild<QSlider*>(QStringLiteral("sldPitch"))->setValue(-4);
            dialog->findChild<QSlider*>(QStringLiteral("sldVolume"))->setValue(60);
            EXPECT_EQ(dialog->values[1]->text(), QStringLiteral("-4 半音"));
            c.ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(speech::SpeechDialog::edit(&owner, QStringLiteral("音声の調節"), s), c.ok);
        EXPECT_EQ(s, c.expected);
        EXPECT_EQ(title, QStringLiteral("音声の調節"));
        EXPECT_EQ(parent, &owner);
    }
}

namespace {

/// A playing engine that never speaks: what is left to test is the part it
/// shares with the real engines.
class SilentEngine final : public speech::PlayingEngine {
public:
    bool Speak(const QString&) override { return false; }
};

} // namespace

// The engine shows the dialog it was handed, with the caller's owner and
// title, and takes its answer only on OK (clamped as every setting is); with
// no dialog the call fails.
TEST(SpeechAdjust, ShowsTheHandedDialogAndKeepsItsAnswer) {
    QWidget owner;
    struct Case {
        const char* name;
        bool hasDialog;
        bool ok;
        bool result;
        speech::VoiceSettings expected;
    };
    const speech::VoiceSettings start{120, 3, 80, {}};
    const Case cases[] = {
        {"ok", true, true, true, {200, -12, 0, {}}},
        {"cancel", true, false, true, start},
        {"no dialog", false, false, false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SilentEngine engine;
        engine.setSettings(start);
        int shown = 0;
        QWidget* shownOwner = nullptr;
        QString shownTitle;
        if (c.hasDialog) {
            engine.setVoiceDialog([&](QWidget* o, const QString& title, speech::VoiceSettings& s,
                                      std::vector<speech::VoiceChoice> voices,
                                      std::function<void(const speech::VoiceSettings&)> tryOut) {
                ++shown;
                shownOwner = o;
                shownTitle = title;
                EXPECT_EQ(s, start);
                EXPECT_TRUE(voices.empty()); // an engine without voices of its own
                EXPECT_FALSE(tryOut);
                s = {999, -99, -5, {}};
                return c.ok;
            });
        }
        EXPECT_EQ(engine.AdjustDialog(&owner, QStringLiteral("音声の調節")), c.result);
        EXPECT_EQ(engine.settings(), c.expected);
        EXPECT_EQ(shown, c.hasDialog ? 1 : 0);
        if (c.hasDialog) {
            EXPECT_EQ(shownOwner, &owner);
            EXPECT_EQ(shownTitle, QStringLiteral("音声の調節"));
        }
    }
}

// The machine's engine gets the dialog that the announcements hand over.
TEST(SpeechAdjust, SystemEngineUsesTheHandedDialog) {
    int shown = 0;
    bool offersTryOut = false;
    auto engine = speech::createSystemEngine(
        [&](QWidget*, const QString&, speech::VoiceSettings&, std::vector<speech::VoiceChoice>,
            std::function<void(const speech::VoiceSettings&)> tryOut) {
            ++shown;
            offersTryOut = static_cast<bool>(tryOut);
            return false;
        });
    if (!engine) {
        GTEST_SKIP() << "no speech engine on this machine";
    }
    EXPECT_TRUE(engine->AdjustDialog(nullptr, QStringLiteral("音声の調節")));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(offersTryOut);
}

TEST(SpeechDialog, StandardButtonAndRangesKeepValuesUsable) {
    speech::SpeechDialog dialog(nullptr, QStringLiteral("音声の調節"), {500, -99, 100, {}});
    EXPECT_EQ(dialog.settings(), (speech::VoiceSettings{200, -12, 100, {}}));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdStandard"))->click();
    EXPECT_EQ(dialog.settings(), speech::VoiceSettings{});
}

TEST(SpeechVoice, LooksBesideTheProgramFirst) {
    const QStringList candidates = speech::meiVoiceCandidates();
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(candidates.front(),
              QCoreApplication::applicationDirPath() + "/.deps/voice/mei/mei_normal.htsvoice");
    EXPECT_TRUE(
        candidates.contains(QStringLiteral("/usr/share/hts-voice/mei/mei_normal.htsvoice")));
}
