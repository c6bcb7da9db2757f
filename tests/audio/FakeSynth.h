#pragma once

#include "audio/speech/SpeechEngine.h"
#include "audio/speech/Synthesizer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

// A synthesiser that records what it is asked to synthesise and answers with
// a short constant tone, and a bounded wait on the engine's deliveries.

namespace speechtest {

/// Real syntheses are program runs; each ends well within this.
constexpr int kBoundMs = 20000;

class FakeSynth final : public speech::Synthesizer {
public:
    static constexpr int kRate = 16000;
    static constexpr int kFrames = 1600;     // 100 ms
    static constexpr int16_t kLevel = 16384; // half of full scale

    struct Call {
        QString text;
        speech::VoiceSettings settings;
    };

    explicit FakeSynth(int parallel = 1, std::vector<speech::VoiceChoice> voices = {})
        : m_parallel(parallel), m_voices(std::move(voices)) {}

    bool synthesize(const QString& text, const speech::VoiceSettings& s,
                    const std::atomic<bool>& cancelled, speech::Utterance& out) override {
        std::unique_lock lock(m_mutex);
        ++m_running;
        m_changed.notify_all();
        // A held text waits for release() (or a cancel, which nobody
        // signals: looked at again every few milliseconds).
        while (m_held.count(text) != 0 && !cancelled.load()) {
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        }
        --m_running;
        m_calls.push_back({text, s});
        if (cancelled.load() || m_fail.count(text) != 0) {
            return false;
        }
        out.samples.assign(kFrames, kLevel);
        out.rate = kRate;
        return true;
    }
    int parallelism() const override { return m_parallel; }
    std::vector<speech::VoiceChoice> voices() const override { return m_voices; }

    void hold(const QString& text) {
        std::lock_guard lock(m_mutex);
        m_held.insert(text);
    }
    void releaseAll() {
        {
            std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        m_changed.notify_all();
    }
    void failOn(const QString& text) {
        std::lock_guard lock(m_mutex);
        m_fail.insert(text);
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<QString> texts() const {
        std::vector<QString> t;
        for (const Call& c : calls()) {
            t.push_back(c.text);
        }
        return t;
    }
    /// Waits (bounded) until n syntheses are running at once.
    bool waitRunning(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kBoundMs),
                                  [&] { return m_running == n; });
    }

private:
    int m_parallel;
    std::vector<speech::VoiceChoice> m_voices;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    std::set<QString> m_held;
    std::set<QString> m_fail;
    int m_running = 0;
};

/// Runs the event loop until done() holds, waking at each synthesis the
/// engine delivers; false when the bound passes first.
template <class Done>
bool waitUntil(speech::BackgroundEngine& engine, Done done, int boundMs = kBoundMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        const qint64 left = boundMs - elapsed.elapsed();
        if (left <= 0) {
            return false;
        }
        // A delivery is a queued call, so it cannot slip in between the
        // check above and exec() below.
        QEventLoop loop;
        QObject::connect(&engine, &speech::BackgroundEngine::synthesized, &loop, &QEventLoop::quit);
        QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/// Until nothing is queued or running in the background.
inline bool waitIdle(speech::BackgroundEngine& engine, int boundMs = kBoundMs) {
    return waitUntil(
        engine, [&] { return engine.pendingSyntheses() == 0; }, boundMs);
}

} // namespace speechtest
