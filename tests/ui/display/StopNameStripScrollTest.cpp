/*
 * Checks the scrolling of a stop name, first in the state machine alone and then in the control
 * that drives it. The machine is told the time, speed, wait and whether the time just passed was
 * blocked, and works out the position from elapsed time: a pause at left 0, a run to the left, a
 * wrap, and the pause again. The control feeds it from a clock, which the fixture moves by hand,
 * so no test waits in real time. Changing speed or wait on the control first settles the time
 * already passed under the old values.
 */
#include "core/strip/StripScroll.h"
#include "support/Fixtures.h"
#include "ui/display/StopNameStrip.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using strip::ScrollMachine;
using State = strip::ScrollMachine::State;

namespace {

/// Pixels a strip moves in ms milliseconds at speed: Speed/200 a pass.
double travelled(int speed, double ms) {
    // At 2400 passes a second, speed 5 gives 5 / 200 x 2400 = 60 pixels a second, and speed 200
    // gives 2.4 pixels a millisecond.
    return speed / strip::kSpeedDivisor * (ms * strip::kPassesPerSecond / 1000.0);
}

constexpr int kNineCellWidth = 486;
// 486 + 432 = 918 pixels, which take 382.5 ms at speed 200.
constexpr double kTravelNine = kNineCellWidth + 432; // until the right edge is at -432

TEST(StripScroll, DefaultSpeedRunsAtTheNominalSixtyPixelsASecond) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 0);
    m.advance(1000, 5, 0, false);
    EXPECT_DOUBLE_EQ(m.left(), -60.0);
}

TEST(StripScroll, StartPauseHoldsTheNameThenEachPassMovesSpeedOver200) {
    ScrollMachine m;
    m.start(1000, kNineCellWidth, 1500);
    EXPECT_EQ(m.state(), State::StartPause);
    // The pause runs from 1000 to 2500. At 2499 it still holds, and at 2500 the state changes with
    // no distance covered yet.
    m.advance(2499, 200, 1500, false);
    EXPECT_EQ(m.state(), State::StartPause);
    EXPECT_EQ(m.left(), 0.0);
    m.advance(2500, 200, 1500, false);
    EXPECT_EQ(m.state(), State::Scrolling);
    EXPECT_EQ(m.left(), 0.0);
    m.advance(2600, 200, 1500, false);
    // 100 ms are 240 passes of one pixel.
    EXPECT_DOUBLE_EQ(m.left(), -240.0);
    EXPECT_EQ(m.shownLeft(), -240);
    m.advance(2601, 3, 1500, false);
    EXPECT_DOUBLE_EQ(m.left(), -240.0 - travelled(3, 1));
    EXPECT_EQ(m.shownLeft(), -240); // 0.036 px: the screen shows the nearest pixel
}

TEST(StripScroll, WrapsWhenTheRightEdgeIs432PastTheLeftEdgeThenPausesAgain) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 1500);
    // The wrap falls at 1882.5, between two whole milliseconds, so the checks take the tick on
    // either side of it.
    const double wrapAt = 1500 + kTravelNine / travelled(200, 1); // 382.5 ms of run
    m.advance(static_cast<int64_t>(wrapAt), 200, 1500, false);
    EXPECT_EQ(m.state(), State::Scrolling);
    // At 1882 the strip has run 382 ms, or 916.8 pixels, which puts its right edge at -430.8.
    EXPECT_GT(m.left() + kNineCellWidth, -432.0);
    EXPECT_LT(m.left() + kNineCellWidth, -430.0);
    m.advance(static_cast<int64_t>(wrapAt) + 1, 200, 1500, false);
    EXPECT_EQ(m.state(), State::StartPause);
    EXPECT_EQ(m.left(), 0.0);
    m.advance(static_cast<int64_t>(wrapAt + 1500), 200, 1500, false);
    EXPECT_EQ(m.state(), State::StartPause);
    m.advance(static_cast<int64_t>(wrapAt + 1500) + 1, 200, 1500, false);
    EXPECT_EQ(m.state(), State::Scrolling);
    // The second pause counts from the exact wrap and ends at 3382.5, not from the tick that
    // noticed it. The tick at 3383 therefore already shows half a millisecond of movement.
    EXPECT_NEAR(m.left(), -travelled(200, 0.5), 1e-9);
}

