#pragma once

#include "sound/Mixer.h"

#include <QString>
#include <memory>
#include <vector>

namespace sound {

/// A wave, MP3 or other file that libsndfile (by its header) or libmpg123
/// reads, streamed and converted to stereo at outRate while it plays. Null
/// when the file cannot be read as sound; nothing is printed either way.
std::unique_ptr<Source> openSoundFile(const QString& path, int outRate);

/// A standard MIDI file played through FluidSynth with the General MIDI
/// SoundFont, rendered at outRate while it plays. Null when the file is no
/// standard MIDI file or no SoundFont is installed.
std::unique_ptr<Source> openMidiFile(const QString& path, int outRate);

/// Sound already in memory (interleaved float frames of channels channels at
/// rate), converted to stereo at outRate. For generated sound such as speech.
/// Null when the format cannot be converted.
std::unique_ptr<Source> makeBufferSource(std::vector<float> interleaved, int channels, int rate,
                                         int outRate);

/// The General MIDI SoundFont used for MIDI files; empty when none is
/// installed.
QString soundFontPath();

} // namespace sound
