#include "audio/output/Mixer.h"

#include "core/platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace sound {

namespace {

/// 5 ms periods at 48 kHz: a sound started between two periods waits for
/// the next one, so the period bounds how late a press is heard; and a whole
/// number of milliseconds, so SDL's dummy device keeps real time. The device
/// is closed while nothing plays, so the shorter period costs wake-ups only
/// while a sound plays.
constexpr int kDeviceRate = 48000;
constexpr int kDevicePeriodFrames = 240;
/// How long a synchronous play waits for one block before it looks at the
/// windows again.
constexpr int kBlockWaitMs = 5;
/// A device that takes no frame for this long is gone; a synchronous play
/// stops waiting for it rather than hold the program for ever.
constexpr int kStallTimeoutMs = 1000;

/// How long the device goes on after the last sound before it sleeps:
/// longer than what is still on its way to the loudspeaker, and long enough
/// that sounds in quick succession do not reopen it each time.
constexpr int kSleepAfterMs = 250;
constexpr int kMsPerSecond = 1000;

/// The sound device through SDL2; with no device, SDL's dummy driver plays
/// silently in real time. SDL goes on taking blocks from a paused device, so
/// while nothing plays the device is closed, and the audio thread and the
/// sound server rest; the next sound opens it again, which SDL answers with
/// a block at once.
class SdlOutput final : public AudioOutput {
public:
    ~SdlOutput() override {
        if (m_sleeper.joinable()) {
            {
                std::lock_guard lock(m_sleepMutex);
                m_quit = true;
            }
            m_sleepAsked.notify_one();
            m_sleeper.join();
        }
        closeDevice();
        if (m_initialised) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool start(Mixer& mixer) override {
        m_mixer = &mixer;
        if (!open()) {
            // No usable device: keep time on the null device, so that
            // synchronous sounds still last as long as they should.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (!open()) {
                return false;
            }
        }
        m_sleepFrames.store(int64_t{m_have.freq} * kSleepAfterMs / kMsPerSecond);
        m_sleeper = std::thread([this] { sleepWhenQuiet(); });
        return true;
    }

    int sampleRate() const override { return m_have.freq; }
    int64_t latencyFrames() const override { return m_have.samples; }
    void waitForProgress(Mixer& mixer) override { mixer.waitForBlock(kBlockWaitMs); }
    bool keepsRealTime() const override { return true; }

    void wake() override {
        std::lock_guard lock(m_deviceMutex);
        if (m_device == 0 && m_initialised) {
            openDevice(m_have.freq, 0);
        }
    }

private:
    bool open() {
        // SDL would take SIGINT and SIGTERM for a quit event that nobody
        // here reads; the program handles those signals itself.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        std::lock_guard lock(m_deviceMutex);
        if (!openDevice(kDeviceRate, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE)) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_initialised = true;
        return true;
    }

    /// Opens and starts the device; m_deviceMutex is held. Once opened, the
    /// rate stays: the sources are made for it.
    bool openDevice(int rate, int allowedChanges) {
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = kMixChannels;
        want.samples = kDevicePeriodFrames;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowedChanges);
        if (m_device == 0) {
            return false;
        }
        m_have = have;
        m_askedToSleep = false;
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void closeDevice() {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
    }

    /// Runs on a thread of its own, which sleeps until the audio thread
    /// finds the mixer quiet: the audio thread cannot close its own device.
    void sleepWhenQuiet() {
        while (true) {
            {
                std::unique_lock lock(m_sleepMutex);
                m_sleepAsked.wait(lock, [&] { return m_quit || m_sleepWanted; });
                if (m_quit) {
                    return;
                }
                m_sleepWanted = false;
            }
            // A sound started since the request has made the mixer live
            // again before it asked for the device.
            std::lock_guard lock(m_deviceMutex);
            if (m_mixer->quietFrames() >= m_sleepFrames.load()) {
                closeDevice();
            }
        }
    }