TEST(StripScroll, PositionComesFromTimeNotFromTheNumberOfTicks) {
    // Ticks at uneven intervals and one single late tick give the same strip.
    std::mt19937 rng(417);
    // A fixed seed and steps of 1 to 45 ms make the uneven ticks the same on each run with a given
    // library.
    std::uniform_int_distribution<int> jitter(1, 45);
    ScrollMachine ticked;
    ScrollMachine once;
    ticked.start(0, kNineCellWidth, 700);
    once.start(0, kNineCellWidth, 700);
    int64_t t = 0;
    while (t < 60000) {
        t += jitter(rng);
        ticked.advance(t, 37, 700, false);
    }
    // One call has to work through more than twenty wraps and pauses: at speed 37 a run of about
    // 2068 ms and a pause of 700 ms repeat over the minute.
    once.advance(t, 37, 700, false);
    EXPECT_EQ(ticked.state(), once.state());
    // The ticked machine adds up many small steps, so a tiny rounding difference is allowed.
    EXPECT_NEAR(ticked.left(), once.left(), 1e-6);
}

TEST(StripScroll, ANewSpeedCountsFromTheTickItIsGivenAt) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 0);
    m.advance(100, 100, 0, false);
    // The speed passed in applies to the time since the previous call: 100 ms at speed 100 give
    // 120 pixels, and the 50 ms after it at speed 20 give 12.
    m.advance(150, 20, 0, false);
    EXPECT_DOUBLE_EQ(m.left(), -(travelled(100, 100) + travelled(20, 50)));
}

TEST(StripScroll, SpeedZeroBecomesOneWhenTheScrollStartsButNotAfterAWrap) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 10);
    // Still inside the pause, so a speed of 0 is left alone for now.
    EXPECT_FALSE(m.advance(5, 0, 10, false).speedSetToOne);
    const ScrollMachine::Step step = m.advance(110, 0, 10, false);
    EXPECT_TRUE(step.speedSetToOne);
    // The pause ended at 10, and the 100 ms since then already count at speed 1, giving 1.2
    // pixels.
    EXPECT_DOUBLE_EQ(m.left(), -travelled(1, 100));
    // Run at speed 1 to the wrap and through the pause after it.
    const double run = kTravelNine / travelled(1, 1);
    // The run takes 76500 ms with a pause of 10 before and after it. The extra millisecond keeps
    // the cast from landing just short of the second scroll.
    m.advance(static_cast<int64_t>(10 + run + 10) + 1, 1, 10, false);
    ASSERT_EQ(m.state(), State::Scrolling);
    const double left = m.left();
    // In the scroll after a wrap a speed of 0 is not raised, so the strip simply stands still.
    EXPECT_FALSE(m.advance(static_cast<int64_t>(10 + run + 10) + 500, 0, 10, false).speedSetToOne);
    EXPECT_EQ(m.left(), left);
}

TEST(StripScroll, ZeroWaitMeansNoPauseAtTheStartOrAfterTheWrap) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 0);
    m.advance(10, 200, 0, false);
    EXPECT_EQ(m.state(), State::Scrolling);
    EXPECT_DOUBLE_EQ(m.left(), -24.0);
    const double run = kTravelNine / travelled(200, 1);
    m.advance(static_cast<int64_t>(run) + 10, 200, 0, false);
    EXPECT_EQ(m.state(), State::Scrolling);
    // The wrap comes at 382.5 and the tick at 392, so 9.5 ms of the new run are due.
    EXPECT_NEAR(m.left(), -travelled(200, 10 - (run - static_cast<int64_t>(run))), 1e-6);
}

TEST(StripScroll, BlockedTimeDoesNotCount) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 1000);
    m.advance(500, 200, 1000, false);
    // The flag marks the time since the previous call as blocked. The 3000 ms are left out, which
    // moves the end of the pause from 1000 to 4000.
    m.advance(3500, 200, 1000, true); // a 3000 ms lamp test inside the pause
    m.advance(3999, 200, 1000, false);
    EXPECT_EQ(m.state(), State::StartPause);
    m.advance(4100, 200, 1000, false);
    EXPECT_DOUBLE_EQ(m.left(), -travelled(200, 100));
    m.advance(6000, 200, 1000, true); // a synchronous sound while it runs
    EXPECT_DOUBLE_EQ(m.left(), -travelled(200, 100));
    m.advance(6010, 200, 1000, false);
    // 100 ms before the blocked stretch and 10 ms after it; the time between adds nothing.
    EXPECT_DOUBLE_EQ(m.left(), -travelled(200, 110));
}

