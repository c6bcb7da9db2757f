#pragma once

#include "core/platform/OleColor.h"
#include "core/settings/OptionRecords.h"

#include <QString>
#include <cstdint>
#include <optional>

/// What a backlight state (0 "OFF", 1 "ON1", 2 "ON2") shows, as the options
/// choose it: the ticket-number colour and whether the operator's own panel
/// picture replaces the built-in one.
namespace BacklightChoice {

/// Backlight states, the index of the control panel's Option4 buttons.
inline constexpr int16_t kStateCount = 3;

/// The ticket-number colour of state.
platform::OleColor labelColour(const Settings::PanelInfo& panel, int16_t state);

/// The operator's picture file of state, when the options choose pictures
/// per state and the operator's own for this one; nothing for the built-in
/// picture.
std::optional<QString> userPicture(const Settings::PanelInfo& panel, int16_t state);

} // namespace BacklightChoice