    static void callback(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<SdlOutput*>(self);
        const int frames = bytes / static_cast<int>(sizeof(float) * kMixChannels);
        out->m_mixer->render(reinterpret_cast<float*>(stream), frames);
        if (!out->m_askedToSleep && out->m_mixer->quietFrames() >= out->m_sleepFrames.load()) {
            out->m_askedToSleep = true;
            {
                std::lock_guard lock(out->m_sleepMutex);
                out->m_sleepWanted = true;
            }
            out->m_sleepAsked.notify_one();
        }
    }

    Mixer* m_mixer = nullptr;
    std::mutex m_deviceMutex; // opening and closing: the user interface and the sleeper
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_have{};
    bool m_initialised = false;
    // Set once the device's rate is known, while its thread already runs:
    // until then the device never asks to sleep.
    std::atomic<int64_t> m_sleepFrames{std::numeric_limits<int64_t>::max()};
    bool m_askedToSleep = false; // the audio thread's own, reset at each opening

    std::mutex m_sleepMutex;
    std::condition_variable m_sleepAsked;
    bool m_sleepWanted = false;
    bool m_quit = false;
    std::thread m_sleeper;
};

} // namespace

bool PullOutput::start(Mixer& mixer) {
    m_mixer = &mixer;
    return m_rate > 0 && m_block > 0;
}

void PullOutput::waitForProgress(Mixer&) {
    pull(m_block);
}

void PullOutput::pull(int frames) {
    if (m_mixer == nullptr || frames <= 0) {
        return;
    }
    const size_t at = m_captured.size();
    m_captured.resize(at + static_cast<size_t>(frames) * kMixChannels);
    m_mixer->render(m_captured.data() + at, frames);
}

Mixer::Mixer() = default;

Mixer::~Mixer() {
    // Stop the audio thread before the voices it reads go away.
    m_output.reset();
}

Mixer& Mixer::instance() {
    static Mixer mixer;
    return mixer;
}

std::vector<std::unique_ptr<Source>> Mixer::takeAll() {
    std::vector<std::unique_ptr<Source>> sources;
    std::lock_guard lock(m_mutex);
    for (Voice& v : m_voices) {
        sources.push_back(std::move(v.source));
    }
    m_voices.clear();
    return sources;
}

void Mixer::setOutput(std::unique_ptr<AudioOutput> output) {
    takeAll(); // the sources die here, outside the lock
    m_output.reset();
    m_outputFailed = false;
    if (output != nullptr) {
        if (output->start(*this)) {
            m_output = std::move(output);
        } else {
            m_outputFailed = true;
        }
    }
}

AudioOutput* Mixer::output() {
    if (m_output == nullptr && !m_outputFailed) {
        auto device = std::make_unique<SdlOutput>();
        if (device->start(*this)) {
            m_output = std::move(device);
        } else {
            m_outputFailed = true;
        }
    }
    return m_output.get();
}

int Mixer::expectedRate() const {
    if (m_output != nullptr) {
        return m_output->sampleRate();
    }
    return m_outputFailed ? 0 : kDeviceRate;
}

QString Mixer::deviceDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr ? QString::fromLatin1(driver) : QString();
}

int Mixer::sampleRate() {
    AudioOutput* out = output();
    return out != nullptr ? out->sampleRate() : 0;
}

std::vector<Mixer::Voice>::iterator Mixer::findKey(const QString& key) {
    return std::find_if(m_voices.begin(), m_voices.end(),
                        [&](const Voice& v) { return v.key == key; });
}

uint64_t Mixer::start(const QString& key, std::unique_ptr<Source> source) {
    std::unique_ptr<Source> replaced = take(key);
    std::unique_lock lock(m_mutex);
    Voice v;
    v.key = key;
    v.id = m_nextId++;
    v.source = std::move(source);
    m_voices.push_back(std::move(v));
    const uint64_t id = m_voices.back().id;
    m_quietFrames.store(0);
    lock.unlock();
    if (m_output != nullptr) {
        m_output->wake();
    }
    return id;
}

