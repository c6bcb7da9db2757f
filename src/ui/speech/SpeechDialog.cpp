/*
 * Builds the dialog that edits a VoiceSettings, and takes its values back out of the widgets. The
 * static edit() drives a whole session: it constructs the dialog, sets the note about missing
 * speech parts, runs it modally and copies settings() out only on acceptance. The sliders hold the
 * speed, pitch and volume being edited; every change of a slider runs showValues(), which rewrites
 * the labels beside them. The voice comes from the list, or from m_keptVoice when there is no list
 * to choose from.
 */
#include "ui/speech/SpeechDialog.h"

#include "audio/speech/SpeechOpenJTalk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace speech {

namespace {

/// One row a setting: name of the slider, caption, range, how its value reads.
struct SliderRow {
    const char* name;
    // UTF-8 like format, and read with fromUtf8; name is read as Latin-1 and must stay plain
    // ASCII.
    const char* caption;
    int min, max;
    const char* format; // %1 is the value
};
// The order is fixed: settings() and setSettings() address the sliders as 0 speed, 1 pitch and 2
// volume, and showValues() gives row 1 its plus sign. A row moved here must be moved there too.
const SliderRow kRows[] = {
    {"sldSpeed", "話す速さ", VoiceSettings::kSpeedMin, VoiceSettings::kSpeedMax, "%1 %"},
    {"sldPitch", "声の高さ", VoiceSettings::kPitchMin, VoiceSettings::kPitchMax, "%1 半音"},
    {"sldVolume", "音量", VoiceSettings::kVolumeMin, VoiceSettings::kVolumeMax, "%1 %"},
};
constexpr int kSliderWidthPx = 200;
// CreateWidgets() fixes the dialog's size while the value labels are still empty, so this minimum
// reserves the room for their text.
constexpr int kValueWidthPx = 56;

} // namespace

