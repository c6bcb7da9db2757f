/*
 * Paints a four-position digit cell, 52 × 20 pixels, as a plain widget. The setters store a value
 * and call update(), which only schedules a repaint, so several properties set in a row normally
 * cost one paintEvent, which draws the picture afresh from the stored values.
 */
#include "settings/PreviewCell.h"

#include "display/Fonts.h"

#include <QPainter>

namespace {

/// Size class 0 of a four-position cell: 13 × 20 pixels per position.
constexpr int kPositions = 4;
constexpr int kPositionWidthPx = 13;
constexpr int kCellHeightPx = 20;

} // namespace

PreviewCellStandIn::PreviewCellStandIn(QWidget* parent) : QWidget(parent) {
    setFixedSize(kPositions * kPositionWidthPx, kCellHeightPx);
}

void PreviewCellStandIn::setDegitSize(int size) {
    m_size = size;
    update();
}

void PreviewCellStandIn::setValue(const QVariant& value) {
    m_value = value;
    update();
}

void PreviewCellStandIn::setBackColor(platform::OleColor c) {
    m_back = c;
    update();
}

void PreviewCellStandIn::setBaseForeColor(platform::OleColor c) {
    m_base = c;
    update();
}

void PreviewCellStandIn::setDegitForeColor(platform::OleColor c) {
    m_fore = c;
    update();
}

void PreviewCellStandIn::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), platform::toQColor(m_back));
    QFont face(fonts::kDegitA);
    face.setPixelSize(kCellHeightPx - 2);
    painter.setFont(face);
    painter.setPen(platform::toQColor(m_base));
    // The base digits go first so that the value lands on top. Both are aligned right, so with
    // equally wide digits a value of 12 leaves the two left positions in the base colour.
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("8888"));
    painter.setPen(platform::toQColor(m_fore));
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, m_value.toString());
}

QWidget* makePreviewCell(QWidget* parent) {
    return new PreviewCellStandIn(parent);
}
