#pragma once

#include "core/platform/RunError.h"

#include "core/platform/OleColor.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <stdexcept>

class QAbstractButton;
class QComboBox;

/// The kinds of option control and how their values are read and written.
/// Every option of the system is one of these controls on the options dialog,
/// read at the moment of use.
namespace optctl {

/// A value a control refuses (a list index beyond the list, a check value
/// other than 0, 1 or 2). Carries the error number and description that the
/// settings load reports.
class ControlValueError : public platform::RunError {
public:
    ControlValueError(const QString& control, const QString& value);
    const QString& control() const { return m_control; }

    /// "Invalid property value", as the original platform numbers it.
    static constexpr int kNumber = platform::err::kInvalidPropertyValue;

private:
    QString m_control;
};

/// Check box value: 0 unchecked, 1 checked, 2 grayed.
int checkValue(const QCheckBox* box);
/// Sets a check box value; any value but 0, 1, 2 throws ControlValueError.
void setCheckValue(QCheckBox* box, int value);

/// Whether an option button (or a toggle page button) is selected.
bool optionValue(const QAbstractButton* button);
/// Selecting clears the other buttons of the group; clearing a selected
/// button leaves its whole group unselected, which a settings file may ask
/// for.
void setOptionValue(QAbstractButton* button, bool selected);

/// List index, -1 while nothing is selected.
int listIndex(const QComboBox* list);
/// Selects index (-1 selects nothing); an index beyond the list throws
/// ControlValueError and leaves the list as it was.
void setListIndex(QComboBox* list, int index);

/// A check box the operator toggles between unchecked and checked only; the
/// grayed state comes from a settings file, and a click on it checks the box.
class OptionCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

/// An option button whose caption wraps inside its width, as long captions do
/// on the sound page. A click anywhere on it selects it.
class OptionButton final : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

/// A toggle-style option button (the page buttons): stays pressed while
/// selected, the buttons of one container exclude each other, and the caption
/// wraps to the button's width.
class ToggleButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ToggleButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A colour button: its back colour is the option's value, 0x00BBGGRR, and the
/// whole face shows it.
class ColorButton final : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
public:
    explicit ColorButton(QWidget* parent = nullptr);

    platform::OleColor BackColor() const { return m_colour; }
    /// Kept as given, so that a value read from a file is saved back unchanged;
    /// the face shows its red, green and blue parts.
    void setBackColor(platform::OleColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::OleColor m_colour = 0;
};

/// A button whose caption is a glyph of the "Marlett" symbol font ("r" is a
/// cross). Where that font is missing it draws the cross itself.
class MarlettButton final : public QPushButton {
    Q_OBJECT
public:
    MarlettButton(const QString& glyph, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace optctl
