/*
 * Plays synthesized samples on the speech channel and tracks a status for the caller. play starts
 * a voice and Stop takes it off again. Nothing here is told when a voice runs out: GetStatus finds
 * that out when asked.
 */
#include "sound/SpeechEngine.h"

#include "sound/Decoders.h"
#include "sound/Mixer.h"

#include <algorithm>

namespace speech {

PlayingEngine::~PlayingEngine() {
    if (m_voice != 0) {
        sound::Mixer::instance().take(kSpeechChannel);
    }
}

bool PlayingEngine::Stop() {
    // Pending work is dropped first, so that a synthesis under way does not start a voice after
    // this stop.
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

bool PlayingEngine::AdjustDialog(QWidget* owner, const QString& title) {
    if (!m_dialog) {
        return false;
    }
    // The dialog edits a copy, so cancelling leaves the settings alone; the call still returns
    // true.
    VoiceSettings s = m_settings;
    if (m_dialog(owner, title, s)) {
        setSettings(s);
    }
    return true;
}

void PlayingEngine::play(std::vector<float> mono, int rate) {
    sound::Mixer& mixer = sound::Mixer::instance();
    // The cast keeps the fraction: half of kVolumeMax gives 0.5, not 0.
    const float gain = static_cast<float>(m_settings.volume) / VoiceSettings::kVolumeMax;
    for (float& x : mono) {
        x *= gain;
    }
    const int outRate = mixer.sampleRate();
    std::unique_ptr<sound::Source> source =
        outRate > 0 ? sound::makeBufferSource(std::move(mono), 1, rate, outRate) : nullptr;
    if (!source) {
        m_status = status::kFailed;
        return;
    }
    m_voice = mixer.start(kSpeechChannel, std::move(source));
    m_status = status::kSpeaking;
}

} // namespace speech
