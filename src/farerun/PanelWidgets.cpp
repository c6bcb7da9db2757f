/*
 * Draws the panel's flat buttons, passes on double clicks of the entry frames and sets up the
 * one-digit lists. PanelButton paints itself wholly from its two stored colours and its pressed,
 * enabled and focused state, so each colour setter asks for a repaint. DigitList fills itself on
 * construction and scrolls by moving its own hidden scroll bar.
 */
#include "farerun/PanelWidgets.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <QWheelEvent>

// ---------------------------------------------------------------------------
// PanelButton

PanelButton::PanelButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), m_face(224, 224, 224), m_caption(0, 0, 0) {
    // The panel has no default button: Enter presses only the focused one.
    setAutoDefault(false);
}

void PanelButton::setFaceColor(const QColor& c) {
    m_face = c;
    update();
}

void PanelButton::setCaptionColor(const QColor& c) {
    m_caption = c;
    update();
}

void PanelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown() || isChecked();
    QColor face = m_face;
    // A checked button is drawn like one held down, so toggle buttons stay sunk while on. The
    // darker face is fixed before the frame shades are derived from it.
    if (down) {
        face = face.darker(125);
    }
    p.fillRect(rect(), face);
    // A thin frame in the face's own shades: pressed buttons look sunk in.
    p.setPen(down ? face.darker(160) : face.lighter(130));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(down ? face.lighter(130) : face.darker(160));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.setFont(font());
    p.setPen(isEnabled() ? m_caption : QColor(128, 128, 128));
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(rect().adjusted(2, 2, -2, -2)), text(), option);
    if (hasFocus()) {
        QPen pen(QColor(0, 0, 0), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

// ---------------------------------------------------------------------------
// EntryFrame

void EntryFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class handles the event before the signal goes out, so a slot that restacks or
    // disables the frame runs last.
    QFrame::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

// ---------------------------------------------------------------------------
// DigitList

DigitList::DigitList(QWidget* parent, const QRect& geometry, const QFont& font)
    : QListWidget(parent) {
    setGeometry(geometry);
    setFont(font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // One digit shows at a time in these narrow boxes: no margins, centred.
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setStyleSheet(QStringLiteral(
        "QListWidget { padding: 0px; } QListWidget::item { padding: 0px; margin: 0px; }"));
    for (int d = 0; d <= 9; ++d) {
        // Giving the list as parent appends the item and hands over ownership; adding from 0
        // upwards makes row and digit equal.
        auto* item = new QListWidgetItem(QString::number(d), this);
        item->setTextAlignment(Qt::AlignCenter);
    }
}

void DigitList::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units, so a delta of 240 moves two digits back. Smaller deltas divide to 0
    // and move nothing.
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() - notches);
    }
    // Accepted even when nothing moved, so the wheel does not pass on to the parent widget.
    event->accept();
}
