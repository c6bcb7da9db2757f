#pragma once

#include <QString>
#include <cstdint>

/// Every sound of the system, on the channels "S1" to "S4". Each channel owns
/// at most one open media device, named after the program and the channel.
namespace SoundChannels {

/// Plays the file at path on channel alias. With wait non-zero it returns
/// when the sound has ended and then sleeps pause milliseconds; with wait 0
/// it returns at once. An empty or missing path leaves the channel as it
/// was; any other failure leaves it closed. No box is shown: the failure
/// is kept as lastProblem().
void play(const QString& path, const QString& alias, const int16_t& wait, const int16_t& pause);

/// The last sound of the run that could not be played or heard, and why;
/// empty while every sound has played.
QString lastProblem();
/// For tests: as at the start of a run.
void forgetLastProblem();

/// True when play() takes path for a MIDI sequence (by its last three
/// characters, as it chooses the device), which needs the SoundFont.
bool playsAsMidi(const QString& path);

/// Closes the four channels, whether open or not.
void closeAll();

/// The media device alias of a channel: the program's base name followed by
/// the channel ("417S1").
QString deviceAlias(const QString& channel);

/// The alias of a channel for the program file programFile: the letters,
/// digits and "_" of its base name (a name with spaces or quotes must still
/// be one word of a command), or "417" when none is left, then the channel.
QString deviceAliasOf(const QString& programFile, const QString& channel);

} // namespace SoundChannels
