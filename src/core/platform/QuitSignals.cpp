#include "core/platform/QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};

/// The pipe from the handler to the event loop: read end, write end. Set
/// before the handler is installed and cleared after it is removed.
int g_pipe[2] = {-1, -1};
/// Which of kQuitSignals the handler took over, and what they did before.
std::array<bool, kQuitSignals.size()> g_caught{};
std::array<struct sigaction, kQuitSignals.size()> g_previous{};

/// Set by the first signal the handler takes.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used inside a signal handler");

/// Runs inside the signal: only calls that are safe there (sigaction, write,
/// raise, a lock-free atomic).
void onQuitSignal(int number) {
    const int savedErrno = errno;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (size_t i = 0; i < kQuitSignals.size(); ++i) {
        if (g_caught[i]) {
            sigaction(kQuitSignals[i], &fallback, nullptr);
        }
    }
    if (g_signalled.exchange(true)) {
        // A second signal that another thread took before the first one's
        // handler had put the default back: it waits, blocked, until this
        // handler returns, and then ends the program.
        ::raise(number);
    } else {
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    g_signalled = false;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    // The other quit signals wait while the handler runs: one that comes
    // meanwhile finds the default action back and ends the program.
    sigemptyset(&action.sa_mask);
    for (const int number : kQuitSignals) {
        sigaddset(&action.sa_mask, number);
    }
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kQuitSignals.size(); ++i) {
        struct sigaction& previous = g_previous[i];
        sigaction(kQuitSignals[i], nullptr, &previous);
        // A signal ignored at the start stays ignored: `nohup 417` outlives
        // the logout it was started against.
        if (previous.sa_handler == SIG_IGN) {
            continue;
        }
        g_caught[i] = true;
        sigaction(kQuitSignals[i], &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    for (size_t i = 0; i < kQuitSignals.size(); ++i) {
        if (g_caught[i]) {
            sigaction(kQuitSignals[i], &g_previous[i], nullptr);
            g_caught[i] = false;
        }
    }
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::setHandler(std::function<void(int)> handler) {
    m_handler = std::move(handler);
    if (m_received != 0 && !m_delivered) {
        QMetaObject::invokeMethod(this, &QuitSignals::deliver, Qt::QueuedConnection);
    }
}

void QuitSignals::readPipe() {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (m_received == 0) {
            m_received = byte;
        }
    }
    if (m_received != 0) {
        // Any later signal has its default action: nothing more comes here.
        m_notifier->setEnabled(false);
        deliver();
    }
}

void QuitSignals::deliver() {
    if (m_delivered || !m_handler || m_received == 0) {
        return;
    }
    m_delivered = true;
    m_handler(m_received);
}

} // namespace platform
