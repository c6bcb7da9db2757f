#include "app/Windows.h"
#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "audio/speech/SpeechEngine.h"
#include "support/MidiFiles.h"
#include "support/SoundFiles.h"
#include "ui/announce/Announcements.h"
#include "ui/display/DisplayWindow.h"
#include "ui/options/OptionsDialog.h"
#include "ui/settings/SettingsStore.h"

#include "FirstSample.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <fluidsynth.h>
#include <thread>

// Side by side in one run: how soon an announcement is heard after its
// button (cold: not yet synthesised; warm: from the cache), how soon the
// first MIDI sound of a run is heard against a WAV's, and the level of a
// General MIDI tune played as MIDI against a WAV of the same notes.

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kGiveUpMs = 20000;
constexpr double kMsPerSecond = 1000.0;

/// The project's samples folder, found above the program (which is built
/// inside the project); ends in a separator.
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

bool openDevice(benchmark::State& state) {
    sound::MediaControl::instance().closeAll();
    sound::Mixer::instance().setOutput(nullptr);
    if (sound::Mixer::instance().sampleRate() <= 0) {
        state.SkipWithError("no audio output");
        return false;
    }
    return true;
}

/// From "送り" (Announcer::next, no sound before the announcement) to the
/// first voice sample at the device, through the lines of the demo route
/// 12: cold with nothing synthesised ahead, warm once the route set has had
/// the route synthesised in the background.
void announcement(benchmark::State& state, bool warm) {
    if (!openDevice(state)) {
        return;
    }
    OptionsDialog options;
    for (size_t i = 3; i <= 6; ++i) {
        options.soundBoxes[i]->clear();
    }
    Announcements::Announcer tape(options);
    tape.init(nullptr);
    auto* engine = dynamic_cast<speech::BackgroundEngine*>(tape.speechObject());
    if (engine == nullptr) {
        state.SkipWithError("no speech engine on this machine");
        return;
    }
    const QString folder = samplesFolder();
    const auto routeSet = [&] {
        tape.loadRoute(nullptr, folder, QStringLiteral("12"));
        if (!warm) {
            engine->prepare({}); // nothing ahead: every press synthesises
        }
    };
    routeSet();
    if (tape.count() == 0) {
        state.SkipWithError("the demo announcements are not found");
        return;
    }
    if (warm) {
        QElapsedTimer t;
        t.start();
        while (engine->pendingSyntheses() > 0 && t.elapsed() < kGiveUpMs * 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        state.counters["route_synthesis_s"] = static_cast<double>(t.elapsed()) / kMsPerSecond;
    }
    FirstSample heard(sound::Mixer::instance(), kGiveUpMs);
    double worst = 0;
    for (auto _ : state) {
        if (tape.index() >= tape.count()) {
            routeSet();
        }
        if (!warm) {
            engine->prepare({});
        }
        tape.stop();
        heard.arm();
        const auto start = Steady::now();
        tape.next();
        const double latency = heard.waitFrom(start);
        if (latency < 0) {
            state.SkipWithError("no voice reached the device");
            break;
        }
        state.SetIterationTime(latency);
        worst = std::max(worst, latency);
    }
    tape.releaseSpeechObject();
    state.counters["worst_ms"] = worst * kMsPerSecond;
}

void BM_AnnouncementToFirstVoiceSampleCold(benchmark::State& state) {
    announcement(state, false);
}
void BM_AnnouncementToFirstVoiceSampleWarm(benchmark::State& state) {
    announcement(state, true);
}

struct Tunes {
    QTemporaryDir dir;
    QString wav = dir.filePath("step.wav");
    QString mid = dir.filePath("step.mid");
    Tunes() {
        soundtest::writeWav(wav, 0.25f, 300);
        soundtest::writeBytes(mid, soundtest::midiNotes({{0, 300, 72, 100}}));
    }
};

Tunes& tunes() {
    static Tunes t;
    return t;
}

/// Plays path as a step sound and takes the time to its first sample at the
/// device as the iteration's, keeping the worst; false, the benchmark
/// stopped, when no sound came.
bool pressAndTime(benchmark::State& state, FirstSample& heard, const QString& path, double& worst) {
    heard.arm();
    const auto t0 = Steady::now();
    SoundChannels::play(path, QStringLiteral("S2"), 0, 0);
    const double latency = heard.waitFrom(t0);
    if (latency < 0) {
        state.SkipWithError("no sound reached the device");
        return false;
    }
    state.SetIterationTime(latency);
    worst = std::max(worst, latency);
    return true;
}

enum class Start { Preloaded, PlayAtOnce, NoPreload };

/// The first play of a run: every iteration starts from no synthesiser at
/// all, as a fresh program does. Preloaded: the start's background load has
/// ended before the operator's first press (it takes about a tenth of a
/// second); PlayAtOnce: the press comes while it loads; NoPreload: the play
/// loads the SoundFont itself.
void firstPlay(benchmark::State& state, const QString& path, Start start) {
    if (!openDevice(state)) {
        return;
    }
    const int rate = sound::Mixer::instance().sampleRate();
    FirstSample heard(sound::Mixer::instance(), kGiveUpMs);
    double worst = 0;
    for (auto _ : state) {
        SoundChannels::closeAll();
        sound::dropIdleMidiSynths();
        if (start != Start::NoPreload) {
            sound::preloadMidi(rate);
        }
        if (start == Start::Preloaded) {
            QThreadPool::globalInstance()->waitForDone(kGiveUpMs);
        }
        if (!pressAndTime(state, heard, path, worst)) {
            break;
        }
    }
    SoundChannels::closeAll();
    state.counters["worst_ms"] = worst * kMsPerSecond;
}

void BM_FirstPlayOfARunMidiPreloaded(benchmark::State& state) {
    firstPlay(state, tunes().mid, Start::Preloaded);
}
void BM_FirstPlayOfARunMidiRightAtStart(benchmark::State& state) {
    firstPlay(state, tunes().mid, Start::PlayAtOnce);
}
void BM_FirstPlayOfARunMidiWithoutPreload(benchmark::State& state) {
    firstPlay(state, tunes().mid, Start::NoPreload);
}
void BM_FirstPlayOfARunWav(benchmark::State& state) {
    firstPlay(state, tunes().wav, Start::Preloaded);
}

/// Waits until widget has been painted once, at most kGiveUpMs.
bool waitForPaint(QWidget& widget) {
    struct Seen : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override {
            painted = painted || e->type() == QEvent::Paint;
            return false;
        }
    } seen;
    widget.installEventFilter(&seen);
    QElapsedTimer t;
    t.start();
    while (!seen.painted && t.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    widget.removeEventFilter(&seen);
    return seen.painted;
}

/// The first MIDI sound of a run pressed the moment the display first shows,
/// in the program's own order: the settings file naming the sound is read
/// ahead of the windows (the SoundFont's load begins there), the windows
/// made, the settings applied, the display shown and painted, and then the
/// press. The earliest press a person can make; "shown_ms" is how long the
/// load had, from its start to the display's first picture.
void BM_FirstMidiPressedAsTheDisplayShows(benchmark::State& state) {
    if (!openDevice(state)) {
        return;
    }
    // The settings file as the program writes it, naming a MIDI step sound.
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("417.in4"));
    Settings::setSettingsFile(settingsFile);
    {
        Windows windows;
        windows.start();
        windows.options.soundBoxes[8]->setText(tunes().mid);
        Settings::SaveSettings(windows.settingsWindows());
    }
    if (!QFileInfo(settingsFile).isFile()) {
        Settings::setSettingsFile(QString());
        state.SkipWithError("no settings file");
        return;
    }
    FirstSample heard(sound::Mixer::instance(), kGiveUpMs);
    double worst = 0;
    double shown = 0;
    for (auto _ : state) {
        SoundChannels::closeAll();
        sound::dropIdleMidiSynths();
        const auto started = Steady::now();
        Announcements::Announcer::preloadSoundsOfFile(settingsFile);
        Windows windows;
        windows.start();
        windows.display.show();
        if (!waitForPaint(windows.display)) {
            state.SkipWithError("the display did not paint");
            break;
        }
        shown += std::chrono::duration<double, std::milli>(Steady::now() - started).count();
        if (!pressAndTime(state, heard, tunes().mid, worst)) {
            break;
        }
        SoundChannels::closeAll();
    }
    Settings::setSettingsFile(QString());
    state.counters["worst_ms"] = worst * kMsPerSecond;
    state.counters["shown_ms"] = shown / static_cast<double>(state.iterations());
}

