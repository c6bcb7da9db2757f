/*
 * Checks how the plan for an automatic run is computed and then played. A plan comes from a fixed
 * interval or from a timetable, and holds step times and an end time in milliseconds, already
 * divided by the speed. A run is asked about a plan with the elapsed time passed in, so nothing
 * here waits on a clock. Taking steps changes what later calls answer, so their order matters.
 */
#include "core/route/AutoRun.h"

#include <gtest/gtest.h>

namespace {

using AutoRun::Plan;
using RunTimes::kNoTime;

constexpr int kEight = 8 * 3600;

TEST(AutoRunPlan, AnIntervalHoldsEachStopAndTheSpeedShortensIt) {
    // Each stop still ahead gets one step, and the end follows one interval after the last step.
    // From stop 3 of 4 with 7 s at speed 5, an interval is 7000 / 5 = 1400 ms: one step at 1400,
    // the end at 2800.
    const struct {
        int from;
        int rows;
        int interval;
        int speed;
        Plan plan;
    } cases[] = {
        {1, 4, 10, 1, {{10000, 20000, 30000}, 40000}},
        {1, 4, 10, 10, {{1000, 2000, 3000}, 4000}},
        {2, 4, 10, 2, {{5000, 10000}, 15000}},
        {3, 4, 7, 5, {{1400}, 2800}},
        {4, 4, 10, 1, {{}, 10000}}, // at the last stop: the end alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "/" << c.rows << " x" << c.speed);
        EXPECT_EQ(AutoRun::byInterval(c.from, c.rows, c.interval, c.speed), c.plan);
    }
}

TEST(AutoRunPlan, ATimetableStepsAtEachDepartureFromTheArrivalWhereTheRunStarts) {
    // Stop 3 is no time point: it is passed halfway between 2 and 4.
    const RunTimes::Table table{{1, kEight - 30, kEight},
                                {2, kEight + 120, kEight + 150},
                                {3, kNoTime, kNoTime},
                                {4, kEight + 350, kNoTime},
                                {5, kNoTime, kEight + 400}};
    // From stop 2, time counts from its arrival at +120 s. Its departure at +150 s is 30 s on, so
    // 15000 ms at speed 2; stop 3 is passed at +250 s, midway between +150 and +350, so 65000 ms.
    // Stop 4 has no departure and steps at its arrival.
    const struct {
        int from;
        int speed;
        Plan plan;
    } cases[] = {
        {1, 1, {{30000, 180000, 280000, 380000}, 430000}},
        {1, 10, {{3000, 18000, 28000, 38000}, 43000}},
        {2, 2, {{15000, 65000, 115000}, 140000}},
        {5, 1, {{}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " x" << c.speed);
        const AutoRun::Planned planned = AutoRun::byTimetable(table, c.from, 5, c.speed);
        ASSERT_TRUE(planned.ok());
        EXPECT_EQ(planned.plan, c.plan);
    }
    // A table of another route: nothing to follow, and why.
    const AutoRun::Planned other = AutoRun::byTimetable(table, 1, 6, 1);
    EXPECT_FALSE(other.ok());
    EXPECT_TRUE(other.plan.steps.empty());
    EXPECT_TRUE(platform::firstError(other.findings)->message.contains(QStringLiteral("5 stops")));
}

TEST(AutoRunPlan, ARunTakesEachStepOnceWhenItIsDueAndEndsAfterTheLast) {
    AutoRun::Run run(Plan{{1000, 1000, 2500}, 4000});
    EXPECT_EQ(run.untilNext(0), 1000);
    EXPECT_EQ(run.takeSteps(999), 0);
    EXPECT_EQ(run.takeSteps(1000), 2); // two due at once come together
    EXPECT_EQ(run.takeSteps(1000), 0);
    EXPECT_EQ(run.untilNext(1200), 1300);
    EXPECT_FALSE(run.endDue(3999));
    // The end waits for the steps even when its time has come.
    EXPECT_FALSE(run.endDue(5000));
    // An overdue step gives a wait of 0, not a negative one.
    EXPECT_EQ(run.untilNext(5000), 0);
    EXPECT_EQ(run.takeSteps(5000), 1);
    EXPECT_TRUE(run.endDue(5000));
    EXPECT_EQ(run.stepsTaken(), 3);
    EXPECT_TRUE(AutoRun::isSpeed(10));
    EXPECT_FALSE(AutoRun::isSpeed(3));
}

} // namespace
