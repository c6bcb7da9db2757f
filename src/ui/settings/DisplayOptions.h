#pragma once

#include "core/settings/OptionRecords.h"

class ControlPanelLink;
class DisplayWindow;

/// What applyDisplayOptions carries onto the display.
enum class DisplayScope {
    /// Everything the options say about the display: the thirty ticket-number
    /// labels (shown or hidden, numbered, coloured for the panel's backlight
    /// state), the colours of the fare cells and the clock cells, the strip's
    /// colours, fonts and "次は" settings, and last the panel's backlight state
    /// once more.
    All,
    /// The settings file's first pass at the start, straight from the file
    /// before the options dialog has taken its records: only the colours of
    /// the cells and the clock cells and the strip's colours and "次は"
    /// settings. The labels, the stop name's font and the backlight follow
    /// with All, from the values the dialog accepted.
    CellsAndStripColours,
};

/// Carries the display options of records 2 to 4 onto display. panel is the
/// control panel whose backlight state colours the labels and is applied
/// again; without one the labels turn black and no state is applied. A list
/// with nothing selected passes -1, which the strip copes with; only a check
/// value of 1 makes a font bold, not the grayed 2.
void applyDisplayOptions(DisplayWindow& display, const Settings::PanelInfo& labels,
                         const Settings::DegitInfo& cells, const Settings::ChimeiInfo& strip,
                         ControlPanelLink* panel, DisplayScope scope = DisplayScope::All);

/// Applies the panel's backlight state once more, so that the panel picture
/// and the label colour follow options just changed; without a selected button
/// the last state counts. Nothing without a panel.
void reapplyBacklight(ControlPanelLink* panel);
