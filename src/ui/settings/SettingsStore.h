#pragma once

#include "core/platform/FileSet.h"
#include "core/platform/RunError.h"
#include "core/settings/OptionFields.h"
#include "core/settings/OptionRecords.h"
#include "core/settings/Options.h"

#include <QString>
#include <span>

/// The settings file of the run: where it lives, its load at the start and its
/// save at the end. The settings buffer holds one instance of each record in
/// the file's field order; only the capture and restore procedures of the
/// three windows and the file codec touch it. The rest of the system reads the
/// options as records handed out by the options dialog.
class DisplayWindow;
class OptionsDialog;

namespace Settings {

/// The windows whose state the settings file keeps. The display window and
/// the control panel may be missing; their parts are then skipped.
struct SettingsWindows {
    OptionsDialog& options;
    DisplayWindow* display = nullptr;
    ControlPanelLink* panel = nullptr;
    /// The options kept in the extra settings.
    std::span<const ExtraOption> extraOptions = kExtraOptions;
};

/// A failure of the settings load or save, or of a restore procedure, with
/// the number and description that the error box shows.
class SettingsError : public platform::RunError {
public:
    explicit SettingsError(int number, const QString& detail = QString())
        : platform::RunError(number), m_detail(detail) {}
    /// What the error was about (a path, a control), for the developer.
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

/// The text of the error box of the load and the save.
QString errorMessage(int number, const QString& description);

/// The settings file: the executable's folder, its name without the
/// extension, then ".in4", unless the run names its own. When the program's
/// folder is not writable, the same name in the user's configuration folder
/// (~/.config/417/).
QString settingsFilePath();
/// The extra settings, "417.ini" in the settings file's folder, in QSettings'
/// INI form (IniFile): what the settings file, whose bytes are fixed, has no
/// room for. Empty when there is no settings file name.
QString extraSettingsPath();
/// The settings file this run reads and writes (the command line's
/// --settings); an empty path goes back to the one beside the program.
void setSettingsFile(const QString& path);
/// The program file the settings file is named after. Tests point it into a
/// temporary folder; an empty path goes back to the running executable.
void setExecutablePath(const QString& path);

/// Whether this run writes its settings at all. A run the operator started
/// beside another on the same settings file keeps none (SettingsLock):
/// SaveSettings and the display mode's changes then write nothing. True
/// until set otherwise.
bool keepsSettings();
void setKeepsSettings(bool keeps);

/// Tells the operator that the extra settings at path could not be written
/// and why, in an error box, once in a run: a later failure is not told
/// again. The old file stays as it was.
void tellExtraSettingsNotKept(const QString& path, const platform::WriteResult& result);
/// The error box's text for that.
QString extraSettingsNotKeptText(const QString& path, int number);
/// For tests: the next failure is told again.
void forgetExtraSettingsTold();

/// Writes the settings file at exit: captures the fare cells' formats, the
/// options dialog, the control panel and the display window, then replaces
/// the file. A failure shows the error box; the old file then stays as it was.
/// The options of windows.extraOptions then go into the extra settings; a
/// failure there is told once (tellExtraSettingsNotKept). Nothing happens in
/// a run that keeps no settings.
void SaveSettings(const SettingsWindows& windows);
/// Reads the settings file as the last step of the start, with the options of
/// windows.extraOptions from the extra settings, and applies it to the
/// cells, the strip, the options dialog and both windows. No file: nothing
/// happens. Any other failure shows the error box and skips the rest.
void LoadSettings(const SettingsWindows& windows);

} // namespace Settings
