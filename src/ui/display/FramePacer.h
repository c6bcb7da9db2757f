#pragma once

#include <cstdint>
#include <optional>

/// Lays the ticks of a frame timer on the screen's frame grid: one frame
/// every period from an origin. A timer armed in whole milliseconds wakes a
/// little off the grid, and a position worked out at the waking time would
/// carry that jitter onto the screen: a strip moving one pixel a frame would
/// now and then stand for a frame and then jump two. Each tick is therefore
/// given its frame's own time on the grid.
class FramePacer {
public:
    /// Starts the grid at originMs, with frames periodMs apart; the origin
    /// is frame 0 and counts as done.
    void start(double originMs, double periodMs);

    /// The time on the grid of the frame a tick at nowMs belongs to, or
    /// nothing when that frame has had its tick. A tick a little early (up
    /// to a quarter of a frame) belongs to the frame it was armed for.
    std::optional<double> frameFor(int64_t nowMs);

    /// Whole milliseconds from nowMs until the next frame is due, rounded
    /// up so that the tick comes on or after the grid line; at least 1.
    int msToNextFrame(int64_t nowMs) const;

    double periodMs() const { return m_periodMs; }

private:
    double m_originMs = 0;
    double m_periodMs = 1;
    int64_t m_frame = 0;
};
