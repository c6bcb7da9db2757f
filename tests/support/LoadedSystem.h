#pragma once

#include "app/Windows.h"
#include "display/Form1.h"
#include "farerun/frmCtl.h"
#include "settings/OptionRecords.h"
#include "settings/frmOption.h"

#include <QPushButton>

/// The system as the program builds it: the display window, the control panel
/// and the options dialog, wired to each other by Windows, at their defaults
/// and with an empty settings buffer. The load runs in start(), so that a test
/// can put its seams (speech, folders) in place first. A test's clock,
/// message boxes and companion dialogs are set up before this is built.
struct LoadedSystem {
    LoadedSystem() { mdlIniIoEx::buffer() = mdlIniIoEx::SettingsBuffer{}; }
    ~LoadedSystem() { mdlIniIoEx::buffer() = mdlIniIoEx::SettingsBuffer{}; }
    LoadedSystem(const LoadedSystem&) = delete;
    LoadedSystem& operator=(const LoadedSystem&) = delete;

    /// The display window's load, as the program starts.
    void start() { windows.start(); }

    Windows windows;
    Form1& form = windows.display;
    frmCtl& panel = windows.panel;
    frmOption& opt = windows.options;
};

/// Puts an options dialog back to its defaults, as a fresh start without a
/// settings file has them: a new dialog's values go through the settings
/// buffer into it.
inline void resetOptions(frmOption& opt) {
    mdlIniIoEx::buffer() = mdlIniIoEx::SettingsBuffer{};
    {
        frmOption fresh;
        fresh.GetOptionInfo();
    }
    opt.SetOptionInfo();
    opt.Option1[0]->setChecked(true);
    mdlIniIoEx::buffer() = mdlIniIoEx::SettingsBuffer{};
}
