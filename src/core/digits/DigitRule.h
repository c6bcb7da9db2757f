#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

/// What a digit cell shows for a value: the zero rule, zero fill, shift and
/// the cut to the cell's positions. Plain logic, so it can be checked without a
/// window; FareCell paints the result.
namespace DigitRule {

/// Zero and minus-one rules of ZeroMode.
enum ZeroRule : int16_t {
    ZeroBlank = 0,         ///< 0 shows blank
    ZeroAndEmptyShown = 1, ///< 0 and the empty text show "0"
    MinusOneShownZero = 2, ///< -1 shows "0", 0 shows blank
    AllShownAsZero = 3,    ///< -1, 0 and the empty text all show "0"
    kZeroRuleCount = 4,
};

/// The display rules of one cell, as its properties hold them.
struct Rules {
    int keta = 4;
    int zeroMode = 0;
    int shift = 0;
    int fillZero = 0;
};

/// True when value is a number or a text that reads as one (leading and
/// trailing blanks allowed).
bool isNumeric(const QVariant& value);

/// The value as text, as the platform turns a number into text (5, -1, 2.5).
QString valueText(const QVariant& value);

/// The text the cell shows for value under rules: at most rules.keta
/// characters, the right-most ones. value itself is not changed.
QString shownText(const QVariant& value, const Rules& rules);

} // namespace DigitRule
