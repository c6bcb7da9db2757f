#include "sound/mdlH_Tape.h"

#include <QGroupBox>

namespace mdlH_Tape {

namespace {
int16_t g_speechAvailable = 0;
const QString kUnavailable = QStringLiteral("音合使用不可");
} // namespace

int16_t SpeechAvailable() {
    return g_speechAvailable;
}

void TapeInit(QGroupBox* grpH_Tape) {
    g_speechAvailable = 0;
    if (grpH_Tape != nullptr) {
        grpH_Tape->setTitle(kUnavailable);
        grpH_Tape->setEnabled(false);
    }
}

void TapeLoadRoute(QGroupBox* grpH_Tape, const QString& /*folder*/, const QString& /*route*/) {
    if (g_speechAvailable == 0 && grpH_Tape != nullptr) {
        grpH_Tape->setEnabled(false);
    }
}

void releaseSpeechObject() {
    g_speechAvailable = 0;
}

} // namespace mdlH_Tape
