#include "audio/speech/SystemSpeech.h"

#include "audio/speech/SpeechEspeak.h"
#include "audio/speech/SpeechOpenJTalk.h"

namespace speech {

std::unique_ptr<SpeechEngine> createSystemEngine(VoiceDialog dialog) {
    if (auto jtalk = OpenJTalkEngine::create()) {
        jtalk->setVoiceDialog(std::move(dialog));
        return jtalk;
    }
    auto espeak = EspeakEngine::create();
    if (espeak) {
        espeak->setVoiceDialog(std::move(dialog));
    }
    return espeak;
}

} // namespace speech