TEST(StripScroll, NegativeValuesRunTheUsualWay) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, -500);
    // A speed of -200 moves the strip left just as 200 would, and a negative wait acts like no
    // wait.
    m.advance(10, -200, -500, false);
    EXPECT_EQ(m.state(), State::Scrolling);
    EXPECT_DOUBLE_EQ(m.left(), -24.0);
}

TEST(StripScroll, StopPutsTheStripBackAtLeftZero) {
    ScrollMachine m;
    m.start(0, kNineCellWidth, 0);
    m.advance(100, 200, 0, false);
    m.stop();
    EXPECT_EQ(m.state(), State::Idle);
    EXPECT_EQ(m.left(), 0.0);
    // Once idle, later calls move nothing until the machine is started again.
    m.advance(200, 200, 0, false);
    EXPECT_EQ(m.left(), 0.0);
}

// --- the control ---------------------------------------------------------------

class StripWidgetScroll : public testing::Test {
protected:
    // Declared before the control, so the manual clock is in place when the control is built and
    // is destroyed after it.
    ScopedManualClock time;
    StopNameStrip ctl{nullptr};

    void show(const char* utf8) {
        QString name = QString::fromUtf8(utf8);
        ctl.showName(name);
    }
    // Moves the clock first and then does what a frame would do, without an event loop or the
    // frame timer.
    void tick(int64_t ms) {
        time.clock.advance(ms);
        ctl.advanceScroll();
    }
};

const char* const kNine = "市立総合病院前北口";  // nine cells
const char* const kTen = "中央図書館前東二丁目"; // ten cells

TEST_F(StripWidgetScroll, ANameOfEightCellsStandsStillAndOneOfNineScrolls) {
    EXPECT_FALSE(ctl.stopScroll()); // a new control
    show("市立総合病院前");         // seven cells
    EXPECT_TRUE(ctl.stopScroll());
    show("市立総合病院前口");
    EXPECT_TRUE(ctl.stopScroll());
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::Idle);
    EXPECT_FALSE(ctl.frameTimerActive());
    show(kNine);
    EXPECT_FALSE(ctl.stopScroll());
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::StartPause);
    // Nine cells of 54 pixels; eight of them fill the 432 pixels of the window, so a ninth is what
    // makes a name scroll.
    EXPECT_EQ(ctl.pictureWidth(), kNineCellWidth);
    EXPECT_TRUE(ctl.frameTimerActive());
    EXPECT_GT(ctl.frameIntervalMs(), 0);
    EXPECT_LE(ctl.frameIntervalMs(), 34); // a frame of a screen of 30 Hz or more
}

TEST_F(StripWidgetScroll, TheStartPauseKeepsTheNameStillThenTheStripRunsOnScreen) {
    show(kNine);
    // Taken before the scroll, since moving the strip shifts what is shown and must not redraw the
    // surface.
    const QImage surface = ctl.picture();
    tick(1499);
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
    tick(1);
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::Scrolling);
    tick(400); // 960 passes of 5/200 pixels
    EXPECT_DOUBLE_EQ(ctl.pictureLeft(), -24.0);
    // The window shows the surface 24 pixels further left, one pixel higher.
    const QImage shown = ctl.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 55; ++y) {
        for (int x = 0; x < 432; ++x) {
            ASSERT_EQ(shown.pixel(x, y), surface.pixel(x + 24, y + 1)) << x << "," << y;
        }
    }
}

TEST_F(StripWidgetScroll, SpeedZeroIsSetToOneThroughTheSetterWhenTheScrollStarts) {
    ctl.setSpeed(0);
    QStringList changed;
    // Connected after the speed was set to 0, so the one change recorded is the step to 1 made by
    // the control itself.
    QObject::connect(&ctl, &StopNameStrip::propertyChanged,
                     [&](const QString& name) { changed.append(name); });
    show(kNine);
    tick(1500);
    tick(1000);
    EXPECT_EQ(ctl.Speed(), 1);
    EXPECT_EQ(changed, QStringList{QStringLiteral("Speed")});
    EXPECT_DOUBLE_EQ(ctl.pictureLeft(), -travelled(1, 1000));
}

