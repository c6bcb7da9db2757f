/*
 * Turns key presses in the display window and the control panel into button clicks and menu
 * triggers, through one event filter on the application. The constructor fills a table of keys and
 * buttons, and bindActions fills a second one for menu entries, which is searched only when the
 * first has no match. A key bound in either table is swallowed even when its target cannot be used
 * at the moment. Mouse presses pass through the same filter, which uses them only to move the
 * focus.
 */
#include "app/KeyMap.h"

#include "ui/panel/ControlPanel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace {

/// Widgets that take keys for themselves while they have the focus.
bool ownsKeys(const QWidget* w) {
    // The casts also match subclasses, and give null for a null w. Buttons and check boxes are not
    // listed, so bound letters still work while one of them has the focus.
    return qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QAbstractItemView*>(w) != nullptr ||
           qobject_cast<const QAbstractSlider*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
           qobject_cast<const QTextEdit*>(w) != nullptr;
}

QKeySequence key(QKeyCombination k) {
    return QKeySequence(k);
}

} // namespace

// The display owns this object as its parent. The panel's buttons must exist already, since their
// tool tips are changed here.
KeyMap::KeyMap(QWidget& display, ControlPanel& panel)
    : QObject(&display), m_display(display), m_panel(panel) {
    ControlPanel& p = panel;
    m_bindings = {
        {{key(Qt::Key_Right), key(Qt::Key_Space), key(Qt::Key_PageDown)}, p.stepButtons[1]},
        {{key(Qt::Key_Left), key(Qt::Key_PageUp)}, p.stepButtons[0]},
        {{key(Qt::Key_C)}, p.displayClearButton},
        {{key(Qt::Key_N)}, p.lateNightCheck},
        {{key(Qt::Key_A)}, p.announceNextButton},
        {{key(Qt::SHIFT | Qt::Key_A)}, p.announceBackButton},
        {{key(Qt::Key_S)}, p.announceStopButton},
        {{key(Qt::Key_F5)}, p.backlightButtons[0]},
        {{key(Qt::Key_F6)}, p.backlightButtons[1]},
        {{key(Qt::Key_F7)}, p.backlightButtons[2]},
    };
    for (const Binding& b : m_bindings) {
        const QString tip = b.button->toolTip();
        b.button->setToolTip(tip.isEmpty() ? keyText(b) : tip + QLatin1Char('\n') + keyText(b));
    }
    // Installed on the application, because a key may be delivered to any child widget of the two
    // windows.
    qApp->installEventFilter(this);
}

void KeyMap::bindAction(const QKeySequence& key, QAction* action) {
    bindActions({key}, {action});
}

QString KeyMap::keyText(const Binding& binding) {
    QStringList names;
    for (const QKeySequence& k : binding.keys) {
        names << k.toString(QKeySequence::NativeText);
    }
    return QStringLiteral("キー：") + names.join(QStringLiteral(" / "));
}

// Keys are not checked for duplicates: the search stops at the earliest binding that holds the
// key. The actions are kept as plain pointers, so they must outlive the key presses.
void KeyMap::bindActions(const std::vector<QKeySequence>& keys,
                         const std::vector<QAction*>& actions) {
    m_actionBindings.push_back({keys, actions});
}

bool KeyMap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        takeFocusBack(qobject_cast<QWidget*>(watched));
        // The press itself still goes on to the widget under the mouse.
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    // A key goes to the focus widget of the active window first; a bound
    // key is taken there, at its first delivery.
    const auto* widget = qobject_cast<QWidget*>(watched);
    // The filter also sees the key on its way through the QWindow, which is no QWidget; letting
    // that pass keeps one press from counting twice. Dialogs are windows of their own, so their
    // keys pass too.
    if (widget == nullptr || (widget->window() != &m_display && widget->window() != &m_panel)) {
        return false;
    }
    // Only the focus within the window the key went to counts.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() != widget->window()) {
        focus = nullptr;
    }
    if (focus != nullptr && ownsKeys(focus)) {
        return false;
    }
    const auto* press = static_cast<QKeyEvent*>(event);
    // Modifiers are part of the comparison: Shift+A does not match A, nor does Ctrl+C match C.
    const QKeySequence pressed(press->keyCombination());
    if ((press->key() == Qt::Key_Space || press->key() == Qt::Key_Return ||
         press->key() == Qt::Key_Enter) &&
        qobject_cast<const QAbstractButton*>(focus) != nullptr) {
        return false; // the focused button's own press
    }
    for (const Binding& b : m_bindings) {
        for (const QKeySequence& k : b.keys) {
            if (k == pressed) {
                // isVisibleTo asks whether the button would show if its window did, so the keys
                // work from the display while the panel is hidden.
                if (b.button->isEnabled() && b.button->isVisibleTo(b.button->window()) &&
                    b.button->window()->isEnabled()) {
                    b.button->click();
                }
                return true;
            }
        }
    }
    for (const ActionBinding& b : m_actionBindings) {
        if (std::find(b.keys.begin(), b.keys.end(), pressed) == b.keys.end()) {
            continue;
        }
        if (widget->window()->isEnabled()) {
            for (QAction* a : b.actions) {
                if (a->isVisible() && a->isEnabled()) {
                    a->trigger();
                    // One press triggers one action. Going on could trigger a later action that
                    // the first has just enabled, such as a stop right after its start.
                    break;
                }
            }
        }
        return true;
    }
    return false;
}

void KeyMap::takeFocusBack(QWidget* pressed) {
    if (pressed == nullptr) {
        return;
    }
    QWidget* window = pressed->window();
    if (window != &m_display && window != &m_panel) {
        return;
    }
    // A control that a click can focus took the focus before this press
    // arrived, and keeps it; any other focus is one that Tab gave.
    QWidget* focus = window->focusWidget();
    // With TabFocus (1) the test 1 & 2 gives 0 and the focus moves to the window; with StrongFocus
    // (11) 11 & 2 gives 2 and the control keeps it.
    if (focus != nullptr && focus != window && (focus->focusPolicy() & Qt::ClickFocus) == 0) {
        window->setFocus(Qt::MouseFocusReason);
    }
}
