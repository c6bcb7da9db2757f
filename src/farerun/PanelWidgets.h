#pragma once

#include <QColor>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>

/// A push button that paints its own flat face: a back colour, a caption in
/// a given colour, wrapped onto as many lines as the button needs. The unit's
/// buttons are coloured and have no raised border.
class PanelButton : public QPushButton {
    Q_OBJECT
public:
    PanelButton(const QString& caption, QWidget* parent);
    void setFaceColor(const QColor& c);
    void setCaptionColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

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
/// without margins: the wheel moves it one digit per notch.
class DigitList final : public QListWidget {
public:
    /// The list lays out its parts for its place and font, so it takes them
    /// before anything else.
    DigitList(QWidget* parent, const QRect& geometry, const QFont& font);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
