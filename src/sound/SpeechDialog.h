#pragma once

#include "sound/VoiceSettings.h"

#include <QDialog>
#include <array>

class QLabel;
class QSlider;

namespace speech {

/// The voice-adjusting dialog: pace, pitch and volume of the announcements.
class SpeechDialog final : public QDialog {
    Q_OBJECT
public:
    SpeechDialog(QWidget* owner, const QString& title, const VoiceSettings& settings);

    /// Shows the dialog modally; true and settings changed on "OK".
    static bool edit(QWidget* owner, const QString& title, VoiceSettings& settings);

    VoiceSettings settings() const;
    void setSettings(const VoiceSettings& s);

    /// Speed, pitch, volume: named "sldSpeed", "sldPitch", "sldVolume".
    std::array<QSlider*, 3> sliders{};
    std::array<QLabel*, 3> values{};

private:
    void CreateWidgets();
    void showValues();
};

} // namespace speech
