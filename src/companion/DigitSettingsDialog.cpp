/*
 * Builds a modal form from the caller's three values, runs it, and copies the choices back only
 * after confirmation. The widgets belong to the dialog on the stack and go with it.
 */
#include "companion/DigitSettingsDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

int32_t runDigitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                               int16_t& fillZero) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("デジタル部品の設定"));
    auto* form = new QFormLayout(&dialog);
    auto* mode = new QComboBox(&dialog);
    mode->addItems({QStringLiteral("0：ゼロは表示しない"), QStringLiteral("1：ゼロと空欄は「0」"),
                    QStringLiteral("2：-1は「0」、ゼロは表示しない"),
                    QStringLiteral("3：-1、ゼロ、空欄はすべて「0」")});
    // The list index is itself the mode number, so the order of the entries must stay; an unknown
    // mode starts at 0.
    mode->setCurrentIndex(zeroMode >= 0 && zeroMode <= 3 ? zeroMode : 0);
    auto* shiftBox = new QSpinBox(&dialog);
    // Set the range before the value, since the box clamps what it is given. With keta 4 the shift
    // runs from 0 to 3 and the zero fill from 0 to 4.
    shiftBox->setRange(0, std::max(0, keta - 1));
    shiftBox->setValue(shift);
    auto* fillBox = new QSpinBox(&dialog);
    fillBox->setRange(0, keta);
    fillBox->setValue(fillZero);
    form->addRow(QStringLiteral("ゼロの表示"), mode);
    form->addRow(QStringLiteral("右へのずらし"), shiftBox);
    form->addRow(QStringLiteral("ゼロ埋めの桁数"), fillBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    zeroMode = static_cast<int16_t>(mode->currentIndex());
    shift = static_cast<int16_t>(shiftBox->value());
    fillZero = static_cast<int16_t>(fillBox->value());
    return 1;
}
