/*
 * Brings out-of-range voice settings to the nearest limit, in a copy: speed 250 becomes 200.
 */
#include "audio/speech/VoiceSettings.h"

#include <algorithm>

namespace speech {

VoiceSettings VoiceSettings::clamped() const {
    VoiceSettings s;
    s.speed = std::clamp(speed, kSpeedMin, kSpeedMax);
    s.pitch = std::clamp(pitch, kPitchMin, kPitchMax);
    s.volume = std::clamp(volume, kVolumeMin, kVolumeMax);
    // An id has no range, so even an unknown one is kept.
    s.voice = voice;
    return s;
}

} // namespace speech
