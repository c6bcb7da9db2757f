#pragma once

#include <QDateTime>
#include <cstdint>

namespace platform {

/// The one source of time for the whole system: the lamp test, scroll pauses,
/// sleeps and "now" for ticket dates. Tests install a ManualClock and advance
/// it instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    /// Monotonic milliseconds since an arbitrary start.
    virtual int64_t nowMs() const = 0;
    /// Wall-clock date and time.
    virtual QDateTime now() const = 0;
    /// Blocks for ms milliseconds. User input is ignored meanwhile, but the
    /// windows keep being painted.
    virtual void sleepMs(int64_t ms) = 0;
};

/// The clock users run on: a monotonic timer and the system's date.
class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t nowMs() const override;
    QDateTime now() const override;
    void sleepMs(int64_t ms) override;

private:
    int64_t m_originNs;
};

/// A clock that only moves when told to; sleeping advances it at once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 4, 1), QTime(9, 0)))
        : m_start(std::move(start)) {}
    int64_t nowMs() const override { return m_ms; }
    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    void sleepMs(int64_t ms) override;
    void advance(int64_t ms) { m_ms += ms; }
    /// Total of all sleepMs calls, so a test can tell that a wait happened.
    int64_t sleptMs() const { return m_slept; }

private:
    QDateTime m_start;
    int64_t m_ms = 0;
    int64_t m_slept = 0;
};

/// True while a blocking sleep holds the user-interface thread. Timers of the
/// system that the original's blocking wait would have held (the strip's
/// scroll) check it and stand still meanwhile.
bool isBlocking();

/// Marks the user-interface thread as held by a blocking wait for its
/// lifetime, for waits that are not a sleep of known length (a synchronous
/// sound waits for the audio output).
class BlockingScope {
public:
    BlockingScope();
    ~BlockingScope();
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;
};

/// The clock in use. Never null: a SystemClock until another is installed.
Clock& clock();
/// Installs c (not owned) as the clock; nullptr restores the system clock.
void setClock(Clock* c);

} // namespace platform
