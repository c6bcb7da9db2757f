#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "support/SoundFiles.h"

#include "FirstSample.h"

#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <thread>

// From play to the first audible sample on the sound device (SDL's null
// device when SDL_AUDIODRIVER=dummy). A sample counts as heard when the block
// that holds it is taken by the device plus its place in the block.

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kFixtureMs = 300;
constexpr int kGiveUpMs = 2000;
constexpr double kMsPerSecond = 1000.0;
/// Untimed wait between runs, at a random point of the device period, so
/// that the plays do not fall in step with the device.
constexpr int kMaxSpacingUs = 20000;

struct Fixtures {
    QTemporaryDir dir;
    QString wav = dir.filePath("tone.wav");
    QString mp3 = dir.filePath("tone.mp3");
    QString mid = dir.filePath("tune.mid");
    Fixtures() {
        soundtest::writeWav(wav, 0.25f, kFixtureMs);
        soundtest::writeMp3(mp3, 0.25f, kFixtureMs);
        soundtest::writeMidi(mid, kFixtureMs);
    }
};

Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

void playLatency(benchmark::State& state, const QString& path) {
    sound::MediaControl::instance().closeAll();
    sound::Mixer& mixer = sound::Mixer::instance();
    mixer.setOutput(nullptr); // the device, opened before the clock runs
    if (mixer.sampleRate() <= 0) {
        state.SkipWithError("no audio output");
        return;
    }
    FirstSample first(mixer, kGiveUpMs);
    const QString channel = QStringLiteral("S1");
    const int16_t wait = 0;
    const int16_t pause = 0;
    double worst = 0;
    double firstRun = -1;
    std::mt19937 random(417);
    std::uniform_int_distribution<int> spacingUs(0, kMaxSpacingUs);
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(spacingUs(random)));
        first.arm();
        const auto start = Steady::now();
        SoundChannels::play(path, channel, wait, pause);
        const double latency = first.waitFrom(start);
        if (latency < 0) {
            state.SkipWithError("no sound reached the device");
            break;
        }
        state.SetIterationTime(latency);
        worst = std::max(worst, latency);
        if (firstRun < 0) {
            firstRun = latency;
        }
        SoundChannels::closeAll();
    }
    state.counters["first_ms"] = firstRun * kMsPerSecond;
    state.counters["worst_ms"] = worst * kMsPerSecond;
    state.counters["rate"] = mixer.sampleRate();
}

void BM_SndPlayToFirstSampleWav(benchmark::State& state) {
    playLatency(state, fixtures().wav);
}
void BM_SndPlayToFirstSampleMp3(benchmark::State& state) {
    playLatency(state, fixtures().mp3);
}
// The first run includes loading the SoundFont unless an earlier benchmark
// (or the start, see SpeechBench) has loaded it; later ones reuse the synth.
void BM_SndPlayToFirstSampleMidi(benchmark::State& state) {
    playLatency(state, fixtures().mid);
}

/// How far past the end of a 300 ms sound a synchronous play returns, on
/// the device's own clock.
void BM_SyncPlayReturnAfterEnd(benchmark::State& state) {
    sound::MediaControl::instance().closeAll();
    sound::Mixer& mixer = sound::Mixer::instance();
    mixer.setOutput(nullptr);
    const int rate = mixer.sampleRate();
    if (rate <= 0) {
        state.SkipWithError("no audio output");
        return;
    }
    std::atomic<int64_t> lastSound{-1};
    mixer.setBlockObserver([&](const float* block, int frames, int64_t firstFrame) {
        for (int i = frames - 1; i >= 0; --i) {
            if (block[i * sound::kMixChannels] != 0.0f) {
                lastSound.store(firstFrame + i);
                return;
            }
        }
    });
    const int16_t wait = -1;
    const int16_t pause = 0;
    double worst = 0;
    for (auto _ : state) {
        SoundChannels::play(fixtures().wav, QStringLiteral("S2"), wait, pause);
        const double after = static_cast<double>(mixer.framesRendered() - lastSound.load()) / rate;
        state.SetIterationTime(after);
        worst = std::max(worst, after);
    }
    mixer.setBlockObserver({});
    SoundChannels::closeAll();
    state.counters["worst_ms"] = worst * kMsPerSecond;
}

} // namespace

BENCHMARK(BM_SndPlayToFirstSampleWav)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndPlayToFirstSampleMp3)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndPlayToFirstSampleMidi)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncPlayReturnAfterEnd)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
