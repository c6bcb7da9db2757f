#pragma once

#include <QString>

namespace platform {

/// The folder of what `cmake --install` puts beside the programs (the demo
/// routes, the voice): share/fare417 of the prefix the program runs from,
/// found from the program's own folder, so that a copy installed under any
/// prefix (/usr, ~/.local, a temporary one) finds its own data.
QString installedDataFolder();
/// The same for a program installed in programFolder.
QString installedDataFolder(const QString& programFolder);

/// The demo routes of the installed copy: samples/ of installedDataFolder.
QString installedSamplesFolder();

/// The voices installed with a program in programFolder: voice/ of its
/// installedDataFolder.
QString installedVoiceFolder(const QString& programFolder);

} // namespace platform
