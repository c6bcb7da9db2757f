// The sound openers on any file: a wave or MP3 file through the file
// decoder, a MIDI file through the synthesiser, each read for a while,
// rewound and read again.
#include "FuzzCase.h"
#include "audio/output/Decoders.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 1024;
constexpr int kReads = 12;

void play(sound::Source& source) {
    std::vector<float> out(static_cast<size_t>(kFrames) * sound::kMixChannels);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kReads; ++i) {
            const int got = source.read(out.data(), kFrames);
            FUZZ_CHECK(got >= 0 && got <= kFrames);
            if (got == 0) {
                break;
            }
        }
        if (!source.rewind()) {
            break;
        }
    }
}

} // namespace

/// Input: the first byte picks the name's ending (which the player goes
/// by), the rest is the file.
FUZZ_CASE(sound_open) {
    if (size < 1) {
        return;
    }
    static const char* const kNames[] = {"s.wav", "s.mp3", "s.mid"};
    const char* name = kNames[data[0] % 3];
    const QString path = fuzz::writeScratch(
        QString::fromLatin1(name), QByteArrayView(data + 1, static_cast<qsizetype>(size - 1)));
    if (path.isEmpty()) {
        return;
    }
    if (auto source = sound::openSoundFile(path, kRate)) {
        play(*source);
    }
    if (auto source = sound::openMidiFile(path, kRate)) {
        play(*source);
    }
}
