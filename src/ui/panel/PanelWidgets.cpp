#include "ui/panel/PanelWidgets.h"

#include "ui/common/FormZoom.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>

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
    const bool sunk = isDown() || isChecked();
    QColor face = m_face;
    if (isDown()) {
        face = face.darker(125);
    } else if (isChecked()) {
        // A toggle that is on shows a face halfway to white, as the
        // platform's latched buttons look: darkened, a caption in fine
        // strokes would read grey on grey.
        face = QColor((face.red() + 255) / 2, (face.green() + 255) / 2, (face.blue() + 255) / 2);
    }
    p.fillRect(rect(), face);
    // A thin frame in the face's own shades: pressed buttons look sunk in.
    // Its lines are one pixel at the window's zoom.
    const int z = zoom::of(this);
    const QColor topLeft = sunk ? face.darker(160) : face.lighter(130);
    const QColor bottomRight = sunk ? face.lighter(130) : face.darker(160);
    p.fillRect(0, 0, width(), z, topLeft);
    p.fillRect(0, 0, z, height(), topLeft);
    p.fillRect(width() - z, 0, z, height(), bottomRight);
    p.fillRect(0, height() - z, width(), z, bottomRight);
    p.setFont(font());
    p.setPen(isEnabled() ? m_caption : QColor(128, 128, 128));
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(rect().adjusted(2 * z, 2 * z, -2 * z, -2 * z)), text(), option);
    if (hasFocus()) {
        QPen pen(QColor(0, 0, 0), z, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(3 * z, 3 * z, -4 * z, -4 * z));
    }
}

void PanelButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// EntryFrame

void EntryFrame::mouseDoubleClickEvent(QMouseEvent* event) {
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
        auto* item = new QListWidgetItem(QString::number(d), this);
        item->setTextAlignment(Qt::AlignCenter);
    }
}

void DigitList::wheelEvent(QWheelEvent* event) {
    event->accept();
    m_wheelRest += event->angleDelta().y();
    const int notches = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0 || count() == 0) {
        return;
    }
    // Turning away from the operator goes up the list, to the smaller digit.
    // Before anything is selected the wheel starts from the digit in view.
    const int from = currentRow() >= 0 ? currentRow() : verticalScrollBar()->value();
    const int to = std::clamp(from - notches, 0, count() - 1);
    setCurrentRow(to);
    scrollToItem(item(to), QAbstractItemView::PositionAtTop);
}

void DigitList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // Dots that invert what lies below show on the white digit and on the
    // selection colour alike.
    const int z = zoom::of(this);
    QPainter p(viewport());
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor(255, 255, 255), z, Qt::DotLine));
    p.drawRect(viewport()->rect().adjusted(0, 0, -z, -z));
}

// ---------------------------------------------------------------------------
// ReversedScrollBar

ReversedScrollBar::ReversedScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    // Laid out right to left, a bar has its minimum at the right end and
    // every style turns its arrows, track and keys round with it; the wheel
    // is told not to turn back.
    setLayoutDirection(Qt::RightToLeft);
    setInvertedControls(false);
    setFocusPolicy(Qt::StrongFocus);
}

void ReversedScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const int z = zoom::of(this);
    QPainter p(this);
    p.setPen(QPen(QColor(0, 0, 0), z, Qt::DotLine));
    p.drawRect(thumb.adjusted(2 * z, 2 * z, -3 * z, -3 * z));
}

// ---------------------------------------------------------------------------
// ClassicCheckBox

namespace {

constexpr int kBoxSide = 13;
constexpr int kCaptionGap = 4;
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
const QColor kLight(212, 208, 200);

/// The classic tick inside a box whose inside starts at (x, y): seven
/// columns, each three pixels high, down for three, then up for four.
void drawTick(QPainter& p, int x, int y) {
    static constexpr int kTop[] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
        p.drawLine(x + 1 + i, y + 1 + kTop[i], x + 1 + i, y + 3 + kTop[i]);
    }
}

} // namespace

void ClassicCheckBox::paintEvent(QPaintEvent*) {
    // The box is drawn pixel by pixel as at zoom 1, then enlarged whole, so
    // that a zoomed box is the same box with bigger pixels.
    const int z = zoom::of(this);
    QImage boxImage(kBoxSide, kBoxSide, QImage::Format_ARGB32_Premultiplied);
    boxImage.fill(Qt::transparent);
    {
        QPainter b(&boxImage);
        const QRect box(0, 0, kBoxSide, kBoxSide);
        // Sunken twice: grey and white outside, dark grey and light grey inside.
        b.setPen(kShadow);
        b.drawLine(box.left(), box.top(), box.right() - 1, box.top());
        b.drawLine(box.left(), box.top(), box.left(), box.bottom() - 1);
        b.setPen(Qt::white);
        b.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
        b.drawLine(box.right(), box.top(), box.right(), box.bottom());
        b.setPen(kDarkShadow);
        b.drawLine(box.left() + 1, box.top() + 1, box.right() - 2, box.top() + 1);
        b.drawLine(box.left() + 1, box.top() + 1, box.left() + 1, box.bottom() - 2);
        b.setPen(kLight);
        b.drawLine(box.left() + 1, box.bottom() - 1, box.right() - 1, box.bottom() - 1);
        b.drawLine(box.right() - 1, box.top() + 1, box.right() - 1, box.bottom() - 1);

        const Qt::CheckState state = checkState();
        const bool grayed = state == Qt::PartiallyChecked;
        const QRect inside = box.adjusted(2, 2, -2, -2);
        b.fillRect(inside, isEnabled() && !grayed && !isDown() ? QColor(Qt::white) : kLight);
        if (state != Qt::Unchecked) {
            b.setPen(isEnabled() && !grayed ? QColor(Qt::black) : kShadow);
            drawTick(b, inside.left(), inside.top());
        }
    }
    QPainter p(this);
    const QRect box(z, (height() / z - kBoxSide) / 2 * z, kBoxSide * z, kBoxSide * z);
    p.drawImage(box, boxImage);

    const int captionLeft = box.right() + 1 + kCaptionGap * z;
    const QRect captionArea(captionLeft, 0, width() - captionLeft, height());
    p.setFont(font());
    const QColor ink = isEnabled() ? palette().color(QPalette::WindowText) : kShadow;
    p.setPen(ink);
    QRect drawn;
    p.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter, text(), &drawn);
    if (hasFocus()) {
        p.setPen(QPen(ink, z, Qt::DotLine));
        p.drawRect(drawn.adjusted(-2 * z, 0, z, -z) & rect().adjusted(0, 0, -z, -z));
    }
}

bool ClassicCheckBox::hitButton(const QPoint& pos) const {
    // The box and its caption alike, as the platform's check box.
    return rect().contains(pos);
}
