#include "ui/settings/DisplayOptions.h"

#include "core/settings/Options.h"
#include "core/unit/BacklightChoice.h"
#include "core/unit/DisplaySurface.h"
#include "core/unit/UnitModel.h"
#include "ui/backlight/Backlight.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/display/StopNameStrip.h"

#include <QLabel>

namespace {

/// The label colour of backlight state (0 OFF, 1 ON1, 2 ON2); black when no
/// state is selected.
platform::OleColor labelColour(const Settings::PanelInfo& labels, int16_t state) {
    return state >= 0 && state <= 2 ? BacklightChoice::labelColour(labels, state) : 0;
}

} // namespace

void applyDisplayOptions(DisplayWindow& display, const Settings::PanelInfo& labels,
                         const Settings::DegitInfo& cells, const Settings::ChimeiInfo& strip,
                         ControlPanelLink* panel, DisplayScope scope) {
    constexpr int kCells = kModel417.fareCells;
    const bool all = scope == DisplayScope::All;

    if (all) {
        // Any value but unchecked shows the labels, as their options page does.
        const bool showLabels = labels.autoSeiriNum != 0;
        for (int n = 1; n <= kCells; ++n) {
            display.ticketLabels[static_cast<size_t>(n)]->setVisible(showLabels);
        }
        Model417::numberTicketLabels(display, labels.seiriNumMode, labels.leadingZero);
        const int16_t state = panel != nullptr ? panel->backlightState() : -1;
        Backlight::setLabelColour(display, labelColour(labels, state));
    }

    // The cells and the strip take their look through the display's own
    // interface; a first pass of the load keeps the strip's faces as they are.
    DisplayStyle style = displayStyle(cells, strip);
    if (!all) {
        style.fontMode = display.stopNameStrip->FontMode();
        style.fontBold = display.stopNameStrip->FontBold();
    }
    display.applyStyle(style);

    if (all) {
        reapplyBacklight(panel);
    }
}

void reapplyBacklight(ControlPanelLink* panel) {
    if (panel != nullptr) {
        const int16_t state = panel->backlightState();
        panel->applyBacklight(state == 0 || state == 1 ? state : 2);
    }
}