SpeechDialog::SpeechDialog(QWidget* owner, const QString& title, const VoiceSettings& s,
                           std::vector<VoiceChoice> voices, TryOut tryOut)
    : QDialog(owner), m_voices(std::move(voices)), m_tryOut(std::move(tryOut)) {
    setObjectName(QStringLiteral("SpeechDialog"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Needs m_voices and m_tryOut in place, and must come before setSettings(), which writes into
    // the widgets made here.
    CreateWidgets();
    setSettings(s);
}

void SpeechDialog::CreateWidgets() {
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(QStringLiteral("lblMissing"));
    lblMissing->setWordWrap(true);
    lblMissing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMissing->hide();
    auto* grid = new QGridLayout;
    auto* voiceCaption = new QLabel(QStringLiteral("声"), this);
    cmbVoice = new QComboBox(this);
    cmbVoice->setObjectName(QStringLiteral("cmbVoice"));
    // Without voices the disabled list doubles as a mark: settings() sees that it is disabled and
    // returns m_keptVoice instead of this entry's data.
    if (m_voices.empty()) {
        cmbVoice->addItem(QStringLiteral("標準"), QString());
        cmbVoice->setEnabled(false);
    }
    for (const VoiceChoice& v : m_voices) {
        cmbVoice->addItem(v.name, v.id);
    }
    voiceCaption->setBuddy(cmbVoice);
    grid->addWidget(voiceCaption, 0, 0);
    grid->addWidget(cmbVoice, 0, 1, 1, 2);
    constexpr int kFirstSliderRow = 1;
    // Slider i takes its caption and range from kRows[i] and sits in grid row i + 1, below the
    // voice: speed in row 1, volume in row 3.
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
        const int r = kFirstSliderRow + static_cast<int>(i);
        grid->addWidget(caption, r, 0);
        grid->addWidget(sliders[i], r, 1);
        grid->addWidget(values[i], r, 2);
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
    connect(standard, &QPushButton::clicked, this, [this] {
        VoiceSettings standardSettings;
        // Taken through settings() so that a voice held only in m_keptVoice survives as well;
        // setSettings() stores it there again.
        standardSettings.voice = settings().voice; // the voice is a choice, not a setting to reset
        setSettings(standardSettings);
    });
    cmdTry = new QPushButton(QStringLiteral("試聴"), this);
    cmdTry->setObjectName(QStringLiteral("cmdTry"));
    // Keeps Enter on OK: an auto-default button would become the dialog's default as soon as it
    // had the focus.
    cmdTry->setAutoDefault(false);
    cmdTry->setEnabled(static_cast<bool>(m_tryOut));
    connect(cmdTry, &QPushButton::clicked, this, [this] {
        if (m_tryOut) {
            // The sample gets the values as they stand in the widgets, before anything is
            // accepted.
            m_tryOut(settings());
        }
    });
    auto* tryRow = new QHBoxLayout;
    tryRow->addStretch();
    tryRow->addWidget(cmdTry);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMissing);
    layout->addLayout(grid);
    layout->addLayout(tryRow);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

VoiceSettings SpeechDialog::settings() const {
    VoiceSettings s;
    s.speed = sliders[0]->value();
    s.pitch = sliders[1]->value();
    s.volume = sliders[2]->value();
    s.voice = cmbVoice->isEnabled() ? cmbVoice->currentData().toString() : m_keptVoice;
    return s;
}

void SpeechDialog::setSettings(const VoiceSettings& s) {
    // Values outside the permitted ranges are brought inside first, so sliders, labels and the
    // kept voice all come from the same clamped copy.
    const VoiceSettings c = s.clamped();
    sliders[0]->setValue(c.speed);
    sliders[1]->setValue(c.pitch);
    sliders[2]->setValue(c.volume);
    // findData gives -1 for a voice that is not in the list. The selection then stays where it
    // was, and with an enabled list settings() returns that shown entry.
    const int at = cmbVoice->findData(c.voice);
    if (at >= 0) {
        cmbVoice->setCurrentIndex(at);
    }
    m_keptVoice = c.voice;
    // Needed although the sliders are connected to it: a slider set to the value it already has
    // emits no valueChanged, and its label would stay empty in a new dialog.
    showValues();
}

void SpeechDialog::setMissingNote(const QString& note) {
    // The note wraps within the width the settings take without it.
    lblMissing->hide();
    // Measured with the note hidden, since a hidden widget takes no room in the layout; a long
    // note would otherwise widen the dialog.
    const QSize settingsSize = sizeHint();
    const QMargins margins = layout()->contentsMargins();
    lblMissing->setText(note);
    // The label gets what the layout's margins leave: with a width of 400 and margins of 11 on
    // both sides, 378.
    lblMissing->setFixedWidth(settingsSize.width() - margins.left() - margins.right());
    lblMissing->setHidden(note.isEmpty());
    // A visible word-wrapped label makes the layout's height depend on its width, so the height is
    // asked for at exactly this width. With the note hidden the plain size hint may do.
    const int height = layout()->hasHeightForWidth()
                           ? layout()->totalHeightForWidth(settingsSize.width())
                           : layout()->totalSizeHint().height();
    setFixedSize(settingsSize.width(), height);
}

void SpeechDialog::showValues() {
    for (size_t i = 0; i < sliders.size(); ++i) {
        const int v = sliders[i]->value();
        // Only a pitch above zero gets a sign of its own: 3 reads "+3 半音", 0 stays "0 半音", and a
        // negative number brings its minus along.
        const QString text = i == 1 && v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
        values[i]->setText(QString::fromUtf8(kRows[i].format).arg(text));
    }
}

bool SpeechDialog::edit(QWidget* owner, const QString& title, VoiceSettings& settings,
                        std::vector<VoiceChoice> voices, TryOut tryOut) {
    // The dialog works on its own copy, so a cancelled session leaves the caller's settings
    // untouched.
    SpeechDialog dialog(owner, title, settings, std::move(voices), std::move(tryOut));
    dialog.setMissingNote(missingSpeechText(findOpenJTalkParts()));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    settings = dialog.settings();
    return true;
}

} // namespace speech
