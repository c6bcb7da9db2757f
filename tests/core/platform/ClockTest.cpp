#include "core/platform/Clock.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockSleepsWithoutWaiting) {
    ScopedManualClock guard;
    platform::Clock& c = platform::clock();
    ASSERT_EQ(&c, &guard.clock);
    const QDateTime start = c.now();
    c.sleepMs(3000);
    c.sleepMs(-5); // a negative wait is no wait
    EXPECT_EQ(c.nowMs(), 3000);
    EXPECT_EQ(guard.clock.sleptMs(), 3000);
    EXPECT_EQ(start.msecsTo(c.now()), 3000);
}

TEST(Clock, SystemClockIsRestoredAndMonotonic) {
    { ScopedManualClock guard; }
    platform::Clock& c = platform::clock();
    EXPECT_EQ(dynamic_cast<platform::ManualClock*>(&c), nullptr);
    const int64_t a = c.nowMs();
    c.sleepMs(0); // no wait at all, and no blocking left behind
    EXPECT_GE(c.nowMs(), a);
    EXPECT_FALSE(platform::isBlocking());
}
