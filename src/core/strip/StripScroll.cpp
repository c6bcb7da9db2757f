#include "core/strip/StripScroll.h"

#include "core/strip/StripLayout.h"

#include <algorithm>
#include <cmath>

namespace strip {

namespace {

constexpr double kMsPerSecond = 1000.0;

/// Negative values come from no slider of the system; a negative pause is no
/// pause, and a negative speed runs the strip the usual way, so the name
/// stays readable and still wraps.
double pixelsPerMs(int speed) {
    return std::abs(speed) / kSpeedDivisor * kPassesPerSecond / kMsPerSecond;
}

double pauseLength(int32_t startWaitMs) {
    return std::max<int32_t>(startWaitMs, 0);
}

} // namespace

void ScrollMachine::start(int64_t nowMs, int width, int32_t startWaitMs) {
    m_state = State::StartPause;
    m_cursorMs = static_cast<double>(nowMs);
    m_pauseEndMs = m_cursorMs + pauseLength(startWaitMs);
    m_startPause = true;
    m_position = 0;
    m_width = width;
}

void ScrollMachine::stop() {
    m_state = State::Idle;
    m_position = 0;
    m_startPause = false;
}

int ScrollMachine::shownLeft() const {
    // The unit keeps the left edge in single precision; the screen shows the
    // nearest pixel.
    return static_cast<int>(std::lround(static_cast<float>(left())));
}

ScrollMachine::Step ScrollMachine::advance(double nowMs, int speed, int32_t startWaitMs,
                                           bool blocking) {
    Step step;
    const double now = nowMs;
    if (m_state == State::Idle || now <= m_cursorMs) {
        return step;
    }
    if (blocking) {
        m_pauseEndMs += now - m_cursorMs;
        m_cursorMs = now;
        return step;
    }
    // Distance from left 0 until the right edge is a window's width past the
    // window's left edge.
    const double travel = m_width + kStripWindowPx;
    double t = m_cursorMs;
    while (t < now && m_state != State::Idle) {
        if (m_state == State::StartPause) {
            if (now < m_pauseEndMs) {
                break;
            }
            t = m_pauseEndMs;
            if (m_startPause && speed == 0) {
                // A strip that never moves would hide the rest of the name.
                speed = 1;
                step.speedSetToOne = true;
            }
            m_startPause = false;
            m_state = State::Scrolling;
            m_position = 0;
            continue;
        }
        const double rate = pixelsPerMs(speed);
        if (rate <= 0) {
            break;
        }
        const double wrapAt = t + (travel + m_position) / rate;
        if (wrapAt > now) {
            m_position -= (now - t) * rate;
            break;
        }
        // Whole passes of run and pause repeat alike: skip them at once, so
        // a long gap between ticks costs no more than a short one.
        const double cycle = travel / rate + pauseLength(startWaitMs);
        t = wrapAt;
        if (cycle > 0) {
            t += std::floor((now - t) / cycle) * cycle;
        }
        m_position = 0;
        m_state = State::StartPause;
        m_pauseEndMs = t + pauseLength(startWaitMs);
    }
    m_cursorMs = now;
    return step;
}

} // namespace strip
