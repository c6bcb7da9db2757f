#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "audio/speech/SpeechEngine.h"
#include "ui/announce/Announcements.h"
#include "ui/options/OptionsDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QThreadPool>
#include <benchmark/benchmark.h>

// Where the resident memory of the sound side goes, stage by stage, in a
// process that has done nothing else: run it alone
// (--benchmark_filter=BM_MemoryOfTheSoundSide), since what earlier benchmarks
// loaded stays. Each figure is what the stage added to the resident set, in
// MiB; anonymous memory (the heap) and file pages (libraries, dictionaries
// read through mappings) apart. The speech cache is given as held (packed)
// and as the plain 16-bit samples it holds.

namespace {

constexpr int kGiveUpMs = 120000;
constexpr double kKiBPerMiB = 1024.0;

struct Resident {
    double totalMiB = 0;
    double anonMiB = 0;
    double fileMiB = 0;
};

Resident resident() {
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return r;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto value = [&] {
            return line.mid(line.indexOf(':') + 1).replace("kB", "").trimmed().toDouble() /
                   kKiBPerMiB;
        };
        if (line.startsWith("VmRSS:")) {
            r.totalMiB = value();
        } else if (line.startsWith("RssAnon:")) {
            r.anonMiB = value();
        } else if (line.startsWith("RssFile:")) {
            r.fileMiB = value();
        }
    }
    return r;
}

QString samplesFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level <= 3; ++level) {
        if (QFileInfo(dir.filePath(QStringLiteral("samples/12tp.csv"))).isFile()) {
            return dir.filePath(QStringLiteral("samples")) + QLatin1Char('/');
        }
        if (!dir.cdUp()) {
            break;
        }
    }
    return {};
}

void record(benchmark::State& state, const char* stage, const Resident& before,
            const Resident& after) {
    const std::string name(stage);
    state.counters[name + "_MiB"] = after.totalMiB - before.totalMiB;
    state.counters[name + "_anon_MiB"] = after.anonMiB - before.anonMiB;
    state.counters[name + "_file_MiB"] = after.fileMiB - before.fileMiB;
}

void BM_MemoryOfTheSoundSide(benchmark::State& state) {
    for (auto _ : state) {
        const Resident start = resident();
        state.counters["start_MiB"] = start.totalMiB;

        sound::MediaControl::instance().closeAll();
        sound::Mixer& mixer = sound::Mixer::instance();
        mixer.setOutput(nullptr);
        const int rate = mixer.sampleRate();
        const Resident device = resident();
        record(state, "device", start, device);

        // What the control panel's start does, with no MIDI sound chosen.
        OptionsDialog options;
        for (size_t i = 3; i <= 6; ++i) {
            options.soundBoxes[i]->clear();
        }
        Announcements::Announcer tape(options);
        tape.init(nullptr);
        Announcements::Announcer::prepareSounds(options); // loads nothing without a MIDI sound
        QThreadPool::globalInstance()->waitForDone(kGiveUpMs);
        const Resident started = resident();
        record(state, "start_of_run", device, started);
        state.counters["soundfont_loaded"] = sound::midiSoundFontLoads();

        auto* engine = dynamic_cast<speech::BackgroundEngine*>(tape.speechObject());
        if (engine == nullptr) {
            state.SkipWithError("no speech engine on this machine");
            return;
        }
        tape.loadRoute(nullptr, samplesFolder(), QStringLiteral("12"));
        QElapsedTimer t;
        t.start();
        while (engine->pendingSyntheses() > 0 && t.elapsed() < kGiveUpMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const Resident cached = resident();
        record(state, "route_speech", started, cached);
        state.counters["speech_cache_MiB"] =
            static_cast<double>(engine->cachedBytes()) / kKiBPerMiB / kKiBPerMiB;
        state.counters["speech_samples_MiB"] =
            static_cast<double>(engine->cachedSampleBytes()) / kKiBPerMiB / kKiBPerMiB;

        tape.next();
        QElapsedTimer playing;
        playing.start();
        while (playing.elapsed() < 500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const Resident speaking = resident();
        record(state, "speaking", cached, speaking);

        // The SoundFont, as a MIDI sound brings it in.
        sound::preloadMidi(rate);
        QThreadPool::globalInstance()->waitForDone(kGiveUpMs);
        const Resident font = resident();
        record(state, "soundfont", speaking, font);
        state.counters["end_MiB"] = font.totalMiB;
        tape.stop();
        tape.releaseSpeechObject();
    }
}

} // namespace

BENCHMARK(BM_MemoryOfTheSoundSide)->Iterations(1)->Unit(benchmark::kMillisecond);
