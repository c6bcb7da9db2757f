#pragma once

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

/// A push button that paints its own flat face: a back colour, a caption in
/// a given colour, wrapped onto as many lines as the button needs. The unit's
/// buttons are coloured and have no raised border. A toggle that is on shows
/// sunk in on a lightened face, so its caption stays as readable as when off.
/// Enter presses it as Space does.
class PanelButton : public QPushButton {
    Q_OBJECT
public:
    PanelButton(const QString& caption, QWidget* parent);
    void setFaceColor(const QColor& c);
    void setCaptionColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_face;
    QColor m_caption;
};

/// An entry frame: a black box that tells its owner when it is double-clicked
/// on its own surface.
class EntryFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

/// A digit list one item high, holding the digits 0 to 9 centred and
/// without margins. The wheel selects the next or previous digit, one a
/// notch, so the digit in view is always the one selected. With the focus
/// the digit shows a dotted frame, selected or not.
class DigitList final : public QListWidget {
public:
    /// The list lays out its parts for its place and font, so it takes them
    /// before anything else.
    DigitList(QWidget* parent, const QRect& geometry, const QFont& font);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// What a fine-grained wheel turned short of a whole notch.
    int m_wheelRest = 0;
};

/// A horizontal scroll bar with its largest value at the left end, the
/// arrows, the track, the keys and the wheel moving the thumb the way they
/// point, in every style. With the focus its thumb shows a dotted frame.
class ReversedScrollBar final : public QScrollBar {
public:
    explicit ReversedScrollBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A check box drawn as the classic one on any back colour: a sunken white
/// box with a black tick (a grey tick on grey when grayed), the caption in
/// the fore colour beside it, a dotted frame round the caption with focus.
class ClassicCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
