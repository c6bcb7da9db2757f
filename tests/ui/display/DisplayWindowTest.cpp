/*
 * Checks the fare display window: where its parts stand, what it shows once loaded, how it is
 * dragged and how digit rules spread from a double-clicked cell. Apart from the load test, which
 * starts the whole system, the tests use a window that is constructed but neither loaded nor
 * shown. Mouse events go straight to the widgets, so their effect can be checked on the next line.
 * The digit dialog is answered by a scripted companion, which must be installed before the double
 * click and removed before it is destroyed. Shown digits are read back from pixels, separately
 * from the value a cell holds.
 */
#include "ui/display/DisplayWindow.h"
#include "core/platform/Fonts.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/FareCell.h"
#include "ui/display/FareCellPixels.h"
#include "ui/display/StopNameStrip.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using DegitPixels::read;

// Gives each test its own window. A press takes a point local to its target, but moveTo and
// release take global points: the window moves under the pointer during a drag, so a local point
// worked out beforehand would go stale.
struct Display : ::testing::Test {
    DisplayWindow form;
    FareCell& cell(int n) { return *form.fareCell[static_cast<size_t>(n)]; }

    void press(QWidget* target, QPoint local, Qt::MouseButton button) {
        const QPoint global = target->mapToGlobal(local);
        QMouseEvent e(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void moveTo(QWidget* target, QPoint global, Qt::MouseButtons buttons) {
        // A move event names no button of its own; what is held down travels in the separate set
        // of buttons. The local point is worked out from where the target stands now.
        QMouseEvent e(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void release(QWidget* target, QPoint global, Qt::MouseButton button) {
        // The released button is named as the cause, while the set of held buttons is already
        // empty, as Qt reports a release.
        QMouseEvent e(QEvent::MouseButtonRelease, target->mapFromGlobal(global), global, button,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void doubleClick(int n) {
        QWidget* target = &cell(n);
        // Lies inside a fare cell, which is 57 by 29 pixels. The double click is sent alone,
        // without the press and release that would come before it from a real mouse.
        const QPoint local(5, 5);
        QMouseEvent e(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(Display, WindowIsTheBorderlessPanel) {
    EXPECT_EQ(form.size(), QSize(652, 302));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.panelPictures[0].size(), QSize(652, 302));
}

// Every fare cell and label where the panel's table puts it.
TEST_F(Display, CellsAndLabelsStandAtTheirPositions) {
    const int xs[] = {41, 100, 159, 219, 278, 337, 396, 455, 515, 574};
    const int cellY[] = {140, 192, 247};
    const int labelY[] = {122, 174, 228};
    const int labelDx[] = {3, 2, 2};
    for (int n = 1; n <= 30; ++n) {
        // Ten cells to a row, counted from 1. Cell 12 gives row 1 and column 1, so it stands at
        // (100, 192) and its label at (102, 174).
        const int row = (n - 1) / 10;
        const int x = xs[(n - 1) % 10];
        FareCell* c = form.findChild<FareCell*>(QStringLiteral("Degit(%1)").arg(n));
        // The object name and the array index must lead to the same widget. This is an ASSERT
        // because a null pointer would be dereferenced on the next line.
        ASSERT_EQ(c, &cell(n)) << n;
        EXPECT_EQ(c->geometry(), QRect(x, cellY[row], 57, 29)) << n;
        EXPECT_EQ(c->Keta(), 3);
        EXPECT_EQ(c->DegitSize(), 2);
        QLabel* l = form.findChild<QLabel*>(QStringLiteral("lblSeiriNum(%1)").arg(n));
        ASSERT_EQ(l, form.ticketLabels[static_cast<size_t>(n)]) << n;
        EXPECT_EQ(l->geometry(), QRect(x + labelDx[row], labelY[row], 52, 16)) << n;
        EXPECT_TRUE(l->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        // With no background fill of its own, the label lets the panel picture show through behind
        // its number.
        EXPECT_FALSE(l->autoFillBackground());
        EXPECT_EQ(l->font().family(), fonts::face(fonts::kNumC1));
        EXPECT_TRUE(l->font().bold());
    }
}

TEST_F(Display, StripClockAndSpareCells) {
    ASSERT_NE(form.stopNameStrip, nullptr);
    EXPECT_EQ(form.stopNameStrip->parentWidget(), &form);
    EXPECT_EQ(form.stopNameStrip->pos(), QPoint(136, 36));
    // OLE colours keep red in the low byte, so this is red 255, green 192, blue 128.
    EXPECT_EQ(form.stopNameStrip->ForeColor(), 0x80C0FFu);
    for (int i = 0; i < 2; ++i) {
        FareCell* t = form.findChild<FareCell*>(QStringLiteral("TimeDegit(%1)").arg(i));
        ASSERT_EQ(t, form.clockCells[static_cast<size_t>(i)]);
        EXPECT_EQ(t->geometry(), QRect(i == 0 ? 363 : 390, 2, 26, 20));
        EXPECT_EQ(t->Keta(), 2);
        EXPECT_EQ(t->DegitSize(), 0);
        EXPECT_TRUE(t->isHidden());
    }
    // Fares are numbered from 1, so index 0 is a spare, hidden cell, and it has four places where
    // the fare cells have three.
    EXPECT_TRUE(form.fareCell[0]->isHidden());
    EXPECT_EQ(form.fareCell[0]->Keta(), 4);
    EXPECT_EQ(form.clockTimer->interval(), 1000);
    // Constructing the window sets the one-second interval but does not start the timer.
    EXPECT_FALSE(form.clockTimer->isActive());
}

TEST_F(Display, ClockTickWritesHourAndMinute) {
    ScopedManualClock clock;
    clock.clock.advance((7 * 60 + 5) * 60 * 1000); // 09:00 + 7 h 5 min
    // The tick is called directly, so the test neither starts the timer nor waits for it.
    form.clockTick();
    EXPECT_EQ(form.clockCells[0]->Value(), QVariant(16));
    EXPECT_EQ(form.clockCells[1]->Value(), QVariant(5));
    // The minute is not padded with a zero: 5 in a two-place cell shows a blank and then the
    // digit.
    EXPECT_EQ(read(*form.clockCells[1]), QStringLiteral(" 5"));
}

TEST(DisplayLoad, LoadShowsTheBlankPanelAtTheTopLeft) {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    LoadedSystem system;
    DisplayWindow& form = system.form;
    const auto cell = [&form](int n) -> FareCell& {
        return *form.fareCell[static_cast<size_t>(n)];
    };
    // The position and the fare are set before the start so that loading has something to undo;
    // otherwise the checks below could pass on an untouched window.
    form.move(200, 150);
    cell(4).setValue(230);
    system.start();
    form.show();
    EXPECT_EQ(form.pos(), QPoint(0, 0));
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(read(cell(n)), QStringLiteral("   ")) << n;
        QString wide;
        for (QChar d : QString::number(n)) {
            // U+FF10 is the full-width zero, so cell 12 expects U+FF11 followed by U+FF12.
            wide += QChar(static_cast<char16_t>(0xFF10 + d.digitValue()));
        }
        EXPECT_EQ(form.ticketLabels[static_cast<size_t>(n)]->text(), wide) << n;
    }
    EXPECT_FALSE(form.panelPictures[1].isNull());
    // The window shows the panel picture where no control lies.
    const QImage shot = form.grab().toImage();
    const QImage panel = form.panelPictures[0].toImage();
    // These points keep clear of the controls: the strip begins at x 136, the first cell column at
    // x 41, and the last cell ends at x 631 and y 276.
    for (QPoint p : {QPoint(5, 5), QPoint(60, 64), QPoint(20, 200), QPoint(640, 290)}) {
        EXPECT_EQ(shot.pixel(p), panel.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST_F(Display, FormInfoIsThePositionInTwips) {
    form.move(40, 25);
    // One pixel is 15 twips here: 40 gives 600 and 25 gives 375. On the way back 3007 is no
    // multiple of 15, and the odd 7 twips are dropped to give 200.
    EXPECT_EQ(form.windowPlace(), (DisplayWindow::FormInfo{600, 375}));
    form.restoreWindowPlace({1500, 3007});
    EXPECT_EQ(form.pos(), QPoint(100, 200));
}

TEST_F(Display, LeftDragOnThePanelMovesTheWindow) {
    form.move(100, 100);
    // Taken before the drag, since mapToGlobal would give another point once the window has moved.
    // The pointer goes 50 right and 30 down, and the window must follow by the same amount.
    const QPoint start = form.mapToGlobal(QPoint(10, 10));
    press(&form, QPoint(10, 10), Qt::LeftButton);
    moveTo(&form, start + QPoint(50, 30), Qt::LeftButton);
    release(&form, start + QPoint(50, 30), Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(150, 130));
    // Moving without the button no longer drags.
    moveTo(&form, start + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(form.pos(), QPoint(150, 130));
}

TEST_F(Display, OtherButtonsAndControlsDoNotDrag) {
    form.move(100, 100);
    const QPoint start = form.mapToGlobal(QPoint(10, 10));
    press(&form, QPoint(10, 10), Qt::RightButton);
    moveTo(&form, start + QPoint(50, 30), Qt::RightButton);
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    // A left press on a label or a cell is theirs, not the panel's.
    QLabel* label = form.ticketLabels[5];
    // Qt hands an ignored mouse press on to the parent widget, so the window may see this one too.
    // The move that follows goes to the window with the left button held, and would shift it if
    // the press had begun a drag.
    press(label, QPoint(3, 3), Qt::LeftButton);
    moveTo(&form, label->mapToGlobal(QPoint(3, 3)) + QPoint(40, 40), Qt::LeftButton);
    press(&cell(12), QPoint(3, 3), Qt::LeftButton);
    moveTo(&form, cell(12).mapToGlobal(QPoint(3, 3)) + QPoint(40, 40), Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(100, 100));
}

/// The scripted dialogs, also noting whether the control panel was disabled
/// while the digit dialog was open.
struct PanelWatchingCompanion final : CompanionLibrary {
    ScriptedCompanion script;
    // Must be set before a digit dialog opens, as it is used there without a null check.
    QWidget* panel = nullptr;
    std::vector<bool> panelEnabledInDialog;

    int32_t digitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                                int16_t& fillZero) override {
        // Noted at the moment of the call, so the window has to disable the panel before it opens
        // the dialog. One entry is added per dialog, and an empty list means that none was opened.
        panelEnabledInDialog.push_back(panel->isEnabled());
        // The three settings are passed on by reference, so what the script writes reaches the
        // caller's own variables.
        return script.digitSettingsDialog(owner, keta, zeroMode, shift, fillZero);
    }
    int32_t textWindow(QWidget* o, int32_t k, const QString& t) override {
        return script.textWindow(o, k, t);
    }
    int32_t datePicker(QWidget* o, DateRecord& d) override { return script.datePicker(o, d); }
    QString fileDialog(QWidget* o, int32_t f, const QStringList& l, const QString& i,
                       const QString& t) override {
        return script.fileDialog(o, f, l, i, t);
    }
    QString folderDialog(QWidget* o, const QString& p) override {
        return script.folderDialog(o, p);
    }
    int32_t colourDialog(QWidget* o, uint32_t& c, CustomColours& cc) override {
        return script.colourDialog(o, c, cc);
    }
};

struct DoubleClick : Display {
    PanelWatchingCompanion lib;
    QWidget panel;
    DoubleClick() {
        lib.panel = &panel;
        setCompanion(&lib);
        form.setControlPanel(&panel);
        for (int n = 1; n <= 30; ++n) {
            // Mixes zeros with one- and two-digit numbers, and cell 30 then gets -1, so the effect
            // of a rule can be read on each kind of value.
            cell(n).setValue(n % 3 == 0 ? QVariant(0) : QVariant(n));
        }
        cell(30).setValue(-1);
    }
    // Runs before the members are destroyed, so no pointer to the dead library stays installed.
    ~DoubleClick() override { setCompanion(nullptr); }
};

TEST_F(DoubleClick, ConfirmedRulesGoToAllThirtyCells) {
    // The answer holds the dialog's result, then zero mode, shift and zero fill. Result 1
    // confirms; 2 cancels.
    lib.script.digitAnswers.push_back({1, 3, 1, 2});
    doubleClick(7);
    ASSERT_EQ(lib.script.digitCalls.size(), 1u);
    EXPECT_EQ(lib.script.digitCalls[0].owner, &cell(7));
    EXPECT_EQ(lib.script.digitCalls[0].keta, 3);
    EXPECT_EQ(lib.panelEnabledInDialog, std::vector<bool>{false});
    EXPECT_TRUE(panel.isEnabled());
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(cell(n).ZeroMode(), 3) << n;
        EXPECT_EQ(cell(n).Shift(), 1) << n;
        EXPECT_EQ(cell(n).FillZero(), 2) << n;
    }
    // Each cell repainted with its own value under the new rules.
    EXPECT_EQ(read(cell(1)), QStringLiteral("01 "));
    EXPECT_EQ(read(cell(3)), QStringLiteral("00 "));
    EXPECT_EQ(read(cell(29)), QStringLiteral("29 "));
    EXPECT_EQ(read(cell(30)), QStringLiteral("00 "));
    // The -1 is drawn as a zero under these rules, but the stored value stays as it was.
    EXPECT_EQ(cell(30).Value(), QVariant(-1));
}

TEST_F(DoubleClick, CopiedRulesAreNormalisedByEachCell) {
    // The dialog may leave values the setters would not take; every cell,
    // the clicked one too, stores them through its setters.
    lib.script.digitAnswers.push_back({1, 6, 8, 9});
    doubleClick(1);
    for (int n : {1, 2, 30}) {
        // Zero mode 6 falls back to 0, while shift 8 becomes 2 and fill 9 becomes 3.
        EXPECT_EQ(cell(n).ZeroMode(), 0) << n;
        EXPECT_EQ(cell(n).Shift(), 2) << n;
        EXPECT_EQ(cell(n).FillZero(), 3) << n;
    }
}

TEST_F(DoubleClick, CancelledDialogCopiesNothing) {
    lib.script.digitAnswers.push_back({2, 1, 1, 0});
    doubleClick(7);
    // The clicked cell keeps what the dialog wrote even though it was cancelled; the result
    // decides only whether the rules are copied to the other cells.
    EXPECT_EQ(cell(7).ZeroMode(), 1);
    EXPECT_EQ(cell(7).Shift(), 1);
    EXPECT_EQ(read(cell(7)), QStringLiteral(" 7 "));
    EXPECT_EQ(cell(8).ZeroMode(), 0);
    EXPECT_EQ(cell(8).Shift(), 0);
    EXPECT_EQ(read(cell(8)), QStringLiteral("  8"));
    EXPECT_TRUE(panel.isEnabled());
}

TEST_F(DoubleClick, CellWithoutUserSetOpensNothing) {
    cell(7).setUserSet(false);
    // Queued so that a dialog opened by mistake would have visible effects: a recorded call and
    // changed rules in cell 8.
    lib.script.digitAnswers.push_back({1, 3, 1, 2});
    doubleClick(7);
    EXPECT_TRUE(lib.script.digitCalls.empty());
    EXPECT_TRUE(lib.panelEnabledInDialog.empty());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_EQ(cell(8).ZeroMode(), 0);
}

} // namespace

namespace {

TEST(DisplayStore, TheStripKeepsItsDesignForegroundInTheWindowsStore) {
    DisplayWindow form;
    const PropertyBag& bag = form.propertyStore(QStringLiteral("ChimeiCtl"));
    ASSERT_EQ(bag.entries().size(), 1u);
    EXPECT_EQ(bag.entries()[0].first, QStringLiteral("ForeColor"));
    // The same colour as 0x80C0FF below, written in decimal.
    EXPECT_EQ(bag.entries()[0].second.toInt(), 8438015);
    EXPECT_EQ(form.stopNameStrip->ForeColor(), 0x80C0FFu);
    EXPECT_EQ(form.stopNameStrip->geometry(), QRect(136, 36, 432, 56));
}

} // namespace
