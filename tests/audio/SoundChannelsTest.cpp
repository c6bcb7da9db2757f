#include "audio/output/SoundChannels.h"
#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "core/platform/Clock.h"
#include "support/Fixtures.h"
#include "support/MidiFiles.h"
#include "support/SoundFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace soundtest;
using sound::MciCommand;
using sound::MediaControl;
namespace mci = sound::mci;

namespace {

const int16_t kAsync = 0;
const int16_t kSync = -1;
const int16_t kNoPause = 0;
/// A SoundFont loads in a tenth of a second; far more means it hangs.
constexpr int kLoadBoundMs = 20000;

std::vector<MciCommand> takeLog() {
    std::vector<MciCommand> log = MediaControl::instance().log();
    MediaControl::instance().clearLog();
    return log;
}

QString dev(const char* channel) {
    return SoundChannels::deviceAlias(QString::fromLatin1(channel));
}

class SoundChannelsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScopedPullOutput out;
    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(SoundChannelsTest, DeviceAliasIsTheProgramNameAndChannel) {
    EXPECT_EQ(dev("S1"), QStringLiteral("tests417S1"));
}

// The kind comes from the last three characters, upper-cased and trimmed,
// and decides the device type of the open command.
TEST_F(SoundChannelsTest, KindByLastThreeCharactersDecidesTheCommands) {
    struct Case {
        const char* name;
        const char* content; // what the file holds: wav, mp3, mid or junk
        const char* type;    // nullptr: not playable
    };
    const Case cases[] = {
        {"a.wav", "wav", "waveaudio"}, {"A.Wav", "wav", "waveaudio"},
        {"b.MP3", "mp3", "mpegvideo"}, {"c.mid", "mid", "sequencer"},
        {"d.midi", "mid", nullptr},    {"e.ogg", "junk", nullptr},
        {"f.wav ", "wav", nullptr},    {"g. wav", "wav", "waveaudio"},
        {"wav", "wav", "waveaudio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        const QByteArray content(c.content);
        ASSERT_TRUE(content == "wav"   ? writeWav(path, 0.25f, 100)
                    : content == "mp3" ? writeMp3(path, 0.25f, 100)
                    : content == "mid" ? writeMidi(path, 100)
                                       : writeBytes(path, "OggS junk"));
        SoundChannels::play(path, QStringLiteral("S1"), kAsync, kNoPause);
        std::vector<MciCommand> expected{{"close " + dev("S1"), mci::kErrNoSuchDevice}};
        if (c.type != nullptr) {
            expected.push_back({"open \"" + path + "\" type " + QString::fromLatin1(c.type) +
                                    " alias " + dev("S1") + " wait",
                                mci::kOk});
            expected.push_back({"stop " + dev("S1"), mci::kOk});
            expected.push_back({"play " + dev("S1") + " from 0", mci::kOk});
        }
        EXPECT_EQ(takeLog(), expected);
        MediaControl::instance().closeAll();
    }
}

// Nothing at all is sent for a path that names no normal file, and what
// plays on the channel goes on.
TEST_F(SoundChannelsTest, NoNormalFileSendsNothingAndLeavesTheChannelPlaying) {
    const QString tone = file("tone.wav");
    ASSERT_TRUE(writeWav(tone, 0.25f, 1000));
    ASSERT_TRUE(writeWav(file(".hidden.wav"), 0.5f, 1000));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    SoundChannels::play(tone, QStringLiteral("S1"), kAsync, kNoPause);
    takeLog();
    const QString paths[] = {QString(), file("missing.wav"), file(".hidden.wav"),
                             file("folder.wav"), file("*.wav")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        SoundChannels::play(path, QStringLiteral("S1"), kAsync, kNoPause);
        EXPECT_TRUE(takeLog().empty());
        EXPECT_TRUE(allNear(out.pullLeft(20), 0.25f));
    }
}

// A file of another kind closes the channel, which silences it.
TEST_F(SoundChannelsTest, FileOfAnotherKindClosesTheChannel) {
    const QString tone = file("tone.wav");
    const QString other = file("a.ogg");
    ASSERT_TRUE(writeWav(tone, 0.25f, 1000));
    ASSERT_TRUE(writeBytes(other, "OggS"));
    SoundChannels::play(tone, QStringLiteral("S1"), kAsync, kNoPause);
    EXPECT_TRUE(allNear(out.pullLeft(20), 0.25f));
    takeLog();
    SoundChannels::play(other, QStringLiteral("S1"), kAsync, kNoPause);
    EXPECT_EQ(takeLog(), (std::vector<MciCommand>{{"close " + dev("S1"), mci::kOk}}));
    EXPECT_FALSE(MediaControl::instance().isOpen(dev("S1")));
    EXPECT_TRUE(allNear(out.pullLeft(20), 0.0f));
}

// A file that is not what its name says: the open fails, nothing is played
// and the channel ends closed and silent.
TEST_F(SoundChannelsTest, UnreadableFileLeavesTheChannelClosedAndSilent) {
    const QString tone = file("tone.wav");
    ASSERT_TRUE(writeWav(tone, 0.25f, 1000));
    const char* const names[] = {"bad.wav", "bad.mp3", "bad.mid", "empty.wav"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = file(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(path, QByteArray(name).startsWith("empty")
                                         ? QByteArray()
                                         : QByteArray("MThd\0\0\0\6 this is no sound", 26)));
        SoundChannels::play(tone, QStringLiteral("S2"), kAsync, kNoPause);
        takeLog();
        SoundChannels::play(path, QStringLiteral("S2"), kSync, kNoPause);
        const std::vector<MciCommand> log = takeLog();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], (MciCommand{"close " + dev("S2"), mci::kOk}));
        EXPECT_TRUE(log[1].text.startsWith("open "));
        EXPECT_NE(log[1].result, mci::kOk);
        EXPECT_FALSE(MediaControl::instance().isOpen(dev("S2")));
        EXPECT_TRUE(allNear(out.pullLeft(20), 0.0f));
    }
}

