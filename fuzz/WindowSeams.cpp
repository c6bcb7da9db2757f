/*
 * Swaps the process-wide clock, message box handler and settings path in the constructor and
 * resets them in the destructor.
 */
#include "FuzzCase.h"
#include "core/platform/Clock.h"
#include "ui/common/MsgBox.h"
#include "ui/settings/SettingsStore.h"

namespace fuzz {

namespace {
platform::ManualClock& manualClock() {
    static platform::ManualClock clock;
    return clock;
}
} // namespace

WindowSeams::WindowSeams() {
    platform::setClock(&manualClock());
    platform::setMsgBoxHandler(
        [](const platform::MsgBoxCall&) { return static_cast<int>(platform::vbOK); });
    Settings::setSettingsFile(settingsPath());
}

// Resets to fixed values and saves none, so an inner object would also end the seams of an outer
// one.
WindowSeams::~WindowSeams() {
    Settings::setSettingsFile(QString());
    platform::setMsgBoxHandler({});
    platform::setClock(nullptr);
}

QString WindowSeams::settingsPath() {
    return scratchDir() + QStringLiteral("/417.in4");
}

} // namespace fuzz
