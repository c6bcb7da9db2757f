#include "audio/output/Mixer.h"

#include "core/platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <SDL.h>
#include <algorithm>
#include <chrono>

namespace sound {

namespace {

/// 10 ms periods at 48 kHz: short enough for a prompt start, and a whole
/// number of milliseconds, so SDL's dummy device keeps real time.
constexpr int kDeviceRate = 48000;
constexpr int kDevicePeriodFrames = 480;
/// How long a synchronous play waits for one block before it looks at the
/// windows again.
constexpr int kBlockWaitMs = 5;
/// A device that takes no frame for this long is gone; a synchronous play
/// stops waiting for it rather than hold the program for ever.
constexpr int kStallTimeoutMs = 1000;

/// The sound device through SDL2; with no device, SDL's dummy driver plays
/// silently in real time.
class SdlOutput final : public AudioOutput {
public:
    ~SdlOutput() override {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
        }
        if (m_initialised) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool start(Mixer& mixer) override {
        m_mixer = &mixer;
        if (open()) {
            return true;
        }
        // No usable device: keep time on the null device, so that
        // synchronous sounds still last as long as they should.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        return open();
    }

    int sampleRate() const override { return m_have.freq; }
    int64_t latencyFrames() const override { return m_have.samples; }
    void waitForProgress(Mixer& mixer) override { mixer.waitForBlock(kBlockWaitMs); }

private:
    bool open() {
        // SDL would take SIGINT and SIGTERM for a quit event that nobody
        // here reads; the program handles those signals itself.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = kDeviceRate;
        want.format = AUDIO_F32SYS;
        want.channels = kMixChannels;
        want.samples = kDevicePeriodFrames;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        m_device =
            SDL_OpenAudioDevice(nullptr, 0, &want, &m_have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (m_device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_initialised = true;
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    static void callback(void* self, Uint8* stream, int bytes) {
        auto* out = static_cast<SdlOutput*>(self);
        const int frames = bytes / static_cast<int>(sizeof(float) * kMixChannels);
        out->m_mixer->render(reinterpret_cast<float*>(stream), frames);
    }

    Mixer* m_mixer = nullptr;
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_have{};
    bool m_initialised = false;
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
    std::lock_guard lock(m_mutex);
    Voice v;
    v.key = key;
    v.id = m_nextId++;
    v.source = std::move(source);
    m_voices.push_back(std::move(v));
    return m_voices.back().id;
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
        for (Voice& v : m_voices) {
            if (v.ended) {
                continue;
            }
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
