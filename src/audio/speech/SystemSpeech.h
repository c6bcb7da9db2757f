#pragma once

#include "audio/speech/SpeechEngine.h"

#include <memory>

namespace speech {

/// The best engine this machine offers: Open JTalk with the "mei" voice, else
/// eSpeak NG fed kana readings from MeCab; null when neither can be used. Its
/// AdjustDialog shows dialog.
std::unique_ptr<SpeechEngine> createSystemEngine(VoiceDialog dialog);

} // namespace speech
