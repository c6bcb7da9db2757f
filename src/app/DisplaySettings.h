#pragma once

#include <QSize>
#include <QString>
#include <optional>

class QScreen;

/// How the display window shows the unit, kept in extra settings of their own
/// ("417.ini" beside the settings file, read and written by QSettings), so
/// that the settings file keeps its bytes.
namespace DisplaySettings {

struct Mode {
    int scale = 1; ///< 1..3
    bool fullScreen = false;
    bool operator==(const Mode&) const = default;
};

/// The extra settings beside the settings file, in the same folder.
QString pathBesideSettingsFile();

/// What the file keeps; nothing when the file or its scale is missing. A
/// scale out of range is brought into 1..3.
std::optional<Mode> read(const QString& path);
/// Writes mode; false when the file cannot be written.
bool write(const QString& path, const Mode& mode);

/// The mode of a first start on a screen whose free area is available (see
/// UnitScale::firstStart): a scale that fits, not full screen.
Mode firstStart(QSize available);
/// The same for the screen a window is on; 1x without a screen.
Mode firstStart(const QScreen* screen);

} // namespace DisplaySettings
