#include "ui/display/StopNameStrip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

const char* const kTwentyCharacters = "市立総合病院前・中央図書館北口バス停留所";

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(kRunMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = processCpuSeconds() - cpu0;
        const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
        state.counters["frames_per_s"] = counter.paints / seconds;
        state.counters["timer_ms"] = ctl.frameIntervalMs();
        state.counters["moved_px"] = -ctl.pictureLeft();
    }
}
BENCHMARK(BM_ScrollCpuFiveSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);
