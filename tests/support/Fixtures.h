#pragma once

#include "core/platform/Clock.h"
#include "ui/common/MsgBox.h"

#include <vector>

/// Records every message box and answers from a queue (OK when it is empty).
struct ScopedMsgBoxes {
    std::vector<platform::MsgBoxCall> shown;
    std::vector<int> answers;
    ScopedMsgBoxes() {
        platform::setMsgBoxHandler([this](const platform::MsgBoxCall& call) {
            shown.push_back(call);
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
