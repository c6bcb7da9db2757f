#include "app/KeyMap.h"

#include "core/route/FareFixtures.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Keys : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    LoadedSystem system;
    ControlPanel& panel = system.panel;

    Keys() {
        system.opt.folderBoxes[0]->setText(dir.path());
        system.start();
        writeBytes(dir.filePath("3.hy3"), routeBytes(makeRoute(5, 1)));
    }
    /// A key as the focus widget of target's window receives it.
    void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &down);
    }
};

// A key does what the click does: nothing while its button is disabled.
TEST_F(Keys, AKeyOnADisabledButtonDoesNothing) {
    ASSERT_FALSE(panel.stepButtons[1]->isEnabled());
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    press(&system.form, Qt::Key_Right);
    press(&panel, Qt::Key_C);
    EXPECT_EQ(panel.run.CurrentIndex, 0);
    EXPECT_FALSE(panel.displayClearButton->isChecked());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Keys, StepAndClearFromEitherWindow) {
    panel.setRouteFromKeypad(QStringLiteral("3"), QString());
    ASSERT_EQ(panel.run.RecordCount, 5);
    // Nothing that keeps its keys has the focus (a digit list would).
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    const struct {
        QWidget* window;
        int key;
        int expectIndex;
    } steps[] = {{&system.form, Qt::Key_Right, 1},
                 {&panel, Qt::Key_PageDown, 2},
                 {&system.form, Qt::Key_Space, 3},
                 {&panel, Qt::Key_Left, 2},
                 {&system.form, Qt::Key_PageUp, 1}};
    for (const auto& s : steps) {
        press(s.window, s.key);
        EXPECT_EQ(panel.run.CurrentIndex, s.expectIndex) << s.key;
    }
    press(&system.form, Qt::Key_N);
    EXPECT_TRUE(panel.lateNightCheck->isChecked());
    press(&panel, Qt::Key_C);
    EXPECT_TRUE(panel.displayClearButton->isChecked());
    // The display is cleared: stepping is off, and so are its keys.
    press(&panel, Qt::Key_Right);
    EXPECT_EQ(panel.run.CurrentIndex, 1);
}

// While a list or a scroll bar has the focus the key is its own.
TEST_F(Keys, AListOrAScrollBarWithTheFocusKeepsItsKeys) {
    panel.setRouteFromKeypad(QStringLiteral("3"), QString());
    panel.show();
    panel.activateWindow();
    panel.scrollBars[0]->setValue(1000);
    for (QWidget* w : {static_cast<QWidget*>(panel.routeDigitLists[4]),
                       static_cast<QWidget*>(panel.scrollBars[0])}) {
        w->setFocus();
        if (QApplication::focusWidget() != w) {
            GTEST_SKIP() << "no focus on this platform";
        }
        press(w, Qt::Key_Right);
        EXPECT_EQ(panel.run.CurrentIndex, 0) << w->objectName().toStdString();
    }
    // The scroll bar took the key: one step to the right, one value lower.
    EXPECT_EQ(panel.scrollBars[0]->value(), 999);
    press(panel.scrollBars[0], Qt::Key_Left);
    EXPECT_EQ(panel.scrollBars[0]->value(), 1000);
    EXPECT_EQ(panel.run.CurrentIndex, 0);
}

TEST_F(Keys, ToolTipsNameTheKeys) {
    EXPECT_TRUE(panel.stepButtons[1]->toolTip().contains(QStringLiteral("キー：")));
    for (const KeyMap::Binding& b : system.windows.keys.bindings()) {
        EXPECT_TRUE(b.button->toolTip().contains(KeyMap::keyText(b)))
            << b.button->objectName().toStdString();
    }
}

} // namespace