TEST_F(StripWidgetScroll, SpeedZeroBecomesOneEvenWhenASliderMovesBeforeTheNextTick) {
    ctl.setSpeed(0);
    show(kNine);
    time.clock.advance(1600);
    // The setter must first bring the scroll up to now under the old wait of 1500. That starts the
    // run and raises the speed, so the next 100 ms make 200 ms at speed 1.
    ctl.setScrollStartWait(800); // the pause ended 100 ms ago
    EXPECT_EQ(ctl.Speed(), 1);
    tick(100);
    EXPECT_DOUBLE_EQ(ctl.pictureLeft(), -travelled(1, 200));
}

TEST_F(StripWidgetScroll, TheSpeedSliderChangesTheStepFromTheMomentItMoves) {
    show(kNine);
    tick(1500);
    tick(400);
    time.clock.advance(100);
    ctl.setSpeed(200); // the 100 ms before still ran at Speed 5
    tick(50);
    // 500 ms at speed 5 give 30 pixels and 50 ms at speed 200 give 120. Without settling the old
    // time in the setter, 150 ms would have run at the new speed.
    EXPECT_DOUBLE_EQ(ctl.pictureLeft(), -(travelled(5, 500) + travelled(200, 50)));
}

TEST_F(StripWidgetScroll, TheStripWrapsAndRestsForTheWaitInForceAtTheWrap) {
    ctl.setSpeed(200);
    show(kNine);
    tick(1500);
    // Set once the first pause is over, so it takes effect at the wrap. The rest then lasts from
    // 382.5 to 682.5 ms into the run, which is why 299 ms after the tick at 383 it still holds and
    // one more ends it.
    ctl.setScrollStartWait(300);
    const double run = kTravelNine / travelled(200, 1); // 382.5 ms
    tick(static_cast<int64_t>(run));
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::Scrolling);
    tick(1);
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::StartPause);
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
    tick(299);
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::StartPause);
    tick(1);
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::Scrolling);
}

TEST_F(StripWidgetScroll, ANewShortNameEndsTheScrollAtLeftZero) {
    show(kNine);
    tick(1500);
    tick(1000);
    ASSERT_LT(ctl.pictureLeft(), 0.0);
    show("系統設定");
    EXPECT_TRUE(ctl.stopScroll());
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::Idle);
    EXPECT_FALSE(ctl.frameTimerActive());
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
    // The surface shrinks back to the width of the window.
    EXPECT_EQ(ctl.pictureWidth(), 432);
    tick(5000);
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
}

TEST_F(StripWidgetScroll, ANewLongNameScrollsFromItsOwnStart) {
    show(kNine);
    tick(1500);
    tick(1000);
    show(kTen);
    EXPECT_FALSE(ctl.stopScroll());
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::StartPause);
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
    EXPECT_EQ(ctl.pictureWidth(), 540);
    tick(1499);
    EXPECT_EQ(ctl.pictureLeft(), 0.0);
    // 1499 + 401 = 1900 ms, so 400 ms of running follow the new name's own full pause; nothing of
    // the old scroll carries over.
    tick(401);
    EXPECT_DOUBLE_EQ(ctl.pictureLeft(), -travelled(5, 400));
}

TEST_F(StripWidgetScroll, AnEmptyNameLeavesTheScrollMovingTheClearedStrip) {
    show(kNine);
    tick(1500);
    tick(1000);
    const double before = ctl.pictureLeft();
    // An empty name clears the surface but neither stops nor restarts the scroll, so state,
    // position and width stay as the nine-cell name left them.
    show("");
    EXPECT_FALSE(ctl.stopScroll());
    EXPECT_EQ(ctl.scrollState(), StopNameStrip::ScrollState::Scrolling);
    EXPECT_EQ(ctl.pictureLeft(), before);
    EXPECT_EQ(ctl.pictureWidth(), kNineCellWidth);
    tick(400);
    EXPECT_DOUBLE_EQ(ctl.pictureLeft(), before - travelled(5, 400));
    const QImage plain = ctl.picture();
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // The whole surface is plain grey, including the part beyond the window's width, so no
            // remnant of the old name can scroll into view.
            ASSERT_EQ(plain.pixel(x, y), 0xFF808080) << x << "," << y;
        }
    }
}

} // namespace
