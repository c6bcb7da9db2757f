/*
 * Gives option controls a numeric or boolean value that settings code can read and write, and
 * paints the buttons whose look Qt's own painting does not give. The value functions are free
 * functions over plain Qt widgets; setCheckValue() and setListIndex() test a number before they
 * touch the control and throw ControlValueError when it is out of range. The button classes mostly
 * override paintEvent(): they let the style draw the bevel or indicator with the text removed,
 * then draw caption, swatch or cross on top.
 */
#include "ui/options/OptionControls.h"

#include <QButtonGroup>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace optctl {

namespace {

constexpr int kCheckUnchecked = 0;
constexpr int kCheckChecked = 1;
constexpr int kCheckGrayed = 2;

/// Space between an indicator and its wrapped caption.
constexpr int kCaptionGapPx = 4;
/// Inset of a colour button's face inside its bevel.
constexpr int kSwatchInsetPx = 3;
/// Inset of the drawn cross of a Marlett "r".
constexpr int kCrossInsetPx = 6;

const QString kMarlett = QStringLiteral("Marlett");

/// The lines a caption wraps into at width, without the spaces at their ends.
QStringList captionLines(const QString& caption, const QFont& font, int width) {
    QTextLayout layout(caption, font);
    QTextOption wrap(Qt::AlignLeft);
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    QStringList lines;
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up. The width must be set on each
    // line before its start and length are read, since that is what decides where it breaks.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString text = caption.mid(line.textStart(), line.textLength()).trimmed();
        // trimmed() also strips full-width spaces. A line made only of them is dropped, so that it
        // does not count in the height the caller centres.
        if (!text.isEmpty()) {
            lines << text;
        }
    }
    layout.endLayout();
    return lines;
}

} // namespace

ControlValueError::ControlValueError(const QString& control, const QString& /*value*/)
    : platform::RunError(kNumber), m_control(control) {}

int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return kCheckChecked;
    case Qt::PartiallyChecked:
        return kCheckGrayed;
    case Qt::Unchecked:
        break;
    }
    return kCheckUnchecked;
}

void setCheckValue(QCheckBox* box, int value) {
    switch (value) {
    case kCheckUnchecked:
        box->setCheckState(Qt::Unchecked);
        return;
    case kCheckChecked:
        box->setCheckState(Qt::Checked);
        return;
    case kCheckGrayed:
        box->setCheckState(Qt::PartiallyChecked);
        return;
    default:
        throw ControlValueError(box->objectName(), QString::number(value));
    }
}

bool optionValue(const QAbstractButton* button) {
    return button->isChecked();
}

void setOptionValue(QAbstractButton* button, bool selected) {
    // Selecting, and clearing a button that is already clear, work through the normal call. Only
    // clearing the selected button of an exclusive set needs the detour below.
    if (selected || !button->isChecked()) {
        button->setChecked(selected);
        return;
    }
    // An exclusive button refuses to be cleared while it is the selected one.
    if (QButtonGroup* group = button->group()) {
        // Exclusivity is lifted only for this one change and then put back as found, so later
        // clicks exclude each other as before.
        const bool exclusive = group->exclusive();
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(exclusive);
        return;
    }
    // Without a group the exclusion comes from the button's own autoExclusive flag, which needs
    // the same treatment.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

int listIndex(const QComboBox* list) {
    return list->currentIndex();
}

void setListIndex(QComboBox* list, int index) {
    // With 3 items the accepted range is -1 to 2; an empty list accepts only -1. The test comes
    // first so that a refused index changes nothing.
    if (index < -1 || index >= list->count()) {
        throw ControlValueError(list->objectName(), QString::number(index));
    }
    list->setCurrentIndex(index);
}

// Setting the grayed state turns on a QCheckBox's tristate mode, and the inherited method would
// then cycle through gray on clicks. Here grayed goes to checked, and after that the box only
// alternates.
void OptionCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void OptionButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    // Centre the indicator on the first line of the caption.
    const int lineHeight = fontMetrics().height();
    // The shorter of line and button height is used, and qMax keeps the indicator inside the top
    // edge. A line of 16 and an indicator of 12 put it at y 2; a line of 12 and an indicator of 13
    // put it at 0.
    indicator.rect.moveTop(qMax(0, (qMin(lineHeight, height()) - indicator.rect.height()) / 2));
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);
    // QRect::right() is the last pixel inside the rectangle, hence the 1. An indicator covering x
    // 0 to 12 puts the caption at 17 and leaves it width() - 17.
    const QRect textRect(indicator.rect.right() + 1 + kCaptionGapPx, 0,
                         width() - indicator.rect.right() - 1 - kCaptionGapPx, height());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.boundingRect(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                          caption);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The inherited test uses the style's click area, which is laid out for a one-line caption and
// could miss the lower lines of a wrapped one.
bool OptionButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

ToggleButton::ToggleButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
    setAutoExclusive(true);
}

void ToggleButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The captions centre their words with full-width spaces, as the original
    // platform wraps them: a space where a line breaks takes no room, so each
    // line is centred on what it shows.
    const QStringList lines = captionLines(caption, font(), textRect.width());
    const int lineHeight = fontMetrics().height();
    // Centres the block of lines: a text area at y 5, 50 high, with two lines of 12 starts at 5 +
    // (50 - 24) / 2 = 18.
    int y = textRect.top() + (textRect.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(textRect.left(), y, textRect.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
}

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {}

void ColorButton::setBackColor(platform::OleColor colour) {
    m_colour = colour;
    update();
}

// The swatch goes on after the normal button, so the bevel stays visible as a border around it.
void ColorButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect face =
        rect().adjusted(kSwatchInsetPx, kSwatchInsetPx, -kSwatchInsetPx, -kSwatchInsetPx);
    painter.fillRect(face, platform::toQColor(m_colour));
}

MarlettButton::MarlettButton(const QString& glyph, QWidget* parent) : QPushButton(glyph, parent) {
    QFont symbols = font();
    symbols.setFamily(kMarlett);
    setFont(symbols);
}

void MarlettButton::paintEvent(QPaintEvent* event) {
    // font() returns the font asked for, while QFontInfo tells which one is really in use, so a
    // substituted font is noticed here.
    if (QFontInfo(font()).family() == kMarlett) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The cross is a centred square on the shorter side: a button of 24 by 20 gives 20 - 12 = 8
    // pixels.
    const int side = qMin(width(), height()) - 2 * kCrossInsetPx;
    QRect cross(0, 0, side, side);
    cross.moveCenter(rect().center());
    painter.setPen(QPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText),
        2));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

} // namespace optctl
