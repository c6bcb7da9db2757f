#include "core/strip/StripScroll.h"
#include "support/Fixtures.h"
#include "ui/display/FramePacer.h"
#include "ui/display/StopNameStrip.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

constexpr double kSixtyHzMs = 1000.0 / 60.0;

TEST(FramePacer, EachTickGetsItsFrameOnTheGridOnceAndArmsForTheNextLine) {
    struct Tick {
        int64_t nowMs;
        std::optional<double> frame; // expected frame time, or none
        int nextInMs;
    };
    FramePacer pacer;
    pacer.start(100.0, kSixtyHzMs);
    EXPECT_EQ(pacer.msToNextFrame(100), 17); // 116.67, rounded up
    const std::vector<Tick> ticks = {
        {117, 100.0 + kSixtyHzMs, 17},     // just after the line
        {120, std::nullopt, 14},           // the same frame again: nothing
        {130, 100.0 + 2 * kSixtyHzMs, 20}, // 3.3 ms early still counts
        {134, std::nullopt, 16},           // the line it came early for
        {150, 100.0 + 3 * kSixtyHzMs, 17}, // on the line
        {212, 100.0 + 6 * kSixtyHzMs, 5},  // frames late: the last one due
        {216, 100.0 + 7 * kSixtyHzMs, 18}, // 0.7 ms early
    };
    for (const Tick& t : ticks) {
        const std::optional<double> frame = pacer.frameFor(t.nowMs);
        ASSERT_EQ(frame.has_value(), t.frame.has_value()) << "at " << t.nowMs;
        if (frame) {
            EXPECT_NEAR(*frame, *t.frame, 1e-9) << "at " << t.nowMs;
        }
        EXPECT_EQ(pacer.msToNextFrame(t.nowMs), t.nextInMs) << "at " << t.nowMs;
    }
}

TEST(FramePacer, AnEarlyTickOfMoreThanAQuarterFrameWaitsForItsLine) {
    FramePacer pacer;
    pacer.start(0.0, 20.0);
    EXPECT_FALSE(pacer.frameFor(14).has_value());
    EXPECT_EQ(pacer.msToNextFrame(14), 6);
    EXPECT_EQ(pacer.frameFor(15), std::optional<double>(20.0));
}

const char* const kNine = "市立総合病院前北口";

// At the default Speed a 60 Hz screen shows the strip one pixel further at
// every frame. The timer wakes a few milliseconds off the grid; worked out
// at the waking time the strip would stand still for a frame and then jump.
TEST(StripFramePacing, AtTheDefaultSpeedEveryFrameMovesTheStripOnePixel) {
    ScopedManualClock time;
    StopNameStrip ctl(nullptr);
    QString name = QString::fromUtf8(kNine);
    ctl.showName(name);
    ASSERT_TRUE(ctl.frameTimerActive());
    const double period = ctl.framePeriodMs();
    ASSERT_NEAR(period, kSixtyHzMs, 1e-9) << "the offscreen screen runs at 60 Hz";
    // Off the grid line by this much, in turn: late more often than early.
    const int jitter[] = {1, 4, -2, 0, 6, -3, 2, 5, -1, 3, 7, -3, 1, 0, 5};
    constexpr int kPauseFrames = 90; // the 1500 ms start pause
    int previous = 0;
    int moves = 0;
    for (int frame = 1; frame <= 400; ++frame) {
        const double line = frame * period;
        const int off = jitter[frame % std::size(jitter)];
        const auto now = static_cast<int64_t>(std::llround(line + off));
        time.clock.advance(now - time.clock.nowMs());
        ctl.frameTick();
        ASSERT_TRUE(ctl.frameTimerActive());
        const double nextLine = (frame + 1) * period;
        EXPECT_EQ(ctl.frameIntervalMs(), static_cast<int>(std::ceil(nextLine - now)))
            << "frame " << frame;
        const int shown = static_cast<int>(std::lround(ctl.pictureLeft()));
        if (frame > kPauseFrames) {
            ASSERT_EQ(shown, previous - 1) << "frame " << frame;
            ++moves;
        } else {
            ASSERT_EQ(shown, 0) << "frame " << frame;
        }
        previous = shown;
    }
    // Sixty pixels a second, as the strip always ran.
    EXPECT_EQ(moves, 310);
    EXPECT_NEAR(-ctl.pictureLeft(),
                strip::kPassesPerSecond * 5 / strip::kSpeedDivisor * (400 * period - 1500) / 1000.0,
                1e-6);
}

TEST(StripFramePacing, TheTimerStopsWhenTheScrollEnds) {
    ScopedManualClock time;
    StopNameStrip ctl(nullptr);
    QString name = QString::fromUtf8(kNine);
    ctl.showName(name);
    ASSERT_TRUE(ctl.frameTimerActive());
    name = QStringLiteral("系統");
    ctl.showName(name);
    EXPECT_FALSE(ctl.frameTimerActive());
    time.clock.advance(20);
    ctl.frameTick();
    EXPECT_FALSE(ctl.frameTimerActive());
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
}

} // namespace
