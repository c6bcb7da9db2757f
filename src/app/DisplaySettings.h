#pragma once

#include "core/platform/FileSet.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QScreen;

/// How the display window shows the unit, kept in extra settings of their own
/// ("417.ini" beside the settings file, in QSettings' INI form: IniFile), so
/// that the settings file keeps its bytes.
namespace DisplaySettings {

struct Mode {
    int scale = 1; ///< 1..3
    bool fullScreen = false;
    bool operator==(const Mode&) const = default;
};

/// The extra settings beside the settings file, in the same folder.
QString pathBesideSettingsFile();

/// What the file keeps; nothing when the file is missing or keeps neither
/// key. A scale out of range is brought into 1..3; a file edited by hand to
/// keep full screen alone (or a scale that is no number) takes
/// scaleWhenNone, so that its full screen is not lost with the scale.
std::optional<Mode> read(const QString& path, int scaleWhenNone = Mode{}.scale);
/// Writes mode into the file at path, keeping what else the file holds; on
/// failure the old file stays as it was.
platform::WriteResult writeFile(const QString& path, const Mode& mode);
/// A change of the mode in a run: writes it, unless the run keeps no settings
/// (Settings::keepsSettings()), when nothing is written. A failure is told
/// to the operator once in a run (Settings::tellExtraSettingsNotKept); false
/// then.
bool write(const QString& path, const Mode& mode);

/// Whether full screen fits the unit to the screen (DisplayWindow::
/// fullScreenFitted) as the file keeps it; false when the file keeps
/// nothing of it or is missing.
bool readFullScreenFitted(const QString& path);
/// Writes the choice into the file, keeping what else it holds.
platform::WriteResult writeFullScreenFittedFile(const QString& path, bool fitted);
/// A change of the choice in a run, as write() does for the mode.
bool writeFullScreenFitted(const QString& path, bool fitted);

/// The key colours the menu offers by name, as the file keeps them.
struct NamedKeyColor {
    const char* name;
    QColor colour;
};
inline const NamedKeyColor kKeyGreen{"green", QColor(0, 255, 0)};
inline const NamedKeyColor kKeyBlue{"blue", QColor(0, 0, 255)};
inline const NamedKeyColor kKeyMagenta{"magenta", QColor(255, 0, 255)};

/// The text the file keeps for a key colour: "none", a name above, or
/// "#rrggbb" for another one.
QString keyColorText(const QColor& colour);
/// The colour of such a text; invalid (none) for "none" and for a text that
/// is neither a name above nor "#rrggbb".
QColor keyColorOf(const QString& text);
/// The key colour the file keeps; invalid when it keeps none or the file is
/// missing.
QColor readKeyColor(const QString& path);
/// Writes the key colour into the file, keeping what else it holds.
platform::WriteResult writeKeyColorFile(const QString& path, const QColor& colour);
/// A change of the key colour in a run, as write() does for the mode.
bool writeKeyColor(const QString& path, const QColor& colour);

/// Whether the control panel and the dialogs are zoomed to the display's
/// scale ("パネルも拡大") rather than to the screen's density; false when the
/// file keeps nothing or the file is missing.
bool readPanelFollowsScale(const QString& path);
/// Writes that choice into the file, keeping what else it holds.
platform::WriteResult writePanelFollowsScaleFile(const QString& path, bool follows);
/// A change of that choice in a run, as writeKeyColor() does for its colour.
bool writePanelFollowsScale(const QString& path, bool follows);

/// A route set in a run, and the fare folder it was found in.
struct RecentRoute {
    QString folder;
    QString route;
    bool operator==(const RecentRoute&) const = default;
};
using RecentRoutes = std::vector<RecentRoute>;

/// How many routes the list keeps.
inline constexpr int kMaxRecentRoutes = 8;

/// The routes last set, newest first, as the file keeps them; none when the
/// file is missing. Entries without a route are skipped.
RecentRoutes readRecent(const QString& path);
/// list with set in front: an earlier entry of the same route and folder
/// goes, and the oldest beyond kMaxRecentRoutes.
RecentRoutes withRecent(RecentRoutes list, const RecentRoute& set);
/// Writes the list into the file at path, keeping what else the file holds;
/// the places of the list it does not fill are emptied.
platform::WriteResult writeRecentFile(const QString& path, const RecentRoutes& list);
/// A change of the list in a run: as write() does for the mode, and nothing
/// either in a run made by a script (a capture, where nobody waits).
bool writeRecent(const QString& path, const RecentRoutes& list);

/// The mode of a first start on a screen whose free area is available (see
/// UnitScale::firstStart): a scale that fits, not full screen.
Mode firstStart(QSize available);
/// The same for the screen a window is on; 1x without a screen.
Mode firstStart(const QScreen* screen);

} // namespace DisplaySettings