// A new sound on a channel cuts the old one off; sounds on different
// channels are heard together.
TEST_F(SoundChannelsTest, ChannelsCutOffThemselvesAndMixWithEachOther) {
    const QString quarter = file("quarter.wav");
    const QString half = file("half.wav");
    ASSERT_TRUE(writeWav(quarter, 0.25f, 1000));
    ASSERT_TRUE(writeWav(half, 0.5f, 1000));

    SoundChannels::play(quarter, QStringLiteral("S1"), kAsync, kNoPause);
    SoundChannels::play(half, QStringLiteral("S1"), kAsync, kNoPause);
    EXPECT_TRUE(allNear(out.pullLeft(50), 0.5f));
    SoundChannels::closeAll();

    SoundChannels::play(quarter, QStringLiteral("S2"), kAsync, kNoPause);
    SoundChannels::play(half, QStringLiteral("S3"), kAsync, kNoPause);
    EXPECT_TRUE(allNear(out.pullLeft(50), 0.75f));
    // Both channels of the output carry the sound.
    const auto& c = out.output->captured();
    EXPECT_NEAR(c[c.size() - 1], 0.75f, 1e-4f);
}

// A synchronous play returns once the output has played the sound, and not
// a block later than that; an asynchronous one returns before any of it.
TEST_F(SoundChannelsTest, SynchronousPlayReturnsWhenTheSoundHasBeenPlayed) {
    ScopedManualClock clock;
    const QString tone = file("tone.wav");
    ASSERT_TRUE(writeWav(tone, 0.25f, 300));
    const int64_t soundFrames = framesOfMs(300);
    sound::Mixer& mixer = sound::Mixer::instance();

    const int64_t before = mixer.framesRendered();
    const int16_t pause = 40;
    SoundChannels::play(tone, QStringLiteral("S2"), kSync, pause);
    const int64_t played = mixer.framesRendered() - before;
    EXPECT_GE(played, soundFrames);
    EXPECT_LE(played, soundFrames + sound::PullOutput::kDefaultBlockFrames);
    EXPECT_EQ(clock.clock.sleptMs(), pause);
    const std::vector<float> left = out.leftFrom(0);
    EXPECT_TRUE(allNear({left.begin(), left.begin() + soundFrames}, 0.25f));
    EXPECT_TRUE(allNear({left.begin() + soundFrames, left.end()}, 0.0f));
    const std::vector<MciCommand> expected{
        {"close " + dev("S2"), mci::kErrNoSuchDevice},
        {"open \"" + tone + "\" type waveaudio alias " + dev("S2") + " wait", mci::kOk},
        {"play " + dev("S2") + " from 0 wait", mci::kOk}};
    EXPECT_EQ(takeLog(), expected);

    const int64_t asyncBefore = mixer.framesRendered();
    SoundChannels::play(tone, QStringLiteral("S2"), kAsync, kNoPause);
    EXPECT_EQ(mixer.framesRendered(), asyncBefore);
    EXPECT_TRUE(allNear(out.pullLeft(100), 0.25f));
}

