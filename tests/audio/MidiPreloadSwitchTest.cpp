#include "audio/output/Decoders.h"

#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

/// A rate no other sound of the test asks for.
constexpr int kRate = 31999;
constexpr int kLoadBoundMs = 20000;

// A capture plays no sound: with preloads off the start loads no SoundFont,
// and turned on again the next preload loads it as before.
TEST(MidiPreloadSwitch, OffLoadsNothingAndOnAgainLoadsOnce) {
    if (sound::soundFontPath().isEmpty()) {
        GTEST_SKIP() << "no General MIDI SoundFont";
    }
    const int loads = sound::midiSoundFontLoads();
    sound::setSoundsPrepared(false);
    EXPECT_FALSE(sound::soundsPrepared());
    sound::preloadMidi(kRate);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kLoadBoundMs));
    EXPECT_FALSE(sound::midiReady(kRate));
    EXPECT_EQ(sound::midiSoundFontLoads(), loads);

    sound::setSoundsPrepared(true);
    sound::preloadMidi(kRate);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kLoadBoundMs));
    EXPECT_TRUE(sound::midiReady(kRate));
    EXPECT_EQ(sound::midiSoundFontLoads(), loads + 1);
    sound::dropIdleMidiSynths();
}

} // namespace
