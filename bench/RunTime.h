#pragma once

#include <QEventLoop>
#include <QTimer>
#include <ctime>

/// What the benches that let the program run for a while measure it with.
namespace benchrun {

/// The processor time the whole process has taken (all threads), seconds.
inline double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// Runs the event loop for ms milliseconds of the steady clock.
inline void runEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace benchrun
