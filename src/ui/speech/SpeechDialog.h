#pragma once

#include "audio/speech/Synthesizer.h"
#include "audio/speech/VoiceSettings.h"

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace speech {

/// The voice-adjusting dialog: voice, pace, pitch and volume of the
/// announcements, and "試聴" to hear them as they stand.
class SpeechDialog final : public QDialog {
    Q_OBJECT
public:
    /// Speaks a sample with the settings as the dialog shows them.
    using TryOut = std::function<void(const VoiceSettings&)>;

    /// voices: the installed voices to choose from; with none the list
    /// shows the engine's own voice only. Without tryOut "試聴" is disabled.
    SpeechDialog(QWidget* owner, const QString& title, const VoiceSettings& settings,
                 std::vector<VoiceChoice> voices = {}, TryOut tryOut = {});

    /// Shows the dialog modally; true and settings changed on "OK".
    static bool edit(QWidget* owner, const QString& title, VoiceSettings& settings,
                     std::vector<VoiceChoice> voices = {}, TryOut tryOut = {});

    VoiceSettings settings() const;
    void setSettings(const VoiceSettings& s);

    /// Says above the settings what keeps the natural voice from speaking
    /// (missingSpeechText); an empty note hides it.
    void setMissingNote(const QString& note);

    /// Speed, pitch, volume: named "sldSpeed", "sldPitch", "sldVolume".
    std::array<QSlider*, 3> sliders{};
    std::array<QLabel*, 3> values{};
    QComboBox* cmbVoice = nullptr; ///< "cmbVoice"
    QPushButton* cmdTry = nullptr; ///< "試聴", "cmdTry"
    QLabel* lblMissing = nullptr;  ///< what is missing, "lblMissing"; hidden when nothing is

private:
    void CreateWidgets();
    void showValues();

    std::vector<VoiceChoice> m_voices;
    TryOut m_tryOut;
    QString m_keptVoice; // a voice of the settings that is not installed here
};

} // namespace speech