/// A jingle as step sounds are: a forte melody over chords and a bass, and
/// a fortissimo chord to end.
std::vector<soundtest::MidiNote> jingle() {
    std::vector<soundtest::MidiNote> notes;
    const int melody[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        notes.push_back({i * 250, 240, melody[i], 100});
    }
    for (int key : {48, 60, 64, 67}) {
        notes.push_back({0, 1000, key, 90});
    }
    for (int key : {48, 60, 64, 67, 72}) {
        notes.push_back({1000, 800, key, 112});
    }
    return notes;
}

struct Level {
    double peakDb;
    double rmsDb;
};

Level levelOf(const std::vector<float>& interleaved, size_t samples) {
    double peak = 0;
    double sum = 0;
    samples = std::min(samples, interleaved.size());
    for (size_t i = 0; i < samples; ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(interleaved[i])));
        sum += static_cast<double>(interleaved[i]) * interleaved[i];
    }
    const double rms = samples > 0 ? std::sqrt(sum / static_cast<double>(samples)) : 0;
    return {20 * std::log10(std::max(peak, 1e-9)), 20 * std::log10(std::max(rms, 1e-9))};
}

/// The jingle rendered by FluidSynth at its default gain, straight from the
/// library: what a WAV of the same music starts from.
std::vector<float> renderAtDefaultGain(const QByteArray& smf, int rate, int frames) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    if (fluid_synth_sfload(synth, QFile::encodeName(sound::soundFontPath()).constData(), 1) !=
        FLUID_FAILED) {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, smf.constData(), static_cast<size_t>(smf.size()));
        fluid_player_play(player);
        fluid_synth_write_float(synth, frames, out.data(), 0, 2, out.data(), 1, 2);
        fluid_player_stop(player);
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

