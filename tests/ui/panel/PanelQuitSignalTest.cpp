#include "audio/output/MediaControl.h"
#include "core/platform/QuitSignals.h"
#include "core/route/FareFixtures.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kBoundMs = 10000;

/// The control panel of a started system on a route, with a quit signal
/// wired to its end as the program wires it.
struct PanelQuitSignal : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio;
    QTemporaryDir dir;
    LoadedSystem system;
    platform::QuitSignals quit;
    int saved = 0;
    int ended = 0;

    void SetUp() override {
        ASSERT_TRUE(quit.isActive());
        system.opt.folderBoxes[0]->setText(dir.path());
        system.start();
        ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("0.hy3")), routeBytes(makeRoute(3, 1))));
        system.panel.resetFromLists();
        ASSERT_EQ(system.panel.run.FareTable[1].StopName, QStringLiteral("停留所1-1"));
        system.panel.saveSettings = [this] { ++saved; };
        system.panel.onShutdown = [this] { ++ended; };
        quit.setHandler([this](int) { system.panel.endRun(); });
    }

    /// SIGTERM as kill sends it, and the event loop until it has been acted on.
    bool signalAndWait() {
        if (::raise(SIGTERM) != 0) {
            return false;
        }
        const QDeadlineTimer deadline(kBoundMs);
        while (ended == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return ended != 0;
    }

    QString lastSoundCommand() const {
        const auto& log = sound::MediaControl::instance().log();
        return log.empty() ? QString() : log.back().text;
    }
};

// The signal ends the run as "はい" does, without the question: sounds closed,
// settings saved once, the program ended once; a close request afterwards
// asks nothing.
TEST_F(PanelQuitSignal, EndsTheRunAsYesDoesWithoutAsking) {
    ASSERT_TRUE(signalAndWait());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(lastSoundCommand(), QStringLiteral("close tests417S4"));
    system.panel.close();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(ended, 1);
}

// A signal while the exit question is open ends the run from inside the
// question's own event loop; whatever the box then answers (a box the end
// takes down answers "いいえ"), the run ends once.
struct PanelQuitSignalDuringQuestion : PanelQuitSignal, ::testing::WithParamInterface<int> {};

TEST_P(PanelQuitSignalDuringQuestion, EndsTheRunOnce) {
    bool endedInsideTheBox = false;
    int questions = 0;
    platform::setMsgBoxHandler([&](const platform::MsgBoxCall& call) {
        ++questions;
        EXPECT_EQ(call.prompt, QStringLiteral("ミモザを終了しますか？"));
        endedInsideTheBox = signalAndWait();
        return GetParam();
    });
    system.panel.close();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(endedInsideTheBox);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(ended, 1);
    system.panel.close();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ended, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, PanelQuitSignalDuringQuestion,
                         ::testing::Values(static_cast<int>(platform::vbNo),
                                           static_cast<int>(platform::vbYes)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == platform::vbYes ? "Yes" : "No");
                         });

} // namespace
