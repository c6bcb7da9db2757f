#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "support/SoundFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kRate = 1000;
constexpr int kBlock = 10;

/// A pulled output that counts how often the mixer asks it to wake.
class CountingOutput final : public sound::AudioOutput {
public:
    explicit CountingOutput(int& wakes) : m_wakes(wakes) {}
    bool start(sound::Mixer&) override { return true; }
    int sampleRate() const override { return kRate; }
    int64_t latencyFrames() const override { return 0; }
    void waitForProgress(sound::Mixer& mixer) override { pull(mixer); }
    void wake() override { ++m_wakes; }
    void pull(sound::Mixer& mixer) {
        std::vector<float> block(kBlock * sound::kMixChannels);
        mixer.render(block.data(), kBlock);
    }

private:
    int& m_wakes;
};

/// A tone of frames frames at level.
std::unique_ptr<sound::Source> tone(int frames) {
    return sound::makeBufferSource(std::vector<float>(static_cast<size_t>(frames), 0.5f), 1, kRate,
                                   kRate);
}

} // namespace

TEST(MixerSleep, QuietCountsOnlyWhileNothingPlaysOrHoldsTheOutputAwake) {
    sound::Mixer mixer;
    int wakes = 0;
    mixer.setOutput(std::make_unique<CountingOutput>(wakes));
    auto* out = static_cast<CountingOutput*>(mixer.output());
    out->pull(mixer);
    EXPECT_EQ(mixer.quietFrames(), kBlock); // nothing has ever played

    mixer.start(QStringLiteral("a"), tone(3 * kBlock));
    EXPECT_EQ(wakes, 1); // woken before the voice is due
    EXPECT_EQ(mixer.quietFrames(), 0);
    for (int i = 0; i < 3; ++i) {
        out->pull(mixer);
        EXPECT_EQ(mixer.quietFrames(), 0) << i;
    }
    out->pull(mixer); // the voice finds its end here
    EXPECT_EQ(mixer.quietFrames(), 0);
    out->pull(mixer);
    out->pull(mixer);
    EXPECT_EQ(mixer.quietFrames(), 2 * kBlock); // ended voices left in the mixer are quiet

    mixer.keepAwake(true);
    mixer.keepAwake(true);
    EXPECT_EQ(wakes, 3);
    out->pull(mixer);
    mixer.keepAwake(false);
    out->pull(mixer);
    EXPECT_EQ(mixer.quietFrames(), 0); // one hold is left
    mixer.keepAwake(false);
    out->pull(mixer);
    EXPECT_EQ(mixer.quietFrames(), kBlock);
    EXPECT_EQ(wakes, 3); // letting go wakes nothing
}

TEST(MixerSleep, TheDeviceRestsWhenQuietAndASoundAfterwardsPlaysWhole) {
    sound::MediaControl::instance().closeAll();
    sound::Mixer& mixer = sound::Mixer::instance();
    mixer.setOutput(nullptr);
    if (mixer.sampleRate() <= 0) {
        GTEST_SKIP() << "no audio output, not even the null device";
    }
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    constexpr int kToneMs = 100;
    ASSERT_TRUE(soundtest::writeWav(wav, 0.25f, kToneMs));
    const QString open = QStringLiteral("open \"%1\" type waveaudio alias rest").arg(wav);
    ASSERT_EQ(sound::mciSendString(open), sound::mci::kOk);

    // Blocks stop coming some time after the device has nothing to play.
    bool rested = false;
    for (int i = 0; i < 100 && !rested; ++i) {
        const int64_t frames = mixer.framesRendered();
        mixer.waitForBlock(200);
        rested = mixer.framesRendered() == frames;
    }
    ASSERT_TRUE(rested);

    const int64_t before = mixer.framesRendered();
    ASSERT_EQ(sound::mciSendString(QStringLiteral("play rest from 0 wait")), sound::mci::kOk);
    EXPECT_GE(mixer.framesRendered() - before,
              static_cast<int64_t>(mixer.sampleRate()) * kToneMs / 1000);
    sound::mciSendString(QStringLiteral("close rest"));
}
