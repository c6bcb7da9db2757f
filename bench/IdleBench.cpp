#include "RunTime.h"
#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "support/SoundFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <thread>

// What the process does while no sound plays: how often its threads wake
// (the voluntary and forced context switches of every thread but the one
// that measures) and how much processor time it takes, over a quiet spell
// after a sound has played.

namespace {

constexpr int kAfterSoundMs = 1000; // past the device's short run-on
constexpr int kQuietMs = 3000;
constexpr double kMsPerSecond = 1000.0;

/// Context switches of every thread of the process except the caller's.
long long otherThreadsSwitches() {
    long long total = 0;
    const QString self = QString::number(gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self) {
            continue;
        }
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue; // the thread has just ended
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return total;
}

void BM_IdleWakeUpsAfterASound(benchmark::State& state) {
    sound::MediaControl::instance().closeAll();
    sound::Mixer& mixer = sound::Mixer::instance();
    mixer.setOutput(nullptr);
    if (mixer.sampleRate() <= 0) {
        state.SkipWithError("no audio output");
        return;
    }
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    soundtest::writeWav(wav, 0.25f, 200);
    double wakeUps = 0;
    double cpuPercent = 0;
    for (auto _ : state) {
        SoundChannels::play(wav, QStringLiteral("S1"), -1, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(kAfterSoundMs));
        const long long switches = otherThreadsSwitches();
        const double cpu = benchrun::processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
        const double seconds = kQuietMs / kMsPerSecond;
        wakeUps = static_cast<double>(otherThreadsSwitches() - switches) / seconds;
        cpuPercent = (benchrun::processCpuSeconds() - cpu) / seconds * 100.0;
    }
    SoundChannels::closeAll();
    state.counters["wakeups_per_s"] = wakeUps;
    state.counters["cpu_percent"] = cpuPercent;
    state.counters["audio_driver_dummy"] =
        sound::Mixer::deviceDriver() == QLatin1String("dummy") ? 1 : 0;
}

} // namespace

BENCHMARK(BM_IdleWakeUpsAfterASound)->Iterations(1)->Unit(benchmark::kMillisecond);
