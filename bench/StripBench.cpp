#include "RunTime.h"
#include "core/unit/UnitScale.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/StopNameStrip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

const char* const kTwentyCharacters = "市立総合病院前・中央図書館北口バス停留所";

/// Counts the paints the strip gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Notes the time of each paint of the strip and where the strip stood.
class PaintTimes : public QObject {
public:
    explicit PaintTimes(const StopNameStrip& strip) : m_strip(strip) { m_clock.start(); }
    std::vector<double> ms;
    std::vector<long> left;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ms.push_back(static_cast<double>(m_clock.nsecsElapsed()) * 1e-6);
            left.push_back(std::lround(m_strip.pictureLeft()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const StopNameStrip& m_strip;
    QElapsedTimer m_clock;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto at = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size()))) - 1;
    return v[std::min(at, v.size() - 1)];
}

} // namespace

// Every step of the fare run draws a new name: cut, lay out, rasterise each
// character and stamp its dots. Aim: under 2 ms for 20 characters.
static void BM_SetChimeiTwentyCharacterName(benchmark::State& state) {
    StopNameStrip ctl(nullptr);
    ctl.setTsugiwaMode(static_cast<int>(state.range(0)));
    const QString name = QString::fromUtf8(kTwentyCharacters);
    for (auto _ : state) {
        QString n = name;
        ctl.showName(n);
        benchmark::DoNotOptimize(ctl.picture().constBits());
    }
}
BENCHMARK(BM_SetChimeiTwentyCharacterName)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A long name scrolling for five real seconds on a shown window, the frame
// timer and the paints included. Aim: under 5 % of one core at the screen's
// frame rate, where the unit's own loop spends a whole core.
static void BM_ScrollCpuFiveSeconds(benchmark::State& state) {
    constexpr int kRunMs = 5000;
    for (auto _ : state) {
        StopNameStrip ctl(nullptr);
        ctl.setScrollStartWait(0); // run all the time, no resting
        PaintCounter counter;
        ctl.installEventFilter(&counter);
        ctl.show();
        QCoreApplication::processEvents();
        QString name = QString::fromUtf8(kTwentyCharacters);
        ctl.showName(name);
        counter.paints = 0;
        const double cpu0 = benchrun::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        benchrun::runEventLoop(kRunMs);
        const double cpu = benchrun::processCpuSeconds() - cpu0;
        const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
        state.counters["frames_per_s"] = counter.paints / seconds;
        state.counters["timer_ms"] = ctl.frameIntervalMs();
        state.counters["moved_px"] = -ctl.pictureLeft();
    }
}
BENCHMARK(BM_ScrollCpuFiveSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long name scrolling for ten seconds at the default Speed (60 pixels a
// second) on a shown window, as the screen sees it: the intervals between
// the strip's paints, and how many of them span two frames of the screen or
// more, when the strip stood still for a frame and then jumped. Goal at
// 60 Hz: none. Runs on the platform bench417 runs on; under X with
// QT_QPA_PLATFORM=xcb and a DISPLAY.
static void BM_ScrollPaintIntervalsTenSeconds(benchmark::State& state) {
    constexpr int kRunMs = 10000;
    for (auto _ : state) {
        StopNameStrip ctl(nullptr);
        ctl.setScrollStartWait(0); // run all the time, no resting
        ctl.show();
        QCoreApplication::processEvents();
        const QScreen* screen = ctl.screen();
        const double hz =
            screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
        const double frameMs = 1000.0 / hz;
        QString name = QString::fromUtf8(kTwentyCharacters);
        ctl.showName(name);
        PaintTimes paints(ctl);
        ctl.installEventFilter(&paints);
        benchrun::runEventLoop(kRunMs);
        ctl.removeEventFilter(&paints);
        std::vector<double> intervals;
        int twoFrameGaps = 0;
        int stepsOtherThanOne = 0;
        for (size_t i = 1; i < paints.ms.size(); ++i) {
            const double gap = paints.ms[i] - paints.ms[i - 1];
            intervals.push_back(gap);
            if (gap > 1.5 * frameMs) {
                ++twoFrameGaps;
            }
            if (paints.left[i - 1] - paints.left[i] != 1) {
                ++stepsOtherThanOne;
            }
        }
        state.counters["screen_hz"] = hz;
        state.counters["paints"] = static_cast<double>(paints.ms.size());
        state.counters["p50_ms"] = percentile(intervals, 50);
        state.counters["p99_ms"] = percentile(intervals, 99);
        state.counters["max_ms"] = percentile(intervals, 100);
        state.counters["two_frame_gaps"] = twoFrameGaps;
        state.counters["steps_not_1px"] = stepsOtherThanOne;
    }
}
BENCHMARK(BM_ScrollPaintIntervalsTenSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same scroll on the display fitted to the screen in full screen, as a
// recording of the full screen shows it: each frame the strip's rows are
// drawn on the stage at the whole scale and shrunk smoothly onto the screen.
// Counted are the display window's paints, the screen's frames: their
// intervals, those spanning two frames or more (goal at 60 Hz: none), the
// CPU they cost, and the longest paint. Arg: the fitted window's width and
// height, 1920 x 1080 unless the platform's screen is taken (0).
static void BM_FittedFullScreenScrollTenSeconds(benchmark::State& state) {
    constexpr int kRunMs = 10000;
    for (auto _ : state) {
        DisplayWindow form;
        form.show();
        form.setFullScreenFitted(true);
        form.setFullScreen(true);
        if (state.range(0) != 0) {
            form.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        }
        QCoreApplication::processEvents();
        StopNameStrip& ctl = *form.stopNameStrip;
        ctl.setScrollStartWait(0);
        const QScreen* screen = form.screen();
        const double hz =
            screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : 60;
        const double frameMs = 1000.0 / hz;
        QString name = QString::fromUtf8(kTwentyCharacters);
        ctl.showName(name);
        QCoreApplication::processEvents();

        /// The window's paints: when each started and how long it took.
        struct WindowPaints : QObject {
            QElapsedTimer clock;
            std::vector<double> startMs;
            std::vector<double> tookMs;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() != QEvent::Paint) {
                    return false;
                }
                const double start = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
                startMs.push_back(start);
                auto* widget = static_cast<QWidget*>(watched);
                // Painted here, to be timed; the window's own paint is the
                // same call.
                widget->removeEventFilter(this);
                QCoreApplication::sendEvent(widget, event);
                widget->installEventFilter(this);
                tookMs.push_back(static_cast<double>(clock.nsecsElapsed()) * 1e-6 - start);
                return true;
            }
        } paints;
        paints.clock.start();
        form.installEventFilter(&paints);
        const double cpu0 = benchrun::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        benchrun::runEventLoop(kRunMs);
        const double cpu = benchrun::processCpuSeconds() - cpu0;
        const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        form.removeEventFilter(&paints);
        std::vector<double> intervals;
        int twoFrameGaps = 0;
        for (size_t i = 1; i < paints.startMs.size(); ++i) {
            const double gap = paints.startMs[i] - paints.startMs[i - 1];
            intervals.push_back(gap);
            if (gap > 1.5 * frameMs) {
                ++twoFrameGaps;
            }
        }
        state.counters["screen_hz"] = hz;
        state.counters["fitted_w"] = form.unitRect().width();
        state.counters["whole_scale"] = form.shownScale();
        state.counters["paints"] = static_cast<double>(paints.startMs.size());
        state.counters["p50_ms"] = percentile(intervals, 50);
        state.counters["p99_ms"] = percentile(intervals, 99);
        state.counters["max_ms"] = percentile(intervals, 100);
        state.counters["two_frame_gaps"] = twoFrameGaps;
        state.counters["paint_p50_ms"] = percentile(paints.tookMs, 50);
        state.counters["paint_max_ms"] = percentile(paints.tookMs, 100);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
        form.setFullScreen(false);
    }
}
BENCHMARK(BM_FittedFullScreenScrollTenSeconds)
    ->Args({1920, 1080})
    ->Args({0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
