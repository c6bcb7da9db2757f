#pragma once

#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sndfile.h>
#include <vector>

// Sound fixtures made on the spot, and the pull output the sound tests play
// into.

namespace soundtest {

constexpr int kRate = sound::PullOutput::kDefaultRate;

inline int framesOfMs(int ms, int rate = kRate) {
    return static_cast<int>(static_cast<int64_t>(ms) * rate / 1000);
}

/// Writes frames of a constant level (mono) with libsndfile; format is a
/// complete SF_FORMAT_* value. The writers return false when the file could
/// not be written whole.
bool writeLevel(const QString& path, int format, float level, int frames, int rate = kRate);
bool writeWav(const QString& path, float level, int ms);
bool writeMp3(const QString& path, float level, int ms);
/// A standard MIDI file of one piano note lasting ms (120 beats a minute,
/// 480 ticks a beat).
bool writeMidi(const QString& path, int ms);
bool writeBytes(const QString& path, const QByteArray& bytes);

/// Plays the whole system's sound into a PullOutput for the lifetime of the
/// guard, with the media commands recorded.
struct ScopedPullOutput {
    sound::PullOutput* output;
    explicit ScopedPullOutput(int rate = kRate);
    ~ScopedPullOutput();
    ScopedPullOutput(const ScopedPullOutput&) = delete;
    ScopedPullOutput& operator=(const ScopedPullOutput&) = delete;

    /// Pulls ms of sound and returns the left channel of it.
    std::vector<float> pullLeft(int ms) {
        const size_t from = output->captured().size();
        output->pull(framesOfMs(ms, output->sampleRate()));
        return leftFrom(from);
    }
    std::vector<float> leftFrom(size_t sampleIndex) const {
        std::vector<float> left;
        const auto& c = output->captured();
        for (size_t i = sampleIndex; i + 1 < c.size(); i += sound::kMixChannels) {
            left.push_back(c[i]);
        }
        return left;
    }
};

inline bool allNear(const std::vector<float>& v, float level, float tolerance = 1e-4f) {
    for (float x : v) {
        if (std::abs(x - level) > tolerance) {
            return false;
        }
    }
    return !v.empty();
}

inline float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) {
        p = std::max(p, std::abs(x));
    }
    return p;
}

} // namespace soundtest
