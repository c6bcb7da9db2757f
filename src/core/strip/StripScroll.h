#pragma once

#include <cstdint>

namespace strip {

/// Nominal pass rate of the scroll. The unit's loop moves the strip Speed/200
/// pixels a pass with no pause between passes, so its speed on screen depends
/// on the machine; we pace the passes at a fixed rate instead. At 2400 passes a
/// second the default Speed 5 runs at 60 pixels (20 LED columns) a second, the
/// pace of a bus strip that can still be read while it moves.
constexpr double kPassesPerSecond = 2400.0;
constexpr double kSpeedDivisor = 200.0; ///< Speed/200 pixels a pass

/// The scroll of a long name as a function of time: a pause at the start,
/// then a steady run to the left until the strip's right edge has gone 432
/// pixels past the window's left edge, then back to left 0 and the pause again.
/// The position comes from elapsed time, never from a count of ticks, so a late
/// or dropped timer tick never changes the speed.
class ScrollMachine {
public:
    enum class State { Idle, StartPause, Scrolling };

    /// Enters the start pause at left 0 for a strip `width` pixels wide. The
    /// pause lasts startWaitMs from nowMs.
    void start(int64_t nowMs, int width, int32_t startWaitMs);
    /// Ends the scroll at once and puts the strip back at left 0.
    void stop();

    struct Step {
        bool speedSetToOne = false; ///< the start pause ended with Speed 0, now 1
    };
    /// Brings the scroll up to nowMs. speed and startWaitMs are the values in
    /// force since the previous call; a pause takes its length when it begins.
    /// With blocking true the thread was held since the previous call: that
    /// time does not count, the strip stands still and a pause is prolonged.
    /// The time may fall between milliseconds: a frame of the screen does.
    Step advance(double nowMs, int speed, int32_t startWaitMs, bool blocking);

    State state() const { return m_state; }
    /// Left edge of the strip in pixels (0 or less while it runs left).
    double left() const { return m_state == State::Idle ? 0.0 : m_position; }
    /// Left edge on the screen: the nearest whole pixel.
    int shownLeft() const;
    int width() const { return m_width; }

private:
    State m_state = State::Idle;
    double m_cursorMs = 0;     ///< time up to which the scroll has been worked out
    double m_pauseEndMs = 0;   ///< end of the pause in progress
    bool m_startPause = false; ///< the pause in progress is the first one of this scroll
    double m_position = 0;
    int m_width = 0;
};

} // namespace strip
