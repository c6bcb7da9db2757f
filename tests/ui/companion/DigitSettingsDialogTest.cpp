/*
 * Drives the modal digit settings dialog of the real QtCompanion from inside its own event loop.
 * Work is queued on a zero-delay timer, the blocking call opens the dialog, and the timer's
 * callback then finds it as the active modal widget, operates its controls by object name and
 * closes it. Only then does the call return, so results are checked afterwards. The title test
 * reaches the dialog through a fare cell's double-click instead.
 */
#include "ui/companion/Companion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/FareCellPixels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// Runs the real digit dialog; operate() acts on it once it is open.
int32_t runDialog(int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fillZero,
                  const std::function<void(QDialog&)>& operate) {
    // Must be queued before the dialog call below, which blocks until the dialog closes. For the
    // same reason operate() has to end by closing the dialog. The captures by reference stay valid
    // because this function is still on the stack.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("dlg100"));
        operate(*dialog);
    });
    QtCompanion real(FareCell::settingsPreview());
    return real.digitSettingsDialog(nullptr, keta, zeroMode, shift, fillZero);
}

// Looks the button up by its standard role, so the tests do not depend on its caption.
QPushButton* button(QDialog& d, QDialogButtonBox::StandardButton which) {
    return d.findChild<QDialogButtonBox*>()->button(which);
}

TEST(DigitSettingsDialog, OfferedValuesComeBackOnOk) {
    int16_t zeroMode = 2, shift = 1, fillZero = 0;
    std::vector<QString> previews;
    const int32_t result = runDialog(3, zeroMode, shift, fillZero, [&](QDialog& d) {
        auto* preview = d.findChild<FareCell*>(QStringLiteral("Preview"));
        auto* sample = d.findChild<QComboBox*>(QStringLiteral("SampleValue"));
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(sample, nullptr);
        // Starts from the cell's rules, with a word for each of the four.
        EXPECT_TRUE(d.findChild<QAbstractButton*>(QStringLiteral("ZeroMode(2)"))->isChecked());
        for (int m = 0; m < 4; ++m) {
            EXPECT_FALSE(d.findChild<QAbstractButton*>(QStringLiteral("ZeroMode(%1)").arg(m))
                             ->text()
                             .isEmpty());
        }
        EXPECT_EQ(preview->Keta(), 3);
        // The limits follow the digit count: with 3 digits the shift stops at 2, while the zero
        // fill may cover all 3.
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("Shift"))->maximum(), 2);
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("FillZero"))->maximum(), 3);
        // The preview follows every change.
        sample->setCurrentIndex(sample->findText(QStringLiteral("−1")));
        // With the sample at −1, mode 2 shows 0 and shift 1 leaves the last place empty, giving "
        // 0 ". Mode 1 then shows the number itself, "-1 ". With shift 0 and a fill of 3, the blank
        // sample reads "000".
        previews.push_back(DegitPixels::read(*preview));
        d.findChild<QAbstractButton*>(QStringLiteral("ZeroMode(1)"))->click();
        previews.push_back(DegitPixels::read(*preview));
        d.findChild<QSpinBox*>(QStringLiteral("Shift"))->setValue(0);
        d.findChild<QSpinBox*>(QStringLiteral("FillZero"))->setValue(3);
        sample->setCurrentIndex(sample->findText(QStringLiteral("空欄")));
        previews.push_back(DegitPixels::read(*preview));
        button(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(previews, (std::vector<QString>{QStringLiteral(" 0 "), QStringLiteral("-1 "),
                                              QStringLiteral("000")}));
    EXPECT_EQ(zeroMode, 1);
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(fillZero, 3);
}

TEST(DigitSettingsDialog, CancelLeavesTheValues) {
    // The mode and shift set in the dialog, 0 and 3, differ from these, so an edit written back
    // despite Cancel would show.
    int16_t zeroMode = 3, shift = 1, fillZero = 2;
    const int32_t result = runDialog(4, zeroMode, shift, fillZero, [](QDialog& d) {
        d.findChild<QAbstractButton*>(QStringLiteral("ZeroMode(0)"))->click();
        d.findChild<QSpinBox*>(QStringLiteral("Shift"))->setValue(3);
        button(d, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_NE(result, 1);
    EXPECT_EQ(zeroMode, 3);
    EXPECT_EQ(shift, 1);
    EXPECT_EQ(fillZero, 2);
}

// A double-click on a fare cell opens the dialog titled with that cell, as
// the unit's ticket numbers name it; without a cell it keeps its plain title.
TEST(DigitSettingsDialog, TheTitleNamesTheCellDoubleClicked) {
    DisplayWindow form;
    QtCompanion real(FareCell::settingsPreview());
    // Only a pointer is handed over, so it is reset below before real goes out of scope.
    setCompanion(&real);
    std::vector<QString> titles;
    for (int n : {1, 12, 30}) {
        // sendEvent delivers the double-click synchronously and returns once the dialog closes, so
        // this must already be waiting.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            titles.push_back(dialog->windowTitle());
            dialog->reject();
        });
        QWidget* cell = form.fareCell[static_cast<size_t>(n)];
        const QPoint local(5, 5);
        QMouseEvent e(QEvent::MouseButtonDblClick, local, cell->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &e);
    }
    setCompanion(nullptr);
    EXPECT_EQ(titles,
              (std::vector<QString>{QStringLiteral("デジタル部品の設定 - 整理券 1 の運賃"),
                                    QStringLiteral("デジタル部品の設定 - 整理券 12 の運賃"),
                                    QStringLiteral("デジタル部品の設定 - 整理券 30 の運賃")}));

    QString plain;
    int16_t zeroMode = 0, shift = 0, fillZero = 0;
    runDialog(3, zeroMode, shift, fillZero, [&](QDialog& d) {
        plain = d.windowTitle();
        d.reject();
    });
    EXPECT_EQ(plain, QStringLiteral("デジタル部品の設定"));
}

} // namespace
