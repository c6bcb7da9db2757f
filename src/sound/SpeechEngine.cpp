#include "sound/SpeechEngine.h"

#include "sound/Decoders.h"
#include "sound/Mixer.h"

namespace speech {

PlayingEngine::~PlayingEngine() {
    if (m_voice != 0) {
        sound::Mixer::instance().take(kSpeechChannel);
    }
}

bool PlayingEngine::Stop() {
    cancelPending();
    if (m_voice != 0) {
        sound::Mixer::instance().take(kSpeechChannel);
        m_voice = 0;
    }
    m_status = status::kIdle;
    return true;
}

bool PlayingEngine::GetStatus(int32_t& value) {
    if (m_status == status::kSpeaking && !sound::Mixer::instance().isSounding(m_voice)) {
        m_status = status::kIdle;
    }
    value = m_status;
    return true;
}

void PlayingEngine::setSettings(const VoiceSettings& s) {
    const VoiceSettings c = s.clamped();
    if (c == m_settings) {
        return;
    }
    m_settings = c;
    settingsChanged();
}

void PlayingEngine::play(const Utterance& speech, int volume) {
    sound::Mixer& mixer = sound::Mixer::instance();
    constexpr float kFullScale = 32768.0f;
    const float gain =
        static_cast<float>(volume) / static_cast<float>(VoiceSettings::kVolumeMax) / kFullScale;
    std::vector<float> mono(speech.samples.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        mono[i] = static_cast<float>(speech.samples[i]) * gain;
    }
    const int outRate = mixer.sampleRate();
    std::unique_ptr<sound::Source> source =
        outRate > 0 ? sound::makeBufferSource(std::move(mono), 1, speech.rate, outRate) : nullptr;
    if (!source) {
        m_status = status::kFailed;
        return;
    }
    m_voice = mixer.start(kSpeechChannel, std::move(source));
    m_status = status::kSpeaking;
}

} // namespace speech
