#include "app/DisplaySettings.h"

#include "core/unit/UnitModel.h"
#include "core/unit/UnitScale.h"
#include "ui/settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <algorithm>

namespace DisplaySettings {

namespace {

constexpr char kScaleKey[] = "Display/Scale";
constexpr char kFullScreenKey[] = "Display/FullScreen";

constexpr QSize kUnit = kModel417.size;

} // namespace

QString pathBesideSettingsFile() {
    return Settings::extraSettingsPath();
}

std::optional<Mode> read(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    const QSettings ini(path, QSettings::IniFormat);
    bool ok = false;
    const int scale = ini.value(QLatin1String(kScaleKey)).toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    Mode mode;
    mode.scale = std::clamp(scale, UnitScale::kMinScale, UnitScale::kMaxChosenScale);
    mode.fullScreen = ini.value(QLatin1String(kFullScreenKey), false).toBool();
    return mode;
}

bool write(const QString& path, const Mode& mode) {
    if (path.isEmpty()) {
        return false;
    }
    // The user's configuration folder may not exist before the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QLatin1String(kScaleKey), mode.scale);
    ini.setValue(QLatin1String(kFullScreenKey), mode.fullScreen);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

Mode firstStart(QSize available) {
    Mode mode;
    mode.scale = UnitScale::firstStart(kUnit, available);
    return mode;
}

Mode firstStart(const QScreen* screen) {
    return screen != nullptr ? firstStart(screen->availableGeometry().size()) : Mode{};
}

} // namespace DisplaySettings
