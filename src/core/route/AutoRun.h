#pragma once

#include "core/platform/Findings.h"
#include "core/route/RunTimes.h"

#include <array>
#include <cstdint>
#include <vector>

/// The route run by itself: when each step comes, from a chosen interval or
/// from the times of a timetable (RunTimes), at a speed, and when the run
/// ends at the last stop. The times are the run's own, in milliseconds from
/// its start, so that a driver can follow them on any clock.
namespace AutoRun {

/// How many times faster than the timetable or the interval a run may go.
inline constexpr std::array<int, 4> kSpeeds{1, 2, 5, 10};
/// The interval of a run without a timetable.
inline constexpr int kDefaultIntervalS = 10;
inline constexpr int kMaxIntervalS = 3600;

bool isSpeed(int speed);

/// When the steps of a run come, and its end, in milliseconds from its start.
struct Plan {
    /// steps[i] is the step from row from + i to the next one.
    std::vector<int64_t> steps;
    /// The end, at the last stop, no sooner than the last step.
    int64_t endMs = 0;
    bool operator==(const Plan&) const = default;
};

/// A run from row fromRow of rowCount that holds each row intervalS seconds:
/// the steps one interval apart, the end one interval after the last.
Plan byInterval(int fromRow, int rowCount, int intervalS, int speed);

/// A plan made from a timetable, or why it cannot be.
struct Planned {
    Plan plan;
    platform::Findings findings;
    bool ok() const { return !platform::hasErrors(findings); }
};

/// A run that follows the timetable from row fromRow of rowCount: it starts
/// at the arrival at fromRow, steps at each departure and ends at the arrival
/// at the last stop. A stop without times is passed at even shares of the
/// time between the stops around it. A table of another number of stops than
/// the route's rows gives a finding and no plan.
Planned byTimetable(const RunTimes::Table& table, int fromRow, int rowCount, int speed);

/// A plan as it is followed: what is due by a time of the run.
class Run {
public:
    explicit Run(Plan plan) : m_plan(std::move(plan)) {}

    /// The steps due by elapsedMs that were not taken yet, taken now.
    int takeSteps(int64_t elapsedMs);
    /// Every step is taken and the end has come.
    bool endDue(int64_t elapsedMs) const;
    /// Milliseconds from elapsedMs to what is due next: a step or the end;
    /// 0 when one is due already.
    int64_t untilNext(int64_t elapsedMs) const;
    int stepsTaken() const { return static_cast<int>(m_taken); }
    const Plan& plan() const { return m_plan; }

private:
    Plan m_plan;
    size_t m_taken = 0;
};

} // namespace AutoRun
