#pragma once

#include "core/settings/OptionRecords.h"

#include <QString>
#include <cstdint>

class QComboBox;
class SeirikenPreviewBox;

/// The options as the rest of the system reads them: records handed out by
/// the options dialog, read from its controls at the moment they are asked
/// for, so that a change the operator confirmed counts from the next use on.
class Options {
public:
    virtual ~Options() = default;

    virtual Settings::FolderInfo folderInfo() const = 0;
    virtual Settings::PanelInfo panelInfo() const = 0;
    virtual Settings::DegitInfo degitInfo() const = 0;
    virtual Settings::ChimeiInfo chimeiInfo() const = 0;
    virtual Settings::SoundInfo soundInfo() const = 0;
    virtual Settings::SeiriPrevInfo seiriPrevInfo() const = 0;

    /// Lets the operator change them: the options dialog, modal.
    virtual void edit() = 0;
};

/// What the options dialog and the settings file reach on the control panel,
/// which lies above them: its backlight state, the ticket preview's box and
/// company list, and its record of the settings file.
class ControlPanelLink {
public:
    virtual ~ControlPanelLink() = default;

    /// The backlight state selected on the panel: 0 "OFF", 1 "ON1", 2 "ON2",
    /// -1 when no button is selected.
    virtual int16_t backlightState() const = 0;
    /// Applies backlight state index as its button does.
    virtual void applyBacklight(int16_t index) = 0;

    /// picSeirikenPrev and the company list Combo1 below it.
    virtual SeirikenPreviewBox* previewBox() = 0;
    virtual QComboBox* companyList() = 0;

    /// Copies the panel into record 7 of the settings buffer, and back.
    virtual void captureSettings() = 0;
    virtual void restoreSettings() = 0;
};