void Mixer::keepAwake(bool on) {
    {
        std::lock_guard lock(m_mutex);
        m_awakeHolds.store(std::max(0, m_awakeHolds.load() + (on ? 1 : -1)));
        m_quietFrames.store(0);
    }
    if (on) {
        if (AudioOutput* out = output()) {
            out->wake();
        }
    }
}

std::unique_ptr<Source> Mixer::take(const QString& key) {
    std::lock_guard lock(m_mutex);
    auto it = findKey(key);
    if (it == m_voices.end()) {
        return nullptr;
    }
    std::unique_ptr<Source> source = std::move(it->source);
    m_voices.erase(it);
    return source;
}

bool Mixer::isSounding(uint64_t id) {
    const int64_t latency = m_output != nullptr ? m_output->latencyFrames() : 0;
    std::lock_guard lock(m_mutex);
    auto it =
        std::find_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == id; });
    if (it == m_voices.end()) {
        return false;
    }
    return !it->over || m_framesRendered.load() < it->endFrame + latency;
}

void Mixer::waitUntilPlayed(uint64_t id) {
    using Steady = std::chrono::steady_clock;
    const platform::BlockingScope blocking;
    int64_t lastFrames = framesRendered();
    auto lastProgress = Steady::now();
    while (isSounding(id)) {
        AudioOutput* out = output();
        if (out == nullptr) {
            return;
        }
        out->waitForProgress(*this);
        if (QCoreApplication::instance() != nullptr) {
            // Paint, run timers; the operator's clicks wait until the end.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers);
        }
        const int64_t frames = framesRendered();
        if (frames != lastFrames) {
            lastFrames = frames;
            lastProgress = Steady::now();
        } else if (Steady::now() - lastProgress > std::chrono::milliseconds(kStallTimeoutMs)) {
            return;
        }
    }
}

void Mixer::setBlockObserver(BlockObserver observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

int Mixer::addTap(BlockObserver tap) {
    std::lock_guard lock(m_mutex);
    m_taps.emplace_back(m_nextTap, std::move(tap));
    return m_nextTap++;
}

void Mixer::removeTap(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_taps, [id](const auto& t) { return t.first == id; });
}

void Mixer::render(float* out, int frames) {
    if (frames <= 0) {
        return;
    }
    const size_t samples = static_cast<size_t>(frames) * kMixChannels;
    std::fill(out, out + samples, 0.0f);
    {
        std::lock_guard lock(m_mutex);
        const int64_t first = m_framesRendered.load();
        if (m_scratch.size() < samples) {
            m_scratch.resize(samples);
        }
        bool live = m_awakeHolds.load() > 0;
        for (Voice& v : m_voices) {
            if (v.ended) {
                continue;
            }
            live = true;
            const int got = std::clamp(v.source->read(m_scratch.data(), frames), 0, frames);
            const size_t gotSamples = static_cast<size_t>(got) * kMixChannels;
            for (size_t i = 0; i < gotSamples; ++i) {
                out[i] += m_scratch[i];
            }
            if (got < frames) {
                v.ended = true;
            }
            if (!v.over && (v.ended || v.source->ringingOut())) {
                v.over = true;
                v.endFrame = first + got;
            }
        }
        for (size_t i = 0; i < samples; ++i) {
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        }
        m_framesRendered.store(first + frames);
        m_quietFrames.store(live ? 0 : m_quietFrames.load() + frames);
        if (m_observer) {
            m_observer(out, frames, first);
        }
        for (const auto& [id, tap] : m_taps) {
            tap(out, frames, first);
        }
    }
    m_rendered.notify_all();
}

void Mixer::waitForBlock(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    const int64_t seen = m_framesRendered.load();
    m_rendered.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return m_framesRendered.load() != seen; });
}

} // namespace sound
