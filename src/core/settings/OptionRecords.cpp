/*
 * Holds the settings buffer, created on the first call of buffer(), and maps sound box numbers to
 * fields of the sound record.
 */
#include "core/settings/OptionRecords.h"

namespace Settings {

SettingsBuffer& buffer() {
    static SettingsBuffer instance;
    return instance;
}

QString soundFile(const SoundInfo& sound, int index) {
    switch (index) {
    case 0:
        return sound.routeSound;
    case 1:
        return sound.resetSound;
    case 3:
        return sound.tapeSound;
    case 4:
    case 5:
    case 6:
        // Boxes 4 to 6 are elements 0 to 2, so index 5 gives element 1.
        return sound.tapeSoundByFlag[static_cast<size_t>(index - 4)];
    case 7:
        return sound.stepSound;
    case 8:
    case 9:
    case 10:
        return sound.stepSoundByValue[static_cast<size_t>(index - 8)];
    default:
        return QString();
    }
}

} // namespace Settings