// While a synchronous sound plays, timers still run with the program marked
// as blocking; one that closes the channel ends the wait.
TEST_F(SoundChannelsTest, SynchronousWaitRunsTimersAndEndsWhenTheChannelCloses) {
    const QString tone = file("tone.wav");
    const QString other = file("cut.ogg");
    ASSERT_TRUE(writeWav(tone, 0.25f, 2000));
    ASSERT_TRUE(writeBytes(other, "OggS"));
    bool ran = false;
    bool blockingInside = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        blockingInside = platform::isBlocking();
        SoundChannels::play(other, QStringLiteral("S2"), kAsync, kNoPause);
    });
    sound::Mixer& mixer = sound::Mixer::instance();
    const int64_t before = mixer.framesRendered();
    SoundChannels::play(tone, QStringLiteral("S2"), kSync, kNoPause);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(blockingInside);
    EXPECT_FALSE(platform::isBlocking());
    EXPECT_LT(mixer.framesRendered() - before, framesOfMs(2000));
    const std::vector<MciCommand> log = takeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].text, "play " + dev("S2") + " from 0 wait");
    EXPECT_EQ(log[3].text, "close " + dev("S2")); // from the timer, inside the wait
}

// MP3 and MIDI sound through the same channels, and a synchronous play of
// either lasts as long as the sound.
TEST_F(SoundChannelsTest, Mp3AndMidiPlayForTheirLength) {
    struct Case {
        const char* name;
        int ms;
        int slackMs; // decoder padding; the last event ends a MIDI file
    };
    const Case cases[] = {{"tone.mp3", 300, 100}, {"tune.mid", 250, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(QByteArray(c.name).endsWith("mp3") ? writeMp3(path, 0.25f, c.ms)
                                                       : writeMidi(path, c.ms));
        out.output->clearCaptured();
        const int64_t before = sound::Mixer::instance().framesRendered();
        SoundChannels::play(path, QStringLiteral("S3"), kSync, kNoPause);
        const int64_t played = sound::Mixer::instance().framesRendered() - before;
        EXPECT_GE(played, framesOfMs(c.ms));
        EXPECT_LT(played, framesOfMs(c.ms + c.slackMs));
        EXPECT_EQ(takeLog().back(), (MciCommand{"play " + dev("S3") + " from 0 wait", mci::kOk}));
        const std::vector<float> left = out.leftFrom(0);
        EXPECT_GT(peak({left.begin(), left.begin() + framesOfMs(c.ms / 2)}), 0.01f);
        // The last MIDI note may ring on a little, then all falls silent.
        out.pullLeft(2100);
        EXPECT_TRUE(allNear(out.pullLeft(20), 0.0f));
    }
}

TEST_F(SoundChannelsTest, CloseAllClosesTheFourChannelsInOrder) {
    const QString tone = file("tone.wav");
    ASSERT_TRUE(writeWav(tone, 0.25f, 1000));
    SoundChannels::play(tone, QStringLiteral("S1"), kAsync, kNoPause);
    SoundChannels::play(tone, QStringLiteral("S3"), kAsync, kNoPause);
    EXPECT_TRUE(allNear(out.pullLeft(20), 0.5f));
    takeLog();
    SoundChannels::closeAll();
    const std::vector<MciCommand> expected{{"close " + dev("S1"), mci::kOk},
                                           {"close " + dev("S2"), mci::kErrNoSuchDevice},
                                           {"close " + dev("S3"), mci::kOk},
                                           {"close " + dev("S4"), mci::kErrNoSuchDevice}};
    EXPECT_EQ(takeLog(), expected);
    EXPECT_TRUE(allNear(out.pullLeft(20), 0.0f));
}

// Spaces and quotes in a path stay part of the one file name.
TEST_F(SoundChannelsTest, PathWithSpacesAndQuotesIsOneName) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("my sounds"));
    const QString path = file("my sounds/say \"next\" alias X.wav");
    ASSERT_TRUE(writeWav(path, 0.25f, 100));
    SoundChannels::play(path, QStringLiteral("S1"), kAsync, kNoPause);
    const std::vector<MciCommand> log = takeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].text, "open \"" + dir.path() +
                               "/my sounds/say \"\"next\"\" alias X.wav\" type waveaudio alias " +
                               dev("S1") + " wait");
    EXPECT_EQ(log[1].result, mci::kOk);
    EXPECT_TRUE(allNear(out.pullLeft(20), 0.25f));
}

