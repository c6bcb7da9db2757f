#pragma once

#include <QString>
#include <cstdint>

class QGroupBox;

/// The announcement feature: the route's announcement list and the speech
/// object. The speech engine is not part of this build yet, so the feature
/// reports itself unavailable ("音合使用不可") and the route set goes on
/// without announcements.
namespace mdlH_Tape {

/// -1 while speech synthesis can be used, 0 otherwise.
int16_t SpeechAvailable();

/// Decides at the control panel's load whether announcements can be used and
/// shows it on the announcement frame.
void TapeInit(QGroupBox* grpH_Tape);

/// Loads the announcements of a route before its fare file; without speech
/// there is nothing to load and the frame stays disabled.
void TapeLoadRoute(QGroupBox* grpH_Tape, const QString& folder, const QString& route);

/// Drops the speech object (nothing is held without a speech engine).
void releaseSpeechObject();

} // namespace mdlH_Tape
