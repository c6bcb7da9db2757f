#pragma once

#include "core/platform/Clock.h"
#include "ui/common/MsgBox.h"

#include <functional>
#include <vector>

/// Records every message box and answers from a queue (OK when it is empty).
struct ScopedMsgBoxes {
    std::vector<platform::MsgBoxCall> shown;
    std::vector<int> answers;
    /// Runs while a box is open, before it is answered: what the operator or
    /// the window system does meanwhile.
    std::function<void(const platform::MsgBoxCall&)> whileOpen;
    ScopedMsgBoxes() {
        platform::setMsgBoxHandler([this](const platform::MsgBoxCall& call) {
            shown.push_back(call);
            if (whileOpen) {
                whileOpen(call);
            }
            if (answers.empty()) {
                return static_cast<int>(platform::vbOK);
            }
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~ScopedMsgBoxes() { platform::setMsgBoxHandler({}); }
    ScopedMsgBoxes(const ScopedMsgBoxes&) = delete;
    ScopedMsgBoxes& operator=(const ScopedMsgBoxes&) = delete;
};

/// Installs a ManualClock for the lifetime of the guard.
struct ScopedManualClock {
    platform::ManualClock clock;
    ScopedManualClock() { platform::setClock(&clock); }
    ~ScopedManualClock() { platform::setClock(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
};