// A MIDI file wrapped in RIFF (RMID) and named .mid plays like the bare one;
// a wrapper without its data chunk is a file that cannot be opened.
TEST_F(SoundChannelsTest, RiffWrappedMidiPlaysLikeAStandardOne) {
    const QByteArray smf = midiNotes({{0, 200, 60, 100}});
    struct Case {
        const char* name;
        QByteArray bytes;
        bool plays;
    };
    const Case cases[] = {
        {"bare.mid", smf, true},
        {"riff.mid", rmid(smf), true},
        {"info.MID", rmid(smf, {{"LIST", QByteArray("INFOINAM\x05\0\0\0tune\0", 17)}}), true},
        {"odd.mid", rmid(smf, {{"disp", QByteArray("\x01\0\0\0x", 5)}}), true},
        {"empty.mid", rmid({}), false},
        {"cut.mid", rmid(smf).left(40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        takeLog();
        SoundChannels::play(path, QStringLiteral("S2"), kAsync, kNoPause);
        const std::vector<MciCommand> log = takeLog();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1].result, c.plays ? mci::kOk : mci::kErrInvalidFile);
        EXPECT_EQ(peak(out.pullLeft(150)) > 0.01f, c.plays);
        SoundChannels::closeAll();
        out.pullLeft(2100); // what rings on
    }
}

// FluidSynth's default gain plays General MIDI some 20 dB under a WAV; a
// forte chord now peaks within a few dB of full scale without clipping.
TEST_F(SoundChannelsTest, MidiPlaysAtTheLevelOfARecording) {
    const QString path = file("chord.mid");
    ASSERT_TRUE(writeBytes(
        path,
        midiNotes({{0, 600, 48, 100}, {0, 600, 60, 100}, {0, 600, 64, 100}, {0, 600, 67, 100}})));
    SoundChannels::play(path, QStringLiteral("S2"), kAsync, kNoPause);
    const float level = peak(out.pullLeft(800));
    const float dBFS = 20.0f * std::log10(std::max(level, 1e-6f));
    EXPECT_GT(dBFS, -12.0f); // at the default gain: about -27
    EXPECT_LT(level, 0.99f);
}

TEST_F(SoundChannelsTest, SoundFontLoadsOnceInTheBackgroundAndTheFirstPlayUsesIt) {
    if (sound::soundFontPath().isEmpty()) {
        GTEST_SKIP() << "no General MIDI SoundFont";
    }
    const int rate = out.output->sampleRate();
    const QString path = file("tune.mid");
    ASSERT_TRUE(writeMidi(path, 100));
    struct Case {
        const char* what;
        bool waitForTheLoad; // or play while it loads
    };
    for (const Case& c : {Case{"after the load", true}, Case{"during the load", false}}) {
        SCOPED_TRACE(c.what);
        SoundChannels::closeAll();
        sound::dropIdleMidiSynths();
        ASSERT_FALSE(sound::midiReady(rate));
        const int loads = sound::midiSoundFontLoads();
        sound::preloadMidi(rate);
        sound::preloadMidi(rate); // once only
        if (c.waitForTheLoad) {
            ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kLoadBoundMs));
            EXPECT_TRUE(sound::midiReady(rate));
        }
        SoundChannels::play(path, QStringLiteral("S2"), kAsync, kNoPause);
        EXPECT_GT(peak(out.pullLeft(80)), 0.01f);
        EXPECT_EQ(sound::midiSoundFontLoads(), loads + 1);
    }
}
