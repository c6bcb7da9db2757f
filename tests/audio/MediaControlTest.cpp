/*
 * Sends command strings to the interpreter and sounds to the mixer, then judges both by the
 * samples that come out. The first three tests draw the output by hand through a ScopedPullOutput,
 * so they can compare single frames. The last gives the mixer no output of its own and measures a
 * synchronous play by the count of frames rendered. MediaControl and Mixer are reached through
 * instance(), so open aliases and the chosen output are shared state that a test has to set up or
 * clear itself.
 */
#include "audio/output/MediaControl.h"
#include "audio/output/Decoders.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "support/SoundFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace soundtest;
using sound::mciSendString;
using sound::MediaControl;
namespace mci = sound::mci;

// Commands outside what the interpreter knows are refused with an error
// number and change nothing.
TEST(MediaControl, RefusesMalformedCommands) {
    QTemporaryDir dir;
    ScopedPullOutput out;
    const QString tone = dir.filePath("tone.wav");
    ASSERT_TRUE(writeWav(tone, 0.25f, 100));
    // T1 stays open through the whole table: the duplicate alias, range and keyword rows need a
    // device that exists.
    ASSERT_EQ(mciSendString("open \"" + tone + "\" type waveaudio alias T1 wait"), mci::kOk);
    struct Case {
        QString command;
        int result;
    };
    // The rows run in order and lean on each other: "play T2" and "close T2" find no device only
    // because each earlier open of T2 was refused. The two bad-syntax opens differ in the quote,
    // one never closed and one with a letter right behind it. Alias t1 collides with T1 since case
    // is ignored, and 500 lies past the end of a 100 ms tone.
    const Case cases[] = {
        {"", mci::kErrUnrecognizedCommand},
        {"jump T1", mci::kErrUnrecognizedCommand},
        {"play", mci::kErrMissingParameter},
        {"open \"" + tone + " type waveaudio alias T2", mci::kErrBadSyntax},
        {"open \"" + tone + "\"x type waveaudio alias T2", mci::kErrBadSyntax},
        {"open \"" + tone + "\" type cdaudio alias T2", mci::kErrUnknownDeviceType},
        {"open \"" + tone + "\" alias T2", mci::kErrUnknownDeviceType},
        {"open \"" + tone + "\" type waveaudio alias t1 wait", mci::kErrDuplicateAlias},
        {"open \"" + tone + "\" type waveaudio alias T2 shareable", mci::kErrUnrecognizedKeyword},
        {"open \"" + dir.filePath("none.wav") + "\" type waveaudio alias T2",
         mci::kErrFileNotFound},
        {"open \"" + dir.path() + "\" type waveaudio alias T2", mci::kErrFileNotFound},
        {"play T2 from 0", mci::kErrNoSuchDevice},
        {"play T1 from 500", mci::kErrOutOfRange},
        {"play T1 from x", mci::kErrBadSyntax},
        {"play T1 to 0", mci::kErrUnrecognizedKeyword},
        {"stop T1 \"wait\"", mci::kErrUnrecognizedKeyword},
        {"close T2", mci::kErrNoSuchDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        EXPECT_EQ(mciSendString(c.command), c.result);
    }
    EXPECT_TRUE(MediaControl::instance().isOpen("T1"));
    EXPECT_FALSE(MediaControl::instance().isOpen("T2"));
    EXPECT_TRUE(allNear(out.pullLeft(20), 0.0f)); // opened, never played
}

// Stop holds the place, a plain play goes on from it, and play from 0
// starts again; words and aliases ignore case.
TEST(MediaControl, StopHoldsThePlaceAndFromZeroRestarts) {
    QTemporaryDir dir;
    ScopedPullOutput out;
    const QString ramp = dir.filePath("ramp.wav");
    {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(QFile::encodeName(ramp).constData(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // A rising ramp gives each frame a value of its own, so a sample heard tells its place in
        // the file. Counting from i + 1 keeps the first frame above zero and so distinct from
        // silence.
        std::vector<float> samples(static_cast<size_t>(framesOfMs(500)));
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<float>(i + 1) / static_cast<float>(samples.size());
        }
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
    }
    ASSERT_EQ(mciSendString("OPEN \"" + ramp + "\" TYPE WaveAudio ALIAS Ramp WAIT"), mci::kOk);
    ASSERT_EQ(mciSendString("play ramp from 0"), mci::kOk);
    const std::vector<float> first = out.pullLeft(100);
    ASSERT_EQ(mciSendString("stop RAMP"), mci::kOk);
    // Output pulled while stopped must be silent and must not use up any of the ramp.
    EXPECT_TRUE(allNear(out.pullLeft(50), 0.0f));
    ASSERT_EQ(mciSendString("play Ramp"), mci::kOk);
    const std::vector<float> resumed = out.pullLeft(10);
    // Frame k of the ramp, counted from 1, is k/N. After n frames the last value is n/N, and
    // dividing it by n gives one step, 1/N, so the resumed play must open with (n + 1)/N.
    EXPECT_NEAR(resumed.front(), first.back() + first.back() / first.size(), 1e-4f);
    ASSERT_EQ(mciSendString("play Ramp from 0 wait"), mci::kOk);
    const std::vector<float> all = out.leftFrom(0);
    // The capture holds two samples a frame, hence the half. The last play waited for its end, so
    // its start is found by counting back from the end of the capture: the 500 ms of the ramp and
    // 441 frames more.
    const size_t restart = out.output->captured().size() / 2 - framesOfMs(500) - 441;
    EXPECT_NEAR(all[restart], first[0], 1e-6f);
    EXPECT_NEAR(all[restart + 1], first[1], 1e-6f);
    EXPECT_EQ(mciSendString("close ramp wait"), mci::kOk);
}

// The mixer adds voices, keeps them to [-1, 1], converts rate and channels,
// and ends a voice at its last frame.
TEST(Mixer, MixesClampsConvertsAndEnds) {
    ScopedPullOutput out;
    sound::Mixer& mixer = sound::Mixer::instance();
    const int rate = mixer.sampleRate();
    ASSERT_EQ(rate, kRate);
    const int longFrames = framesOfMs(100);
    const int shortFrames = framesOfMs(50);
    const uint64_t a = mixer.start(
        "a", sound::makeBufferSource(std::vector<float>(longFrames * 2, 0.75f), 2, rate, rate));
    // Half the rate and mono: twice as many output frames, on both sides.
    const uint64_t b = mixer.start(
        "b", sound::makeBufferSource(std::vector<float>(shortFrames / 2, 0.5f), 1, rate / 2, rate));
    // Pulls past the end of both voices, so that the tail shows silence and both have ended.
    out.output->pull(framesOfMs(200));
    const std::vector<float> left = out.leftFrom(0);
    const auto& c = out.output->captured();
    // 0.75 + 0.5 is 1.25, which must come out as 1. Ten frames at each edge are left out because
    // the converted voice need not start and end sharply.
    EXPECT_TRUE(allNear({left.begin() + 10, left.begin() + shortFrames - 10}, 1.0f));
    // The right sample of frame 100: without the mono voice on this side it would be 0.75.
    EXPECT_NEAR(c[2 * 100 + 1], 1.0f, 1e-4f);
    EXPECT_TRUE(allNear({left.begin() + shortFrames + 10, left.begin() + longFrames}, 0.75f));
    EXPECT_TRUE(allNear({left.begin() + longFrames, left.end()}, 0.0f));
    EXPECT_FALSE(mixer.isSounding(a));
    EXPECT_FALSE(mixer.isSounding(b));
    // An ended voice stays in the mixer under its name until it is taken; the second take finds
    // nothing.
    EXPECT_NE(mixer.take("a"), nullptr);
    EXPECT_EQ(mixer.take("a"), nullptr);
}

// On SDL's null device a synchronous play takes as long as the sound on the
// output's own clock: at least the sound, and not much more.
TEST(Mixer, SynchronousPlayOnTheNullDeviceLastsTheSound) {
    if (qgetenv("SDL_AUDIODRIVER") != "dummy") {
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    }
    QTemporaryDir dir;
    const QString tone = dir.filePath("tone.wav");
    ASSERT_TRUE(writeWav(tone, 0.25f, 300));
    // Closes whatever is still open in the shared MediaControl before the output under it is
    // exchanged.
    sound::MediaControl::instance().closeAll();
    sound::Mixer& mixer = sound::Mixer::instance();
    mixer.setOutput(nullptr);
    const int rate = mixer.sampleRate();
    ASSERT_GT(rate, 0);
    int64_t firstSound = -1;
    int64_t lastSound = -1;
    // Notes the first and last frame that is not zero on the first channel, numbered on the
    // output's running count so that they compare with framesRendered().
    mixer.setBlockObserver([&](const float* block, int frames, int64_t firstFrame) {
        for (int i = 0; i < frames; ++i) {
            if (block[i * sound::kMixChannels] != 0.0f) {
                if (firstSound < 0) {
                    firstSound = firstFrame + i;
                }
                lastSound = firstFrame + i;
            }
        }
    });
    // -1 turns waiting on and 0 leaves pause off. The play has to be synchronous, as the frame
    // count is read as soon as it returns.
    const int16_t wait = -1;
    const int16_t pause = 0;
    SoundChannels::play(tone, QStringLiteral("S2"), wait, pause);
    const int64_t returned = mixer.framesRendered();
    // The observer writes to locals by reference, so it is removed before they are read and before
    // any assertion can leave the test.
    mixer.setBlockObserver({});
    SoundChannels::closeAll();
    ASSERT_GE(firstSound, 0);
    // The rate converter may smear the edges by a few frames.
    EXPECT_NEAR(static_cast<double>(lastSound - firstSound + 1), framesOfMs(300, rate), 64.0);
    // A count against an index: if the last sounding frame is number 99, at least 100 frames must
    // have been rendered by the return.
    EXPECT_GT(returned, lastSound);
    // A generous bound: a period in flight plus a loaded machine's wake-up.
    EXPECT_LT(returned - lastSound, framesOfMs(250, rate));
}
