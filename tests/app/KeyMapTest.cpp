#include "app/KeyMap.h"

#include "core/route/FareFixtures.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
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

/// Both windows on the screen and the panel active, a route set: as the
/// operator has them.
struct KeysOnScreen : Keys {
    KeysOnScreen() {
        system.form.show();
        panel.show();
        QApplication::processEvents();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        QApplication::processEvents();
        panel.setRouteFromKeypad(QStringLiteral("3"), QString());
    }
    void SetUp() override { ASSERT_EQ(QApplication::activeWindow(), &panel); }
    /// A key as the keyboard sends it: to the focus of the active window.
    static void type(Qt::Key key) { QTest::keyClick(static_cast<QWidget*>(nullptr), key); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// After the mouse, the step keys step, whatever was clicked: a clicked control
// keeps no keyboard focus that would take Space or an arrow for itself, and a
// click also ends a focus that Tab gave.
TEST_F(KeysOnScreen, AfterAClickTheStepKeysStepWhateverWasClicked) {
    const struct {
        const char* what;
        std::function<void()> act;
        Qt::Key key;
    } cases[] = {
        {"リセット, then Space", [this] { click(panel.resetButtons[1]); }, Qt::Key_Space},
        {"表示消去 twice, then Space",
         [this] {
             click(panel.displayClearButton);
             click(panel.displayClearButton);
         },
         Qt::Key_Space},
        {"the speed bar, then →", [this] { click(panel.scrollBars[0]); }, Qt::Key_Right},
        {"the interval bar, then ←",
         [this] {
             panel.stepButtons[1]->click();
             click(panel.scrollBars[1]);
         },
         Qt::Key_Left},
        {"a digit list, then →",
         [this] {
             panel.sendEntryFrameBack(1);
             click(panel.routeDigitLists[4]->viewport());
         },
         Qt::Key_Right},
        {"Tab to the speed bar, then データ送り, then →",
         [this] {
             for (int i = 0; i < 40 && QApplication::focusWidget() != panel.scrollBars[0]; ++i) {
                 type(Qt::Key_Tab);
             }
             ASSERT_EQ(QApplication::focusWidget(), panel.scrollBars[0]);
             click(panel.stepButtons[1]);
         },
         Qt::Key_Right},
    };
    for (const auto& c : cases) {
        panel.sendEntryFrameBack(0);
        panel.setRouteFromKeypad(QStringLiteral("3"), QString());
        c.act();
        const int at = panel.run.CurrentIndex;
        const int64_t lampTests = clock.clock.sleptMs();
        const QString section = panel.keypadReadouts[2]->text();
        const int speed = panel.scrollBars[0]->value();
        const int interval = panel.scrollBars[1]->value();
        const int routeDigit = panel.routeDigitLists[4]->currentRow();

        type(c.key);
        EXPECT_EQ(panel.run.CurrentIndex, at + (c.key == Qt::Key_Left ? -1 : 1)) << c.what;
        EXPECT_EQ(clock.clock.sleptMs(), lampTests) << c.what << ": the route was set again";
        EXPECT_FALSE(panel.displayClearButton->isChecked()) << c.what;
        EXPECT_EQ(panel.keypadReadouts[2]->text(), section) << c.what;
        EXPECT_EQ(panel.scrollBars[0]->value(), speed) << c.what;
        EXPECT_EQ(panel.scrollBars[1]->value(), interval) << c.what;
        EXPECT_EQ(panel.routeDigitLists[4]->currentRow(), routeDigit) << c.what;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Tab still reaches every control after the mouse, and a control that Tab
// chose is the keyboard's: Space and Enter press it, until the next click.
TEST_F(KeysOnScreen, TabStillReachesEveryControlAndSpacePressesWhatTabChose) {
    click(panel.resetButtons[1]);
    click(panel.stepButtons[1]);
    ASSERT_EQ(panel.run.CurrentIndex, 1);
    QStringList round;
    for (int i = 0; i < 40; ++i) {
        type(Qt::Key_Tab);
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!round.isEmpty() && focus->objectName() == round.first()) {
            break;
        }
        round << focus->objectName();
    }
    EXPECT_EQ(round, (QStringList{"CommandButton1(7)",
                                  "CommandButton1(8)",
                                  "CommandButton1(9)",
                                  "CommandButton1(4)",
                                  "CommandButton1(5)",
                                  "CommandButton1(6)",
                                  "CommandButton1(1)",
                                  "CommandButton1(2)",
                                  "CommandButton1(3)",
                                  "CommandButton1(0)",
                                  "CommandButton1(10)",
                                  "CommandButton1(11)",
                                  "Command1(1)",
                                  "Check1",
                                  "Command2(0)",
                                  "Command2(1)",
                                  "Option4(0)",
                                  "HScroll1(0)",
                                  "HScroll1(1)",
                                  "Check2",
                                  "Command4",
                                  "Command8",
                                  "Check4"}));

    // Space on ">>", chosen by Tab, opens the preview; Enter on データ戻し,
    // chosen by Tab, steps back.
    while (QApplication::focusWidget() != panel.previewButton) {
        type(Qt::Key_Tab);
    }
    type(Qt::Key_Space);
    EXPECT_TRUE(panel.previewButton->isChecked());
    EXPECT_EQ(panel.run.CurrentIndex, 1);
    while (QApplication::focusWidget() != panel.stepButtons[0]) {
        type(Qt::Key_Tab);
    }
    type(Qt::Key_Return);
    EXPECT_EQ(panel.run.CurrentIndex, 0);
    // A click anywhere on the panel gives Space back to stepping.
    click(panel.scrollCaptions[0]);
    type(Qt::Key_Space);
    EXPECT_EQ(panel.run.CurrentIndex, 1);
    EXPECT_TRUE(panel.previewButton->isChecked());
}

TEST_F(Keys, ToolTipsNameTheKeys) {
    EXPECT_TRUE(panel.stepButtons[1]->toolTip().contains(QStringLiteral("キー：")));
    for (const KeyMap::Binding& b : system.windows.keys.bindings()) {
        EXPECT_TRUE(b.button->toolTip().contains(KeyMap::keyText(b)))
            << b.button->objectName().toStdString();
    }
}

} // namespace
