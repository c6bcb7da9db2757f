/*
 * Keeps the display window's choices in the extra settings: its mode, the fit of full screen, the
 * key colour, the panel's zoom and the recent routes. Each choice has a reader that falls back to
 * a default when the path, the file or the key is missing, and two writers: one that writes its
 * own keys and returns the result, and one for a change during a run, which first asks whether the
 * run writes at all and then passes a failure on to Settings. No state is held here: each call
 * goes to the file again, so the caller supplies the path and keeps the value.
 */
#include "app/DisplaySettings.h"

#include "core/settings/IniFile.h"
#include "core/unit/UnitModel.h"
#include "core/unit/UnitScale.h"
#include "ui/common/MsgBox.h"
#include "ui/settings/SettingsStore.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <cerrno>

namespace DisplaySettings {

namespace {

// Readers and writers share these keys; a renamed one is no longer found in files already written,
// and the choice falls back to its default.
constexpr char kScaleKey[] = "Display/Scale";
constexpr char kFullScreenKey[] = "Display/FullScreen";
constexpr char kFullScreenFittedKey[] = "Display/FullScreenFit";
constexpr char kKeyColorKey[] = "Display/KeyColor";
constexpr char kNoKeyColor[] = "none";
constexpr char kPanelZoomKey[] = "Display/PanelZoom";

// The size that firstStart has UnitScale fit into the screen's free area.
constexpr QSize kUnit = kModel417.size;

/// The keys of the list's place i, from 1.
QString recentRouteKey(int i) {
    // Place 1 gives "Recent/Route1", whose folder stands under "Recent/Folder1": the number alone
    // ties the two together.
    return QStringLiteral("Recent/Route%1").arg(i);
}
QString recentFolderKey(int i) {
    return QStringLiteral("Recent/Folder%1").arg(i);
}

/// What the run keeps no settings of, or was started by a script for.
bool writesNothing() {
    // Either condition is enough. The writers that ask this then return true, since leaving the
    // file alone is no failure.
    return !Settings::keepsSettings() || platform::nobodyWaits();
}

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
    // Either key alone makes a mode; with neither, the caller gets nothing and can tell this from
    // a mode kept at 1x.
    if (scale == ini.end() && fullScreen == ini.end()) {
        return std::nullopt;
    }
    bool ok = false;
    // ok stays false when the key is missing, and toInt clears it for text that is no number, so
    // both cases take scaleWhenNone below. A number out of range is clamped instead: "0" becomes
    // kMinScale. scaleWhenNone itself is not clamped.
    const int value = scale != ini.end() ? scale->second.toInt(&ok) : 0;
    Mode mode;
    mode.scale =
        ok ? std::clamp(value, UnitScale::kMinScale, UnitScale::kMaxChosenScale) : scaleWhenNone;
    mode.fullScreen = fullScreen != ini.end() && IniFile::toBool(fullScreen->second);
    return mode;
}

platform::WriteResult writeFile(const QString& path, const Mode& mode) {
    if (path.isEmpty()) {
        // Without a path there is nothing to open, so the result carries ENOENT for the Prepare
        // step and IniFile is not called.
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    return IniFile::write(path,
                          {{QLatin1String(kScaleKey), QString::number(mode.scale)},
                           {QLatin1String(kFullScreenKey),
                            mode.fullScreen ? QStringLiteral("true") : QStringLiteral("false")}});
}

bool write(const QString& path, const Mode& mode) {
    // Asked before the path: a run that keeps no settings gets true even with an empty path. An
    // empty path otherwise gives false without a message, which only a failed write brings.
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

bool readFullScreenFitted(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return false;
    }
    const IniFile::Values ini = IniFile::read(path);
    const auto fitted = ini.find(QLatin1String(kFullScreenFittedKey));
    return fitted != ini.end() && IniFile::toBool(fitted->second);
}

platform::WriteResult writeFullScreenFittedFile(const QString& path, bool fitted) {
    if (path.isEmpty()) {
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    return IniFile::write(path, {{QLatin1String(kFullScreenFittedKey),
                                  fitted ? QStringLiteral("true") : QStringLiteral("false")}});
}

bool writeFullScreenFitted(const QString& path, bool fitted) {
    if (!Settings::keepsSettings()) {
        return true;
    }
    if (path.isEmpty()) {
        return false;
    }
    const platform::WriteResult result = writeFullScreenFittedFile(path, fitted);
    if (!result.ok()) {
        Settings::tellExtraSettingsNotKept(path, result);
    }
    return result.ok();
}

QString keyColorText(const QColor& colour) {
    // Comes first because name() of an invalid colour is "#000000", which would be read back as a
    // black key colour.
    if (!colour.isValid()) {
        return QLatin1String(kNoKeyColor);
    }
    for (const NamedKeyColor& named : {kKeyGreen, kKeyBlue, kKeyMagenta}) {
        // toRgb() brings a colour given as HSV, say, to the form of the named ones, as QColor's
        // comparison also looks at the colour model. Alpha counts here too, but HexRgb below drops
        // it.
        if (named.colour == colour.toRgb()) {
            return QLatin1String(named.name);
        }
    }
    return colour.name(QColor::HexRgb);
}

QColor keyColorOf(const QString& text) {
    const QString t = text.trimmed().toLower();
    for (const NamedKeyColor& named : {kKeyGreen, kKeyBlue, kKeyMagenta}) {
        if (t == QLatin1String(named.name)) {
            return named.colour;
        }
    }
    // "#rrggbb" alone: QColor would also take names and other forms, which
    // the file never holds.
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-f]{6}$"));
    // For "#102030", mid(1) leaves "102030", read in base 16 as red 16, green 32, blue 48; fromRgb
    // makes it opaque. "none" needs no case of its own: it fails the pattern and gives the invalid
    // colour.
    return hex.match(t).hasMatch() ? QColor::fromRgb(t.mid(1).toUInt(nullptr, 16)) : QColor();
}

QColor readKeyColor(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    const IniFile::Values ini = IniFile::read(path);
    const auto key = ini.find(QLatin1String(kKeyColorKey));
    return key != ini.end() ? keyColorOf(key->second) : QColor();
}

platform::WriteResult writeKeyColorFile(const QString& path, const QColor& colour) {
    if (path.isEmpty()) {
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    return IniFile::write(path, {{QLatin1String(kKeyColorKey), keyColorText(colour)}});
}

bool writeKeyColor(const QString& path, const QColor& colour) {
    if (writesNothing()) {
        return true;
    }
    if (path.isEmpty()) {
        return false;
    }
    const platform::WriteResult result = writeKeyColorFile(path, colour);
    if (!result.ok()) {
        Settings::tellExtraSettingsNotKept(path, result);
    }
    return result.ok();
}

bool readPanelFollowsScale(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return false;
    }
    const IniFile::Values ini = IniFile::read(path);
    const auto key = ini.find(QLatin1String(kPanelZoomKey));
    return key != ini.end() && IniFile::toBool(key->second);
}

platform::WriteResult writePanelFollowsScaleFile(const QString& path, bool follows) {
    if (path.isEmpty()) {
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    return IniFile::write(path, {{QLatin1String(kPanelZoomKey),
                                  follows ? QStringLiteral("true") : QStringLiteral("false")}});
}

bool writePanelFollowsScale(const QString& path, bool follows) {
    if (writesNothing()) {
        return true;
    }
    if (path.isEmpty()) {
        return false;
    }
    const platform::WriteResult result = writePanelFollowsScaleFile(path, follows);
    if (!result.ok()) {
        Settings::tellExtraSettingsNotKept(path, result);
    }
    return result.ok();
}

RecentRoutes readRecent(const QString& path) {
    RecentRoutes list;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return list;
    }
    const IniFile::Values ini = IniFile::read(path);
    // Looks at all places rather than stopping at the first empty one, so gaps close up: with only
    // places 1 and 3 filled, the list has two entries in that order.
    for (int i = 1; i <= kMaxRecentRoutes; ++i) {
        const auto route = ini.find(recentRouteKey(i));
        if (route == ini.end() || route->second.isEmpty()) {
            continue;
        }
        const auto folder = ini.find(recentFolderKey(i));
        // A route whose folder key is missing is kept, with an empty folder.
        list.push_back({folder != ini.end() ? folder->second : QString(), route->second});
    }
    return list;
}

RecentRoutes withRecent(RecentRoutes list, const RecentRoute& set) {
    // Removing the equal entry first keeps the list free of a double and saves a place: with 8
    // entries, setting the fifth again gives 7, then 8, and none is lost. A new route makes 9, and
    // the resize drops the last, the oldest. The same route number from another folder is a
    // different entry.
    std::erase(list, set);
    list.insert(list.begin(), set);
    if (list.size() > static_cast<size_t>(kMaxRecentRoutes)) {
        list.resize(static_cast<size_t>(kMaxRecentRoutes));
    }
    return list;
}

platform::WriteResult writeRecentFile(const QString& path, const RecentRoutes& list) {
    if (path.isEmpty()) {
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    IniFile::Values values;
    // Goes through all places, not just the filled ones, because the write keeps keys it is not
    // given: with a list of two, places 3 to 8 would otherwise still hold older routes. readRecent
    // skips the emptied ones.
    for (int i = 1; i <= kMaxRecentRoutes; ++i) {
        const size_t at = static_cast<size_t>(i - 1);
        const bool filled = at < list.size();
        values[recentRouteKey(i)] = filled ? list[at].route : QString();
        values[recentFolderKey(i)] = filled ? list[at].folder : QString();
    }
    return IniFile::write(path, values);
}

bool writeRecent(const QString& path, const RecentRoutes& list) {
    if (writesNothing()) {
        return true;
    }
    if (path.isEmpty()) {
        return false;
    }
    const platform::WriteResult result = writeRecentFile(path, list);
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
    // availableGeometry leaves out what the system reserves, such as a task bar.
    return screen != nullptr ? firstStart(screen->availableGeometry().size()) : Mode{};
}

} // namespace DisplaySettings
