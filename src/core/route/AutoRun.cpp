/*
 * Turns an interval or a timetable into a Plan of step times and an end, all in milliseconds from
 * the run's start and already divided by the speed. byTimetable first has resolve fill the gaps of
 * the table; byInterval needs no table. Run then follows a plan with one cursor, m_taken, which
 * takeSteps alone moves, so takeSteps has to be called before endDue can report the end of a plan
 * with steps.
 */
#include "core/route/AutoRun.h"

#include <QCoreApplication>
#include <algorithm>

namespace AutoRun {

namespace {

constexpr int64_t kMsPerSecond = 1000;

// Multiplies before it divides, so only a fraction of a millisecond can be lost: 10 s at speed 5
// is 10000 / 5 = 2000. The speed must not be 0.
int64_t atSpeed(int64_t seconds, int speed) {
    return seconds * kMsPerSecond / speed;
}

/// The arrival and departure of every stop, a missing one taken from the
/// other, a stop without either between its neighbours.
struct Times {
    std::vector<int> arrival;
    std::vector<int> departure;
};

Times resolve(const RunTimes::Table& table) {
    const size_t n = table.size();
    Times t{std::vector<int>(n, RunTimes::kNoTime), std::vector<int>(n, RunTimes::kNoTime)};
    for (size_t i = 0; i < n; ++i) {
        const RunTimes::Stop& s = table[i];
        t.arrival[i] = s.arrival != RunTimes::kNoTime ? s.arrival : s.departure;
        t.departure[i] = s.departure != RunTimes::kNoTime ? s.departure : s.arrival;
    }
    // The reader makes sure that the first and the last stop have times.
    size_t before = 0;
    for (size_t i = 1; i < n; ++i) {
        if (t.arrival[i] == RunTimes::kNoTime) {
            continue;
        }
        // The gap is shared out from the departure of the last timed stop: leaving stop 0 at 100
        // and reaching stop 3 at 160, stops 1 and 2 get 120 and 140.
        const int from = t.departure[before];
        const int span = t.arrival[i] - from;
        for (size_t k = before + 1; k < i; ++k) {
            const int at = from + static_cast<int>(static_cast<int64_t>(span) *
                                                   static_cast<int64_t>(k - before) /
                                                   static_cast<int64_t>(i - before));
            t.arrival[k] = at;
            t.departure[k] = at;
        }
        before = i;
    }
    return t;
}

} // namespace

bool isSpeed(int speed) {
    return std::find(kSpeeds.begin(), kSpeeds.end(), speed) != kSpeeds.end();
}

Plan byInterval(int fromRow, int rowCount, int intervalS, int speed) {
    Plan plan;
    // Row 8 of 10 at 10 s and speed 2 has two steps, at 5000 and 10000, and ends at 15000.
    const int steps = std::max(0, rowCount - fromRow);
    for (int i = 1; i <= steps; ++i) {
        plan.steps.push_back(atSpeed(static_cast<int64_t>(intervalS) * i, speed));
    }
    plan.endMs = atSpeed(static_cast<int64_t>(intervalS) * (steps + 1), speed);
    return plan;
}

Planned byTimetable(const RunTimes::Table& table, int fromRow, int rowCount, int speed) {
    Planned out;
    if (static_cast<int>(table.size()) != rowCount) {
        out.findings.push_back(platform::finding(
            platform::Severity::Error,
            QCoreApplication::translate("AutoRun", "the timetable lists %1 stops, the route has %2")
                .arg(table.size())
                .arg(rowCount)));
        return out;
    }
    // Also keeps an empty table away from back() below.
    if (fromRow < 1 || fromRow > rowCount) {
        return out; // no route set: nothing to run
    }
    const Times t = resolve(table);
    const size_t first = static_cast<size_t>(fromRow - 1);
    const int64_t start = t.arrival[first];
    for (size_t row = first; row + 1 < table.size(); ++row) {
        out.plan.steps.push_back(atSpeed(t.departure[row] - start, speed));
    }
    const int64_t last = atSpeed(t.arrival.back() - start, speed);
    out.plan.endMs = out.plan.steps.empty() ? last : std::max(last, out.plan.steps.back());
    return out;
}

int Run::takeSteps(int64_t elapsedMs) {
    int taken = 0;
    // A late call takes several steps at once; a step not yet due holds back those behind it.
    while (m_taken < m_plan.steps.size() && m_plan.steps[m_taken] <= elapsedMs) {
        ++m_taken;
        ++taken;
    }
    return taken;
}

bool Run::endDue(int64_t elapsedMs) const {
    return m_taken == m_plan.steps.size() && elapsedMs >= m_plan.endMs;
}

int64_t Run::untilNext(int64_t elapsedMs) const {
    const int64_t next = m_taken < m_plan.steps.size() ? m_plan.steps[m_taken] : m_plan.endMs;
    return std::max<int64_t>(0, next - elapsedMs);
}

} // namespace AutoRun
