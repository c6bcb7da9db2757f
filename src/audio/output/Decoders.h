#pragma once

#include "audio/output/Mixer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sound {

/// A wave, MP3 or other file that libsndfile (by its header) or libmpg123
/// reads, streamed and converted to stereo at outRate while it plays. Null
/// when the file cannot be read as sound; nothing is printed either way.
std::unique_ptr<Source> openSoundFile(const QString& path, int outRate);

/// A standard MIDI file, bare or wrapped in RIFF (RMID), played through
/// FluidSynth with the General MIDI SoundFont, rendered at outRate while it
/// plays. Null when the file is no MIDI file or no SoundFont is installed.
std::unique_ptr<Source> openMidiFile(const QString& path, int outRate);

/// The samples of a sound file held in memory (a WAV, as a synthesiser
/// writes it), mixed down to mono 16-bit at the file's rate. False, with
/// nothing in samples, when bytes hold no sound libsndfile reads.
bool decodeMono16(const QByteArray& bytes, std::vector<int16_t>& samples, int& rate);

/// Loads the SoundFont into a synthesiser for rate on a background thread,
/// once, so that the first MIDI play does not wait for it; a play that comes
/// while it loads waits for that load instead of starting another.
void preloadMidi(int rate);
/// Off in a run that plays no sound (a capture): nothing is made ready for
/// a sound to come. preloadMidi then loads nothing, no route's speech is
/// synthesised ahead, and the end of the run waits for neither.
void setSoundsPrepared(bool on);
/// On unless set off.
bool soundsPrepared();
/// True once a synthesiser for rate has been loaded.
bool midiReady(int rate);
/// How many times the SoundFont has been loaded in this run.
int midiSoundFontLoads();
/// Frees the synthesisers that no play holds, as if none had been loaded
/// (for measuring a first play).
void dropIdleMidiSynths();

/// Sound already in memory (interleaved float frames of channels channels at
/// rate), converted to stereo at outRate. For generated sound such as speech.
/// Null when the format cannot be converted.
std::unique_ptr<Source> makeBufferSource(std::vector<float> interleaved, int channels, int rate,
                                         int outRate);

/// Mono 16-bit sound that may still be growing: a synthesis appends on its
/// thread while the audio thread plays what is there.
class SampleFeed {
public:
    explicit SampleFeed(int rate) : m_rate(rate) {}
    int rate() const { return m_rate; }
    void append(const int16_t* samples, size_t count);
    /// Nothing more comes.
    void finish();
    bool finished() const;
    /// Copies up to count samples from sample at into out; how many.
    size_t read(size_t at, int16_t* out, size_t count) const;

private:
    const int m_rate;
    mutable std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    bool m_finished = false;
};

/// Plays feed at gain (full scale 1), converted to stereo at outRate. While
/// the feed waits for more, the source plays silence; it ends with the
/// feed. Null when the format cannot be converted.
std::unique_ptr<Source> makeFeedSource(std::shared_ptr<const SampleFeed> feed, float gain,
                                       int outRate);

/// Mono 16-bit sound kept in memory losslessly compressed (FLAC), for sound
/// held for later plays: speech with its pauses takes a fraction of its raw
/// size, and plays back sample for sample as it was made.
class PackedSound {
public:
    /// Null when samples is empty or rate is not positive. Where FLAC cannot
    /// be written, the samples are kept as they are.
    static std::shared_ptr<const PackedSound> pack(const std::vector<int16_t>& samples, int rate);

    int rate() const { return m_rate; }
    size_t frames() const { return m_frames; }
    /// Memory the packed sound takes.
    size_t bytes() const { return static_cast<size_t>(m_data.size()); }
    /// The samples as they were packed; empty when they cannot be read back.
    std::vector<int16_t> unpack() const;

    /// How the samples are kept.
    const QByteArray& data() const { return m_data; }
    bool compressed() const { return m_compressed; }

private:
    QByteArray m_data;
    int m_rate = 0;
    size_t m_frames = 0;
    bool m_compressed = false;
};

/// Plays sound at gain (full scale 1), converted to stereo at outRate and
/// unpacked as it plays. Null when the format cannot be converted.
std::unique_ptr<Source> makePackedSource(std::shared_ptr<const PackedSound> sound, float gain,
                                         int outRate);

/// The General MIDI SoundFont used for MIDI files; empty when none is
/// installed.
QString soundFontPath();

} // namespace sound
