#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

/// SIGINT (Ctrl+C), SIGTERM (kill, timeout, shutdown) and SIGHUP (logout,
/// the terminal closed) turned into one call on the user-interface thread,
/// so that the program can end as its own exit does. The handler itself only
/// writes the signal's number into a pipe the event loop watches, and puts
/// the three signals back to their default action: a second signal ends the
/// program at once, even when the first one's ending hangs.
///
/// One object at a time in a process; its destructor puts back what it found.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    /// Catches the signals from here on. A signal that comes before a handler
    /// is set waits for it.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /// What the first signal does, called with its number from the event loop.
    /// A signal already caught is handed over from the event loop, not from
    /// inside this call.
    void setHandler(std::function<void(int)> handler);

    /// The signal caught, or 0 while none has come.
    int received() const { return m_received; }

    /// False when the pipe or the handlers could not be set up: the signals
    /// then keep the actions they had.
    bool isActive() const { return m_notifier != nullptr; }

private:
    void readPipe();
    void deliver();

    QSocketNotifier* m_notifier = nullptr;
    std::function<void(int)> m_handler;
    int m_received = 0;
    bool m_delivered = false;
};

} // namespace platform
