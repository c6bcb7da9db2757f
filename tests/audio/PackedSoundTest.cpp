#include "audio/output/Decoders.h"

#include <gtest/gtest.h>
#include <random>

namespace {

/// Something like synthesised speech: a noise floor of a few steps, bursts
/// of a loud tone and the two extremes of 16 bits.
std::vector<int16_t> speechLike(int rate) {
    std::mt19937 random(417);
    std::uniform_int_distribution<int> floor(-3, 3);
    std::vector<int16_t> x(static_cast<size_t>(rate)); // one second
    for (size_t i = 0; i < x.size(); ++i) {
        const bool burst = (i / 4000) % 2 == 1;
        x[i] = static_cast<int16_t>(burst ? (i % 50 < 25 ? 12000 : -9000) + floor(random)
                                          : floor(random));
    }
    x[10] = INT16_MIN;
    x[11] = INT16_MAX;
    return x;
}

/// Everything source plays, read in blocks of 480 frames as the mixer does.
std::vector<float> playAll(sound::Source& source) {
    constexpr int kBlock = 480;
    std::vector<float> all;
    std::vector<float> block(static_cast<size_t>(kBlock) * sound::kMixChannels);
    while (true) {
        const int got = source.read(block.data(), kBlock);
        all.insert(all.end(), block.begin(), block.begin() + got * sound::kMixChannels);
        if (got < kBlock) {
            return all;
        }
    }
}

} // namespace

TEST(PackedSound, KeepsEverySampleInLessMemory) {
    const std::vector<int16_t> samples = speechLike(48000);
    const auto packed = sound::PackedSound::pack(samples, 48000);
    ASSERT_NE(packed, nullptr);
    EXPECT_TRUE(packed->compressed());
    EXPECT_EQ(packed->rate(), 48000);
    EXPECT_EQ(packed->frames(), samples.size());
    // Half of it is a floor of a few steps, which FLAC codes in few bits.
    EXPECT_LT(packed->bytes() * 3, samples.size() * sizeof(int16_t) * 2);
    EXPECT_EQ(packed->unpack(), samples);
}

TEST(PackedSound, NothingToPackIsRefused) {
    EXPECT_EQ(sound::PackedSound::pack({}, 48000), nullptr);
    EXPECT_EQ(sound::PackedSound::pack({1, 2, 3}, 0), nullptr);
}

// Played packed, speech is the same sound as played from its samples, at the
// mixer's rate and at another that is converted, and again after a rewind.
TEST(PackedSound, PlaysExactlyAsTheSamplesPlay) {
    constexpr float kGain = 0.8f / 32768.0f;
    constexpr int kOutRate = 48000;
    for (int rate : {48000, 22050}) {
        SCOPED_TRACE(rate);
        const std::vector<int16_t> samples = speechLike(rate);
        auto feed = std::make_shared<sound::SampleFeed>(rate);
        feed->append(samples.data(), samples.size());
        feed->finish();
        auto plain = sound::makeFeedSource(feed, kGain, kOutRate);
        auto packed =
            sound::makePackedSource(sound::PackedSound::pack(samples, rate), kGain, kOutRate);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(packed, nullptr);
        const std::vector<float> expected = playAll(*plain);
        ASSERT_GT(expected.size(), samples.size()); // stereo, and not cut short
        EXPECT_EQ(playAll(*packed), expected);
        ASSERT_TRUE(packed->rewind());
        EXPECT_EQ(playAll(*packed), expected);
    }
}
