#pragma once

#include <QColor>
#include <array>
#include <cstdint>

namespace platform {

/// The system keeps colours as 0x00BBGGRR, red in the low byte.
using OleColor = uint32_t;

inline QColor toQColor(OleColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline OleColor fromQColor(const QColor& c) {
    return static_cast<OleColor>(c.red()) | (static_cast<OleColor>(c.green()) << 8) |
           (static_cast<OleColor>(c.blue()) << 16);
}

/// A colour from its red, green and blue parts, as the system's tables give them.
constexpr OleColor rgb(int r, int g, int b) {
    return static_cast<OleColor>(r & 0xFF) | (static_cast<OleColor>(g & 0xFF) << 8) |
           (static_cast<OleColor>(b & 0xFF) << 16);
}

/// The sixteen custom colours of the platform's colour chooser and one word of
/// its own, kept from one call of the chooser to the next.
using CustomColours = std::array<uint32_t, 17>;

} // namespace platform
