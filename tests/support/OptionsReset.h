#pragma once

#include "settings/frmOption.h"
#include "settings/mdlIniIoEx.h"

#include <QPushButton>

/// Puts the one options dialog of the run back to its defaults, as a fresh
/// start without a settings file has them: a new dialog's values go through
/// the settings buffer into the one in use.
inline void resetOptions() {
    mdlIniIoEx::buffer() = mdlIniIoEx::SettingsBuffer{};
    {
        frmOption fresh;
        fresh.GetOptionInfo();
    }
    options().SetOptionInfo();
    options().Option1[0]->setChecked(true);
    mdlIniIoEx::buffer() = mdlIniIoEx::SettingsBuffer{};
}
