/*
 * Fills the strip with its background colour on each paint.
 */
#include "display/ChimeiCtl_C2.h"

#include <QPainter>

namespace {
// Same size as PanelLayout::kStrip; Form1 only moves the strip, so its size comes from here.
constexpr int kStripWidthPx = 432;
constexpr int kStripHeightPx = 56;
} // namespace

ChimeiCtl_C2::ChimeiCtl_C2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChimeiCtl"));
    resize(kStripWidthPx, kStripHeightPx);
    // Qt no longer clears the widget first, so paintEvent has to cover the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChimeiCtl_C2::setBackColor(platform::OleColor c) {
    m_backColor = c;
    update();
}

void ChimeiCtl_C2::SetChimei(QString& /*name*/) {
    update();
}

void ChimeiCtl_C2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), platform::toQColor(m_backColor));
}
