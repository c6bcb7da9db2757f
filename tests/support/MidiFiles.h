#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// MIDI files made on the spot: a piano part of notes, and the RIFF wrapping
// (RMID) some files come in.

namespace soundtest {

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

} // namespace soundtest
