/*
 * Builds and runs a modal dialog in which the operator picks a zero rule, a shift and a zero fill
 * for a digit cell. The widgets are built first, then set from the caller's three arguments, and
 * only then connected, so one explicit refresh draws the first preview. Every later change runs
 * the same refresh, which hands the current choices and the chosen sample to the preview. The
 * arguments are written only after OK; any other way out leaves them as they were.
 */
#include "ui/companion/DigitSettingsDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

/// The four zero rules, in the operator's words.
const std::array<QString, 4> kZeroModeWords{
    QStringLiteral("0：ゼロは消灯（−1 と空欄はそのまま）"),
    QStringLiteral("1：ゼロと空欄を「0」と表示"),
    QStringLiteral("2：ゼロは消灯、−1 を「0」と表示"),
    QStringLiteral("3：ゼロ・−1・空欄をすべて「0」と表示"),
};

/// Values the preview can show, to see each rule at work.
struct Sample {
    QString caption;
    // Reaches the preview unchanged: an int for a number, a QString for the blank entry, so that
    // blank stays distinct from 0.
    QVariant value;
};
const std::array<Sample, 6> kSamples{{
    {QStringLiteral("0"), 0},
    {QStringLiteral("−1"), -1},
    {QStringLiteral("空欄"), QString()},
    {QStringLiteral("5"), 5},
    {QStringLiteral("12"), 12},
    {QStringLiteral("120"), 120},
}};
// Index into kSamples, counted from 0: 3 is the entry "5". Reordering the samples changes what the
// preview starts with.
constexpr int kFirstSample = 3;
} // namespace

int32_t runDigitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                               int16_t& fillZero, const DigitPreviewMaker& makePreview) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlg100"));
    // Opened from a cell, the title names it: the rules go to every cell, but
    // the one double-clicked is where the operator looks.
    const QString cellName = owner != nullptr ? owner->accessibleName() : QString();
    dialog.setWindowTitle(cellName.isEmpty()
                              ? QStringLiteral("デジタル部品の設定")
                              : QStringLiteral("デジタル部品の設定 - %1").arg(cellName));
    auto* layout = new QVBoxLayout(&dialog);

    auto* modeBox = new QGroupBox(QStringLiteral("ゼロと −1 の表示"), &dialog);
    auto* modeLayout = new QVBoxLayout(modeBox);
    auto* modes = new QButtonGroup(&dialog);
    // The index serves as button id and as the zero mode written back, so the order of
    // kZeroModeWords must follow the mode numbers.
    for (int m = 0; m < static_cast<int>(kZeroModeWords.size()); ++m) {
        auto* button = new QRadioButton(kZeroModeWords[static_cast<size_t>(m)], modeBox);
        button->setObjectName(QStringLiteral("ZeroMode(%1)").arg(m));
        modes->addButton(button, m);
        modeLayout->addWidget(button);
    }
    layout->addWidget(modeBox);

    // The preview cell takes the cell's number of positions, normalised as
    // every cell does.
    const std::shared_ptr<DigitPreview> preview =
        makePreview ? makePreview(&dialog, keta) : nullptr;
    // Without a preview the floor of 1 keeps both ranges below valid, even for a keta of 0 or
    // less.
    const int positions = preview ? preview->positions() : std::max<int>(keta, 1);

    auto* form = new QFormLayout;
    auto* shiftBox = new QSpinBox(&dialog);
    shiftBox->setObjectName(QStringLiteral("Shift"));
    // At least one position stays unshifted: 3 positions allow 0 to 2, a single position only 0.
    // Zero fill may cover the whole cell, so its range goes up to 3 there.
    shiftBox->setRange(0, std::max(0, positions - 1));
    shiftBox->setSuffix(QStringLiteral(" 桁"));
    auto* fillBox = new QSpinBox(&dialog);
    fillBox->setObjectName(QStringLiteral("FillZero"));
    fillBox->setRange(0, positions);
    fillBox->setSuffix(QStringLiteral(" 桁"));
    // Shown in place of the minimum, 0, which means no filling.
    fillBox->setSpecialValueText(QStringLiteral("しない"));
    form->addRow(QStringLiteral("左へずらす（右に空ける桁数）"), shiftBox);
    form->addRow(QStringLiteral("ゼロで埋める桁数"), fillBox);
    layout->addLayout(form);

    auto* previewBox = new QGroupBox(QStringLiteral("プレビュー"), &dialog);
    auto* previewLayout = new QHBoxLayout(previewBox);
    auto* sample = new QComboBox(previewBox);
    sample->setObjectName(QStringLiteral("SampleValue"));
    for (const Sample& s : kSamples) {
        sample->addItem(s.caption, s.value);
    }
    sample->setCurrentIndex(kFirstSample);
    previewLayout->addWidget(new QLabel(QStringLiteral("値"), previewBox));
    previewLayout->addWidget(sample);
    previewLayout->addStretch();
    if (preview) {
        QWidget* cell = preview->widget();
        cell->setObjectName(QStringLiteral("Preview"));
        previewLayout->addWidget(cell);
    } else {
        previewBox->hide();
    }
    layout->addWidget(previewBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Start from the cell's rules; values outside what the dialog offers
    // show as the nearest it does.
    QAbstractButton* startMode = modes->button(zeroMode >= 0 && zeroMode <= 3 ? zeroMode : 0);
    startMode->setChecked(true);
    // The spin boxes clamp to the ranges set above: a shift of 5 on a cell of 3 positions shows as
    // 2, and OK then writes 2 back.
    shiftBox->setValue(shift);
    fillBox->setValue(fillZero);

    // Captures by value, so each connection holds its own copy of the widget pointers and a share
    // in the preview. That is why the preview is a shared_ptr: a unique_ptr would make the lambda
    // impossible to copy.
    const auto refresh = [=] {
        if (preview) {
            preview->show(static_cast<int16_t>(modes->checkedId()),
                          static_cast<int16_t>(shiftBox->value()),
                          static_cast<int16_t>(fillBox->value()), sample->currentData());
        }
    };
    refresh();
    QObject::connect(modes, &QButtonGroup::idClicked, &dialog, refresh);
    QObject::connect(shiftBox, &QSpinBox::valueChanged, &dialog, refresh);
    QObject::connect(fillBox, &QSpinBox::valueChanged, &dialog, refresh);
    QObject::connect(sample, &QComboBox::currentIndexChanged, &dialog, refresh);

    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    // The group is exclusive and one button was checked before the dialog opened, so the id is a
    // mode from 0 to 3 and not -1.
    zeroMode = static_cast<int16_t>(modes->checkedId());
    shift = static_cast<int16_t>(shiftBox->value());
    fillZero = static_cast<int16_t>(fillBox->value());
    return 1;
}
