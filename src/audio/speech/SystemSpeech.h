#pragma once

#include "audio/speech/SpeechEngine.h"

#include <memory>

namespace speech {

/// The best engine this machine offers: Open JTalk with the "mei" voice, else
/// eSpeak NG fed kana readings from MeCab; null when neither can be used. Its
/// AdjustDialog shows dialog.
std::unique_ptr<SpeechEngine> createSystemEngine(VoiceDialog dialog);

/// Starts on a background thread what makes createSystemEngine slow on a
/// machine without Open JTalk (eSpeak NG's set-up, MeCab's dictionary), so
/// that the engine made later during the start finds it done. Where Open
/// JTalk is installed it does nothing: eSpeak NG would then take memory for
/// no use.
void prepareSystemEngine();

} // namespace speech
