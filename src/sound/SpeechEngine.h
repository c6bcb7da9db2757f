#pragma once

#include "sound/Readings.h"
#include "sound/Synthesizer.h"
#include "sound/VoiceSettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

/// The speech component of the announcements: text in, a voice on the
/// mixer's "speech" channel out, mixed with the four sound channels.
namespace speech {

/// The mixer channel that speech plays on.
inline const QString kSpeechChannel = QStringLiteral("speech");

/// Values of the status read right after a speak request.
namespace status {
inline constexpr int32_t kIdle = 0;
inline constexpr int32_t kSynthesizing = 1;
inline constexpr int32_t kSpeaking = 2;
/// The last request could not be spoken; the caller stops once more, which
/// puts the engine back to idle.
inline constexpr int32_t kFailed = -1;
} // namespace status

/// The four operations the announcements use, each returning false when the
/// call itself failed, and two hints that an engine may ignore.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    /// Starts speaking text; a synthesis that takes time runs in the
    /// background and the voice starts when it is done.
    virtual bool Speak(const QString& text) = 0;
    /// Cuts off speech in progress and cancels a pending synthesis; harmless
    /// when nothing is being spoken.
    virtual bool Stop() = 0;
    /// One of the status values.
    virtual bool GetStatus(int32_t& value) = 0;
    /// Shows the voice-adjusting dialog, modal, owned by owner.
    virtual bool AdjustDialog(QWidget* owner, const QString& title) = 0;

    /// The texts likely to be spoken next (the route's announcements), to be
    /// synthesised ahead; an empty list lets the engine drop what it holds.
    virtual void prepare(const QStringList& texts) { (void)texts; }
    /// The readings applied to each text before it is synthesised.
    virtual void setReadings(const Readings& readings) { (void)readings; }
};

/// What the real engines share: the voice settings and playback of
/// synthesised speech on the speech channel.
class PlayingEngine : public SpeechEngine {
public:
    ~PlayingEngine() override;
    bool Stop() override;
    bool GetStatus(int32_t& value) override;

    const VoiceSettings& settings() const { return m_settings; }
    /// Takes new settings; an engine that keeps speech ready renews it.
    void setSettings(const VoiceSettings& s);

protected:
    /// Drops a synthesis still under way; the engine's own part of Stop.
    virtual void cancelPending() {}
    /// Called after the settings have changed.
    virtual void settingsChanged() {}
    /// Plays speech on the speech channel at volume percent; the status
    /// follows.
    void play(const Utterance& speech, int volume);
    void setStatus(int32_t s) { m_status = s; }
    int32_t statusValue() const { return m_status; }

private:
    VoiceSettings m_settings;
    int32_t m_status = status::kIdle;
    uint64_t m_voice = 0;
};

} // namespace speech
