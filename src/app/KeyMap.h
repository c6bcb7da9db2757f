#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <vector>

class QAbstractButton;
class QAction;
class QWidget;
class ControlPanel;

/// The keyboard of the run, in either window: a key does what a click on its
/// button would do, no more — nothing while the button is disabled or hidden,
/// nothing while a text box or a list has the focus (the key is theirs then),
/// and Space or Enter press a focused button as always.
///
/// Only Tab gives a control the focus, and a click in either window takes it
/// back to the window: after the mouse the step keys step, whatever was
/// clicked. A control that Tab chose is the keyboard's until then, Space
/// included, as a keyboard user expects of the control they moved to and see
/// marked; a user of the mouse never meets such a focus.
///
///   → Space PageDown   データ送り        ← PageUp    データ戻し
///   C                  表示消去          N           深夜料金
///   A                  放送「送り」      Shift+A     放送「戻し」
///   S                  放送「■」
///   F5 F6 F7           バックライト OFF / ON1 / ON2
///   D                  自動運転の開始 / 停止 (a menu entry's key, bindAction)
///   F9                 録画開始 / 録画停止 (the display's menu)
class KeyMap final : public QObject {
    Q_OBJECT
public:
    KeyMap(QWidget& display, ControlPanel& panel);

    struct Binding {
        std::vector<QKeySequence> keys;
        QAbstractButton* button;
    };
    const std::vector<Binding>& bindings() const { return m_bindings; }

    /// A key for a menu entry of either window, under the rules of the
    /// buttons' keys: nothing while the entry is disabled.
    void bindAction(const QKeySequence& key, QAction* action);

    /// The keys of a binding as its tool tip names them: "キー：→ / Space".
    static QString keyText(const Binding& binding);

    /// Keys for entries of a menu: the key triggers the first of actions
    /// that is visible and enabled, under the same rules as the buttons'
    /// keys (not while a text box or a list has the focus).
    void bindActions(const std::vector<QKeySequence>& keys, const std::vector<QAction*>& actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A press in either window ends a focus that Tab gave: the window takes
    /// the keys again.
    void takeFocusBack(QWidget* pressed);

    QWidget& m_display;
    QWidget& m_panel;
    std::vector<Binding> m_bindings;
    struct ActionBinding {
        std::vector<QKeySequence> keys;
        std::vector<QAction*> actions;
    };
    std::vector<ActionBinding> m_actionBindings;
};
