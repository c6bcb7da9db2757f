#pragma once

#include "app/Windows.h"
#include "core/settings/OptionRecords.h"
#include "ui/display/DisplayWindow.h"
#include "ui/options/OptionsDialog.h"
#include "ui/panel/ControlPanel.h"

#include <QPushButton>

/// The system as the program builds it: the display window, the control panel
/// and the options dialog, wired to each other by Windows, at their defaults
/// and with an empty settings buffer. The load runs in start(), so that a test
/// can put its seams (speech, folders) in place first. A test's clock,
/// message boxes and companion dialogs are set up before this is built.
struct LoadedSystem {
    LoadedSystem() { Settings::buffer() = Settings::SettingsBuffer{}; }
    ~LoadedSystem() { Settings::buffer() = Settings::SettingsBuffer{}; }
    LoadedSystem(const LoadedSystem&) = delete;
    LoadedSystem& operator=(const LoadedSystem&) = delete;

    /// The display window's load, as the program starts.
    void start() { windows.start(); }

    Windows windows;
    DisplayWindow& form = windows.display;
    ControlPanel& panel = windows.panel;
    OptionsDialog& opt = windows.options;
};

/// Puts an options dialog back to its defaults, as a fresh start without a
/// settings file has them: a new dialog's values go through the settings
/// buffer into it.
inline void resetOptions(OptionsDialog& opt) {
    Settings::buffer() = Settings::SettingsBuffer{};
    {
        OptionsDialog fresh;
        fresh.captureSettings();
    }
    opt.restoreSettings();
    opt.pageButtons[0]->setChecked(true);
    Settings::buffer() = Settings::SettingsBuffer{};
}
