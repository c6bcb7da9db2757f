#pragma once

#include "audio/output/Mixer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <chrono>
#include <thread>

/// The moment the first non-zero sample since arm() reaches the sound device
/// (SDL's null device under SDL_AUDIODRIVER=dummy): the block that holds it is
/// taken by the device, plus its place in the block. While it waits, the
/// user-interface thread runs its events, where background syntheses deliver.
class FirstSample {
public:
    using Steady = std::chrono::steady_clock;

    FirstSample(sound::Mixer& mixer, int giveUpMs)
        : m_mixer(mixer), m_rate(mixer.sampleRate()), m_giveUpMs(giveUpMs) {
        mixer.setBlockObserver([this](const float* block, int frames, int64_t) {
            if (!m_armed.load() || m_heardNs.load() != 0) {
                return;
            }
            for (int i = 0; i < frames * sound::kMixChannels; ++i) {
                if (block[i] != 0.0f) {
                    const auto offset = std::chrono::nanoseconds(
                        static_cast<int64_t>(i / sound::kMixChannels) * 1000000000 / m_rate);
                    m_heardNs.store((Steady::now() + offset).time_since_epoch().count());
                    return;
                }
            }
        });
    }
    ~FirstSample() { m_mixer.setBlockObserver({}); }
    FirstSample(const FirstSample&) = delete;
    FirstSample& operator=(const FirstSample&) = delete;

    void arm() {
        m_heardNs.store(0);
        m_armed.store(true);
    }
    /// Seconds from start to the first sample; negative when none came.
    double waitFrom(Steady::time_point start) {
        const auto giveUp = start + std::chrono::milliseconds(m_giveUpMs);
        while (m_heardNs.load() == 0 && Steady::now() < giveUp) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        m_armed.store(false);
        const int64_t heard = m_heardNs.load();
        if (heard == 0) {
            return -1;
        }
        return std::chrono::duration<double>(Steady::time_point(Steady::duration(heard)) - start)
            .count();
    }

private:
    sound::Mixer& m_mixer;
    int m_rate;
    int m_giveUpMs;
    std::atomic<bool> m_armed{false};
    std::atomic<int64_t> m_heardNs{0};
};
