/*
 * Tries Open JTalk first, then eSpeak NG; the result is null when neither works.
 */
#include "sound/SystemSpeech.h"

#include "sound/SpeechEspeak.h"
#include "sound/SpeechOpenJTalk.h"

namespace speech {

std::unique_ptr<SpeechEngine> createSystemEngine() {
    if (auto jtalk = OpenJTalkEngine::create()) {
        return jtalk;
    }
    return EspeakEngine::create();
}

} // namespace speech
