/*
 * Supplies the time and the waits behind clock(), which hands out the installed clock or else one
 * shared SystemClock. A wait on the real clock pumps window events inside a BlockingScope, so code
 * run from those events can ask isBlocking() and hold still.
 */
#include "core/platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <thread>

namespace platform {

namespace {

int64_t steadyNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& systemClock() {
    static SystemClock instance;
    return instance;
}

Clock* g_clock = nullptr;
// A depth rather than a flag, so that an inner scope ending leaves the outer wait still marked.
int g_blockingDepth = 0;

} // namespace

SystemClock::SystemClock() : m_originNs(steadyNs()) {}

int64_t SystemClock::nowMs() const {
    return (steadyNs() - m_originNs) / 1000000;
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(int64_t ms) {
    if (ms <= 0) {
        return;
    }
    const int64_t deadline = nowMs() + ms;
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Without an application there are no events to pump, so only this path counts as blocking.
    const BlockingScope blocking;
    // Keep repainting the windows while the system holds still, but hand no
    // click or key to any handler: the unit ignores the operator meanwhile.
    for (int64_t left = ms; left > 0; left = deadline - nowMs()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers,
                                        static_cast<int>(std::min<int64_t>(left, 10)));
        // processEvents returns early when nothing is pending; this short sleep keeps the loop
        // from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 5)));
    }
}

void ManualClock::sleepMs(int64_t ms) {
    if (ms > 0) {
        m_ms += ms;
        m_slept += ms;
    }
}

bool isBlocking() {
    return g_blockingDepth > 0;
}

BlockingScope::BlockingScope() {
    ++g_blockingDepth;
}

BlockingScope::~BlockingScope() {
    --g_blockingDepth;
}

Clock& clock() {
    return g_clock != nullptr ? *g_clock : systemClock();
}

void setClock(Clock* c) {
    // The caller must keep c alive until another clock replaces it.
    g_clock = c;
}

} // namespace platform
