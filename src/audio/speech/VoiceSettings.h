#pragma once

#include <QString>

namespace speech {

/// How the voice sounds; the adjusting dialog edits it, the engine reads it
/// at each synthesis.
struct VoiceSettings {
    static constexpr int kSpeedMin = 50; ///< percent of the voice's own pace
    static constexpr int kSpeedMax = 200;
    static constexpr int kSpeedDefault = 100;
    static constexpr int kPitchMin = -12; ///< half-tones up or down
    static constexpr int kPitchMax = 12;
    static constexpr int kPitchDefault = 0;
    static constexpr int kVolumeMin = 0; ///< percent of full level
    static constexpr int kVolumeMax = 100;
    static constexpr int kVolumeDefault = 100;

    int speed = kSpeedDefault;
    int pitch = kPitchDefault;
    int volume = kVolumeDefault;
    /// The installed voice by its id (the voice file's base name, such as
    /// "mei_happy"); empty for the engine's own default voice.
    QString voice;

    /// The same settings with every value inside its range.
    VoiceSettings clamped() const;
    bool operator==(const VoiceSettings&) const = default;
};

} // namespace speech
