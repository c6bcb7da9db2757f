#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

/// The original platform measured windows and controls in twips, 15 to a
/// pixel of a 96 dpi screen. Layout tables and the settings file keep them.
namespace platform {

inline constexpr int kTwipsPerPixel = 15;

/// A size or position of a layout table in pixels. The remainder is dropped,
/// as the platform did when it laid out a form.
constexpr int layoutPixels(int twips) {
    return twips / kTwipsPerPixel;
}

/// A window position as the settings file stores it. A position so far out
/// that its twips leave the 32-bit range keeps the nearest end of it.
constexpr int32_t toTwips(int px) {
    const int64_t twips = static_cast<int64_t>(px) * kTwipsPerPixel;
    return static_cast<int32_t>(std::clamp<int64_t>(twips, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

/// A stored window position in pixels, to the nearest pixel. Every 32-bit
/// value has a pixel position, so nothing overflows on the way back.
inline int toPixels(int32_t twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

} // namespace platform
