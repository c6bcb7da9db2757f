#pragma once

#include "sound/MediaControl.h"
#include "sound/Mixer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <sndfile.h>
#include <utility>
#include <vector>

// Sound fixtures made on the spot, and the pull output the sound tests play
// into.

namespace soundtest {

constexpr int kRate = sound::PullOutput::kDefaultRate;

inline int framesOfMs(int ms, int rate = kRate) {
    return static_cast<int>(static_cast<int64_t>(ms) * rate / 1000);
}

/// Writes frames of a constant level (mono) with libsndfile; format is a
/// complete SF_FORMAT_* value.
inline bool writeLevel(const QString& path, int format, float level, int frames, int rate = kRate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (f == nullptr) {
        return false;
    }
    const std::vector<float> samples(static_cast<size_t>(frames), level);
    const sf_count_t written = sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return written == frames;
}

inline bool writeWav(const QString& path, float level, int ms) {
    return writeLevel(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, level, framesOfMs(ms));
}

inline bool writeMp3(const QString& path, float level, int ms) {
    return writeLevel(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, level, framesOfMs(ms));
}

/// A standard MIDI file of one piano note lasting ms (120 beats a minute,
/// 480 ticks a beat).
inline bool writeMidi(const QString& path, int ms) {
    constexpr int kTicksPerBeat = 480;
    constexpr int kMsPerBeat = 500;
    auto vlq = [](uint32_t v) {
        QByteArray out(1, static_cast<char>(v & 0x7F));
        while ((v >>= 7) != 0) {
            out.prepend(static_cast<char>(0x80 | (v & 0x7F)));
        }
        return out;
    };
    QByteArray track;
    track += QByteArray::fromHex("00FF510307A120"); // tempo 500000 us a beat
    track += QByteArray::fromHex("00C000");         // piano
    track += QByteArray::fromHex("00903C64");       // middle C on
    track += vlq(static_cast<uint32_t>(ms * kTicksPerBeat / kMsPerBeat));
    track += QByteArray::fromHex("803C40");                               // off
    track += QByteArray::fromHex("00FF2F00");                             // end of track
    QByteArray smf = QByteArray::fromHex("4D546864000000060000000101E0"); // MThd, 480 ticks
    smf += "MTrk";
    const auto n = static_cast<uint32_t>(track.size());
    smf += static_cast<char>(n >> 24);
    smf += static_cast<char>(n >> 16);
    smf += static_cast<char>(n >> 8);
    smf += static_cast<char>(n);
    smf += track;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(smf) == smf.size();
}

/// One note of a piano part.
struct MidiNote {
    int startMs;
    int ms;
    int key;
    int velocity;
};

/// A standard MIDI file of a piano part (120 beats a minute, 480 ticks a
/// beat).
inline QByteArray midiNotes(const std::vector<MidiNote>& notes) {
    constexpr int kTicksPerBeat = 480;
    constexpr int kMsPerBeat = 500;
    auto vlq = [](uint32_t v) {
        QByteArray out(1, static_cast<char>(v & 0x7F));
        while ((v >>= 7) != 0) {
            out.prepend(static_cast<char>(0x80 | (v & 0x7F)));
        }
        return out;
    };
    struct Event {
        int tick;
        int order; // offs before ons at the same tick
        QByteArray bytes;
    };
    std::vector<Event> events;
    for (const MidiNote& n : notes) {
        const int on = n.startMs * kTicksPerBeat / kMsPerBeat;
        const int off = (n.startMs + n.ms) * kTicksPerBeat / kMsPerBeat;
        events.push_back({on, 1, QByteArray::fromHex("90") + char(n.key) + char(n.velocity)});
        events.push_back({off, 0, QByteArray::fromHex("80") + char(n.key) + char(64)});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    QByteArray track = QByteArray::fromHex("00FF510307A120") + QByteArray::fromHex("00C000");
    int tick = 0;
    for (const Event& e : events) {
        track += vlq(static_cast<uint32_t>(e.tick - tick)) + e.bytes;
        tick = e.tick;
    }
    track += QByteArray::fromHex("00FF2F00");
    QByteArray smf = QByteArray::fromHex("4D546864000000060000000101E0");
    smf += "MTrk";
    const auto n = static_cast<uint32_t>(track.size());
    smf += static_cast<char>(n >> 24);
    smf += static_cast<char>(n >> 16);
    smf += static_cast<char>(n >> 8);
    smf += static_cast<char>(n);
    return smf + track;
}

/// data wrapped as a RIFF MIDI file (RMID), with chunks before the data
/// chunk when given (id and payload each).
inline QByteArray rmid(const QByteArray& smf,
                       const std::vector<std::pair<QByteArray, QByteArray>>& before = {}) {
    auto le32 = [](uint32_t v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i) {
            b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        return b;
    };
    auto chunk = [&](const QByteArray& id, const QByteArray& payload) {
        QByteArray c = id + le32(static_cast<uint32_t>(payload.size())) + payload;
        if (payload.size() % 2 != 0) {
            c += '\0';
        }
        return c;
    };
    QByteArray body = "RMID";
    for (const auto& [id, payload] : before) {
        body += chunk(id, payload);
    }
    if (!smf.isEmpty()) {
        body += chunk("data", smf);
    }
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// Plays the whole system's sound into a PullOutput for the lifetime of the
/// guard, with the media commands recorded.
struct ScopedPullOutput {
    sound::PullOutput* output;
    explicit ScopedPullOutput(int rate = kRate) {
        sound::MediaControl::instance().closeAll();
        auto out = std::make_unique<sound::PullOutput>(rate);
        output = out.get();
        sound::Mixer::instance().setOutput(std::move(out));
        sound::MediaControl::instance().setRecording(true);
        sound::MediaControl::instance().clearLog();
    }
    ~ScopedPullOutput() {
        sound::MediaControl::instance().closeAll();
        sound::MediaControl::instance().setRecording(false);
        sound::MediaControl::instance().clearLog();
        sound::Mixer::instance().setOutput(nullptr);
    }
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
