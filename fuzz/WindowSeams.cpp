#include "FuzzCase.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "settings/mdlIniIoEx.h"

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
    mdlIniIoEx::setSettingsFile(settingsPath());
}

WindowSeams::~WindowSeams() {
    mdlIniIoEx::setSettingsFile(QString());
    platform::setMsgBoxHandler({});
    platform::setClock(nullptr);
}

QString WindowSeams::settingsPath() {
    return scratchDir() + QStringLiteral("/417.in4");
}

} // namespace fuzz
