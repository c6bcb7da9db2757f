#pragma once

#include "sound/VoiceSettings.h"

#include <QString>
#include <cstdint>
#include <functional>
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

/// The four operations the announcements use. Each returns false when the
/// call itself failed.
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
};

/// Shows the voice-adjusting dialog modally; true and settings changed on
/// "OK". The dialog is a window, so the engines get it handed in and the
/// speech code links no widgets.
using VoiceDialog =
    std::function<bool(QWidget* owner, const QString& title, VoiceSettings& settings)>;

/// What the real engines share: the voice settings, the adjusting dialog and
/// playback of synthesized samples on the speech channel.
class PlayingEngine : public SpeechEngine {
public:
    ~PlayingEngine() override;
    bool Stop() override;
    bool GetStatus(int32_t& value) override;
    /// Fails when no dialog was handed in.
    bool AdjustDialog(QWidget* owner, const QString& title) override;

    const VoiceSettings& settings() const { return m_settings; }
    void setSettings(const VoiceSettings& s) { m_settings = s.clamped(); }
    void setVoiceDialog(VoiceDialog dialog) { m_dialog = std::move(dialog); }

protected:
    /// Drops a synthesis still under way; the engine's own part of Stop.
    virtual void cancelPending() {}
    /// Plays mono samples of rate on the speech channel at the set volume;
    /// the status follows.
    void play(std::vector<float> mono, int rate);
    void setStatus(int32_t s) { m_status = s; }
    int32_t statusValue() const { return m_status; }

private:
    VoiceSettings m_settings;
    VoiceDialog m_dialog;
    int32_t m_status = status::kIdle;
    uint64_t m_voice = 0;
};

} // namespace speech
