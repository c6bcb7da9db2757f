/*
 * Shows a modal dialog with one slider each for speed, pitch and volume, and hands the chosen
 * values back only when it is accepted. A table of rows supplies each slider's name, caption,
 * range and value format, and the widgets are built from it in a loop. Every slider movement
 * rewrites the value labels, while the caller's settings stay untouched until OK.
 */
#include "sound/SpeechDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace speech {

namespace {

/// One row a setting: name of the slider, caption, range, how its value reads.
struct SliderRow {
    const char* name;
    const char* caption;
    int min, max;
    const char* format; // %1 is the value
};
// The order is fixed: settings() and setSettings() use index 0 for speed, 1 for pitch and 2 for
// volume, and showValues() gives index 1 its plus sign. There must be a row for every element of
// sliders.
const SliderRow kRows[] = {
    {"sldSpeed", "話す速さ", VoiceSettings::kSpeedMin, VoiceSettings::kSpeedMax, "%1 %"},
    {"sldPitch", "声の高さ", VoiceSettings::kPitchMin, VoiceSettings::kPitchMax, "%1 半音"},
    {"sldVolume", "音量", VoiceSettings::kVolumeMin, VoiceSettings::kVolumeMax, "%1 %"},
};
constexpr int kSliderWidthPx = 200;
constexpr int kValueWidthPx = 56;

} // namespace

SpeechDialog::SpeechDialog(QWidget* owner, const QString& title, const VoiceSettings& s)
    : QDialog(owner) {
    setObjectName(QStringLiteral("SpeechDialog"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Must come before setSettings(), which writes to the sliders and labels created here.
    CreateWidgets();
    setSettings(s);
}

void SpeechDialog::CreateWidgets() {
    auto* grid = new QGridLayout;
    for (size_t i = 0; i < sliders.size(); ++i) {
        const SliderRow& row = kRows[i];
        auto* caption = new QLabel(QString::fromUtf8(row.caption), this);
        sliders[i] = new QSlider(Qt::Horizontal, this);
        sliders[i]->setObjectName(QLatin1String(row.name));
        sliders[i]->setRange(row.min, row.max);
        sliders[i]->setMinimumWidth(kSliderWidthPx);
        values[i] = new QLabel(this);
        values[i]->setMinimumWidth(kValueWidthPx);
        values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setBuddy(sliders[i]);
        const int r = static_cast<int>(i);
        grid->addWidget(caption, r, 0);
        grid->addWidget(sliders[i], r, 1);
        grid->addWidget(values[i], r, 2);
        // Connected after setRange(), which can itself change the value: showValues() walks all
        // rows, and the later ones have no widgets yet during this loop.
        connect(sliders[i], &QSlider::valueChanged, this, [this] { showValues(); });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QPushButton* standard =
        buttons->addButton(QStringLiteral("標準に戻す"), QDialogButtonBox::ResetRole);
    standard->setObjectName(QStringLiteral("cmdStandard"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Moves the sliders only; the dialog stays open, and Cancel still discards the reset.
    connect(standard, &QPushButton::clicked, this, [this] { setSettings(VoiceSettings{}); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

VoiceSettings SpeechDialog::settings() const {
    VoiceSettings s;
    s.speed = sliders[0]->value();
    s.pitch = sliders[1]->value();
    s.volume = sliders[2]->value();
    return s;
}

void SpeechDialog::setSettings(const VoiceSettings& s) {
    const VoiceSettings c = s.clamped();
    sliders[0]->setValue(c.speed);
    sliders[1]->setValue(c.pitch);
    sliders[2]->setValue(c.volume);
    // A slider that already holds its new value emits no valueChanged, so the labels are filled
    // here in any case.
    showValues();
}

void SpeechDialog::showValues() {
    for (size_t i = 0; i < sliders.size(); ++i) {
        const int v = sliders[i]->value();
        // Only a raised pitch gets a sign of its own: 3 reads "+3 半音", 0 reads "0 半音", and a speed
        // of 100 reads "100 %".
        const QString text = i == 1 && v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
        values[i]->setText(QString::fromUtf8(kRows[i].format).arg(text));
    }
}

bool SpeechDialog::edit(QWidget* owner, const QString& title, VoiceSettings& settings) {
    SpeechDialog dialog(owner, title, settings);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    settings = dialog.settings();
    return true;
}

} // namespace speech
