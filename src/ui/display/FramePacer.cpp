#include "ui/display/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace {

/// How early a tick may come and still count for the frame it was armed
/// for: the program's clock reads whole milliseconds, the timer's does not.
constexpr double kEarlyShare = 0.25;

} // namespace

void FramePacer::start(double originMs, double periodMs) {
    m_originMs = originMs;
    m_periodMs = std::max(periodMs, 1.0);
    m_frame = 0;
}

std::optional<double> FramePacer::frameFor(int64_t nowMs) {
    const double since = static_cast<double>(nowMs) - m_originMs;
    const auto frame = static_cast<int64_t>(std::floor(since / m_periodMs + kEarlyShare));
    if (frame <= m_frame) {
        return std::nullopt;
    }
    m_frame = frame;
    return m_originMs + static_cast<double>(frame) * m_periodMs;
}

int FramePacer::msToNextFrame(int64_t nowMs) const {
    const double due = m_originMs + static_cast<double>(m_frame + 1) * m_periodMs;
    return std::max(1, static_cast<int>(std::ceil(due - static_cast<double>(nowMs))));
}
