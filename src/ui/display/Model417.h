#pragma once

#include "core/platform/OleColor.h"
#include "core/unit/UnitModel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class DisplayWindow;

/// The routines that know the model 417 panel: the numbering of the
/// ticket-number labels and the model's defaults, on the display window they
/// are given.
namespace Model417 {

/// Number of ticket-number label modes (the options' numbering list).
constexpr int16_t kSeiriModeCount = 12;

/// What numberTicketLabels writes for a mode: the font of label 1 and the
/// captions of labels 1..fareCells in the order they are written (nullopt: the label
/// keeps its caption). Index 0 is unused.
struct SeiriPlan {
    QString label1Font;
    std::array<std::optional<QString>, kModel417.fareCells + 1> captions;
};

/// The plan of numberTicketLabels(mode, zeroFill).
SeiriPlan seiriPlan(int16_t mode, int16_t zeroFill);

/// A ticket number as a label shows it: full-width digits, two of them with
/// a leading zero when zeroFill is set.
QString seiriNumberText(int number, bool zeroFill);

/// The full-width form of the printable ASCII characters of text (the space
/// becomes the ideographic space); other characters stay.
QString toWide(const QString& text);

/// The text of the error box of a failed numberTicketLabels.
QString seiriErrorText(int32_t number, const QString& description);
inline const QString kSeiriErrorTitle = QStringLiteral("エラー！");

/// Writes the thirty label captions and the font of label 1 for mode, with
/// two-digit numbers when zeroFill is non-zero. A failure ends it with an
/// error box; the labels written so far stay.
void numberTicketLabels(DisplayWindow& form, int16_t mode, int16_t zeroFill);

/// The options this model presets at every start: the ticket-number labels
/// shown, white with the backlight off and light green with it on.
struct OptionDefaults {
    bool showSeiriLabels = true;
    platform::OleColor seiriColourOff = platform::rgb(255, 255, 255);
    platform::OleColor seiriColourOn1 = platform::rgb(192, 255, 192);
    platform::OleColor seiriColourOn2 = platform::rgb(192, 255, 192);
};
inline constexpr OptionDefaults kOptionDefaults{};

/// The model's defaults on the display, applied at every start after the
/// options took theirs and before the settings file is read: the labels in
/// mode 0 without zero fill and the one panel picture for all three backlight
/// states.
void applyModelDefaults(DisplayWindow& form);

} // namespace Model417