/// Peak and RMS of the jingle played through play as MIDI, and of a WAV
/// of the same notes saved as a sound editor saves a recording (normalised
/// to a peak of -1 dBFS), both over the same 2.5 s; also the MIDI at
/// FluidSynth's own default gain.
void BM_LevelMidiAgainstWavOfTheSameNotes(benchmark::State& state) {
    if (sound::soundFontPath().isEmpty()) {
        state.SkipWithError("no General MIDI SoundFont");
        return;
    }
    constexpr int kRate = 48000;
    constexpr int kFrames = kRate * 5 / 2;
    constexpr double kWavPeakDb = -1.0;
    QTemporaryDir dir;
    const QByteArray smf = soundtest::midiNotes(jingle());
    const QString mid = dir.filePath("jingle.mid");
    const QString wav = dir.filePath("jingle.wav");
    soundtest::writeBytes(mid, smf);
    std::vector<float> reference = renderAtDefaultGain(smf, kRate, kFrames);
    const Level defaultGain = levelOf(reference, reference.size());
    const double scale = std::pow(10.0, (kWavPeakDb - defaultGain.peakDb) / 20);
    for (float& x : reference) {
        x = static_cast<float>(x * scale);
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
    sf_writef_float(f, reference.data(), kFrames);
    sf_close(f);

    Level midiLevel{};
    Level wavLevel{};
    for (auto _ : state) {
        for (const auto& [path, level] : {std::pair{mid, &midiLevel}, std::pair{wav, &wavLevel}}) {
            soundtest::ScopedPullOutput out(kRate);
            SoundChannels::play(path, QStringLiteral("S2"), 0, 0);
            out.output->pull(kFrames);
            *level = levelOf(out.output->captured(), static_cast<size_t>(kFrames) * 2);
        }
    }
    state.counters["midi_peak_dBFS"] = midiLevel.peakDb;
    state.counters["midi_rms_dBFS"] = midiLevel.rmsDb;
    state.counters["wav_peak_dBFS"] = wavLevel.peakDb;
    state.counters["wav_rms_dBFS"] = wavLevel.rmsDb;
    state.counters["default_gain_peak_dBFS"] = defaultGain.peakDb;
    state.counters["default_gain_rms_dBFS"] = defaultGain.rmsDb;
}

} // namespace

BENCHMARK(BM_AnnouncementToFirstVoiceSampleCold)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnouncementToFirstVoiceSampleWarm)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlayOfARunMidiPreloaded)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlayOfARunMidiRightAtStart)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstMidiPressedAsTheDisplayShows)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlayOfARunMidiWithoutPreload)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlayOfARunWav)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelMidiAgainstWavOfTheSameNotes)->Iterations(1)->Unit(benchmark::kMillisecond);
