#include "core/platform/QuitSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kBoundMs = 10000;

/// The action the process has for number now.
void (*actionOf(int number))(int) {
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    return now.sa_handler;
}

/// Runs the event loop until quit has taken a signal, within the bound.
bool processUntilReceived(const platform::QuitSignals& quit) {
    const QDeadlineTimer deadline(kBoundMs);
    while (quit.received() == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return quit.received() != 0;
}

// Each signal comes to the handler once, from the event loop and not from
// inside the signal; the three signals then have their default action, so
// that a second one ends the program; the object's end puts back what it
// found.
TEST(QuitSignals, EachSignalReachesTheHandlerOnceAndLeavesTheDefaultActionBehind) {
    {
        platform::QuitSignals unused;
        EXPECT_NE(actionOf(SIGINT), SIG_DFL);
    }
    EXPECT_EQ(actionOf(SIGINT), SIG_DFL);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        std::vector<int> handled;
        {
            platform::QuitSignals quit;
            ASSERT_TRUE(quit.isActive());
            quit.setHandler([&](int n) { handled.push_back(n); });
            for (const int other : {SIGINT, SIGTERM, SIGHUP}) {
                EXPECT_NE(actionOf(other), SIG_DFL) << other;
            }
            ASSERT_EQ(::raise(number), 0);
            EXPECT_TRUE(handled.empty()); // nothing runs inside the signal
            ASSERT_TRUE(processUntilReceived(quit));
            EXPECT_EQ(handled, std::vector<int>{number});
            for (const int other : {SIGINT, SIGTERM, SIGHUP}) {
                EXPECT_EQ(actionOf(other), SIG_DFL) << other;
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(handled.size(), 1u);
        }
        for (const int other : {SIGINT, SIGTERM, SIGHUP}) {
            EXPECT_EQ(actionOf(other), SIG_DFL) << other;
        }
    }
}

// A signal during the start, before anything can end the run, is kept and
// handed over from the event loop once a handler is set.
TEST(QuitSignals, ASignalBeforeTheHandlerWaitsForIt) {
    platform::QuitSignals quit;
    ASSERT_TRUE(quit.isActive());
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(processUntilReceived(quit));
    EXPECT_EQ(quit.received(), SIGTERM);
    std::vector<int> handled;
    quit.setHandler([&](int n) { handled.push_back(n); });
    EXPECT_TRUE(handled.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, std::vector<int>{SIGTERM});
    quit.setHandler([&](int n) { handled.push_back(n); });
    QCoreApplication::processEvents();
    EXPECT_EQ(handled.size(), 1u);
}

// A signal the program was started with ignored (nohup) stays ignored.
TEST(QuitSignals, AnIgnoredSignalStaysIgnored) {
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
    {
        platform::QuitSignals quit;
        ASSERT_TRUE(quit.isActive());
        EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
        ASSERT_NE(actionOf(SIGTERM), SIG_DFL);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(processUntilReceived(quit));
        EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    sigaction(SIGHUP, &before, nullptr);
}

} // namespace
