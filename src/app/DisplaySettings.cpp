#include "app/DisplaySettings.h"

#include "core/settings/IniFile.h"
#include "core/unit/UnitModel.h"
#include "core/unit/UnitScale.h"
#include "ui/settings/SettingsStore.h"

#include <QFileInfo>
#include <QScreen>
#include <algorithm>
#include <cerrno>

namespace DisplaySettings {

namespace {

constexpr char kScaleKey[] = "Display/Scale";
constexpr char kFullScreenKey[] = "Display/FullScreen";

constexpr QSize kUnit = kModel417.size;

} // namespace

QString pathBesideSettingsFile() {
    return Settings::extraSettingsPath();
}

std::optional<Mode> read(const QString& path, int scaleWhenNone) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    const IniFile::Values ini = IniFile::read(path);
    const auto scale = ini.find(QLatin1String(kScaleKey));
    const auto fullScreen = ini.find(QLatin1String(kFullScreenKey));
    if (scale == ini.end() && fullScreen == ini.end()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = scale != ini.end() ? scale->second.toInt(&ok) : 0;
    Mode mode;
    mode.scale =
        ok ? std::clamp(value, UnitScale::kMinScale, UnitScale::kMaxChosenScale) : scaleWhenNone;
    mode.fullScreen = fullScreen != ini.end() && IniFile::toBool(fullScreen->second);
    return mode;
}

platform::WriteResult writeFile(const QString& path, const Mode& mode) {
    if (path.isEmpty()) {
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    return IniFile::write(path,
                          {{QLatin1String(kScaleKey), QString::number(mode.scale)},
                           {QLatin1String(kFullScreenKey),
                            mode.fullScreen ? QStringLiteral("true") : QStringLiteral("false")}});
}

bool write(const QString& path, const Mode& mode) {
    if (!Settings::keepsSettings()) {
        return true;
    }
    if (path.isEmpty()) {
        return false; // a run without extra settings
    }
    const platform::WriteResult result = writeFile(path, mode);
    if (!result.ok()) {
        Settings::tellExtraSettingsNotKept(path, result);
    }
    return result.ok();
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
