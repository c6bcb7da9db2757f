/*
 * Picks a backlight state's label colour and picture file by using the state as an array index.
 */
#include "core/unit/BacklightChoice.h"

#include <array>

namespace BacklightChoice {

using Settings::isSelected;

platform::OleColor labelColour(const Settings::PanelInfo& panel, int16_t state) {
    const std::array<platform::OleColor, kStateCount> colours{
        panel.seiriColourOff, panel.seiriColourOn1, panel.seiriColourOn2};
    // A negative state becomes a huge index in the cast, so at throws std::out_of_range for -1
    // just as for 3.
    return colours.at(static_cast<size_t>(state));
}

std::optional<QString> userPicture(const Settings::PanelInfo& panel, int16_t state) {
    // The options' "user picture" button of each state: Option3(6), (2), (5).
    const std::array<Settings::Flag, kStateCount> ownPicture{panel.offUser, panel.on1User,
                                                             panel.on2User};
    const size_t i = static_cast<size_t>(state);
    // With panelsPerState off, && stops before at, so no index is checked.
    if (isSelected(panel.panelsPerState) && isSelected(ownPicture.at(i))) {
        return panel.panelFile.at(i);
    }
    return std::nullopt;
}

} // namespace BacklightChoice
