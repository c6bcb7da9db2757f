/*
 * Paints the panel's background picture in code and can have it ready early. make draws border,
 * strip field, legend and digit slots onto one image. A DrawnAhead object runs make on a second
 * thread, and take hands out that result once or draws afresh. The two meet through s_ahead, a
 * plain pointer without a lock, so creating, destroying and taking must not overlap.
 */
#include "ui/display/PanelPicture.h"

#include "core/digits/DigitFace.h"
#include "core/platform/Fonts.h"
#include "core/unit/UnitModel.h"
#include "ui/display/FareCell.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <system_error>

namespace PanelPicture {

namespace {

using namespace PanelLayout;

const QColor kPanelBlack(8, 8, 8);
const QColor kBorderLight(214, 214, 210);
const QColor kBorderShade(96, 96, 96);
const QColor kFieldGrey(92, 92, 92);
const QColor kPrintWhite(240, 240, 236);
const QColor kNoteGrey(205, 205, 200);
const QColor kSlotDark(26, 26, 26);
const QColor kSlotEdge(70, 70, 70);

constexpr int kBorderRadius = 16;
constexpr double kBorderPen = 3.0;
/// The grey field around the strip, with "次は" at its left. It ends as far
/// right of the strip as it reaches above and below it: a wider field would
/// show an empty band that reads as a missing cell.
constexpr int kFieldLeft = 22;
constexpr int kFieldMargin = 8;
// QRect::right() is the last column inside, hence the + 1. With a strip from column 140 to 639 the
// width is 640 + 8 - 22 = 626, and the field ends at column 647, 8 past the strip.
constexpr QRect kStripField{kFieldLeft, kStrip.top() - kFieldMargin,
                            kStrip.right() + 1 + kFieldMargin - kFieldLeft,
                            kStrip.height() + 2 * kFieldMargin};
constexpr QRect kTsugiwaBox{28, 30, 104, 68};
constexpr int kTsugiwaPx = 42;
/// The note is printed centred under the field.
constexpr QRect kNoteBox{kStripField.left(), kStripField.bottom() + 3, kStripField.width(), 16};
constexpr int kNotePx = 12;
/// The vertical legend at the left edge, beside the grid.
constexpr QRect kLegendBox{8, 122, 28, 156};
constexpr int kLegendPx = 17;

const QString kTsugiwa = QStringLiteral("次は");
const QString kNote =
    QStringLiteral("こども運賃はおとな運賃の半額です（10円未満の端数は10円に切り上げます）");
const QString kLegend = QStringLiteral("整理券／運賃");

QFont gothic(int px, bool bold) {
    QFont f(fonts::face(fonts::kGothic));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

void drawBorder(QPainter& p) {
    // The pen is 3 wide and centred on its path, so an inset of 1.5 keeps the whole stroke inside
    // the image.
    const QRectF outer = QRectF(0, 0, kWidth, kHeight).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBorderLight, kBorderPen));
    p.drawRoundedRect(outer, kBorderRadius, kBorderRadius);
    p.setPen(QPen(kBorderShade, 1.0));
    p.drawRoundedRect(outer.adjusted(3, 3, -3, -3), kBorderRadius - 3, kBorderRadius - 3);
}

void drawStripField(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kFieldGrey);
    p.drawRoundedRect(kStripField, 4, 4);
    p.setPen(kPrintWhite);
    p.setFont(gothic(kTsugiwaPx, true));
    p.drawText(kTsugiwaBox, Qt::AlignCenter, kTsugiwa);
    p.setPen(kNoteGrey);
    p.setFont(gothic(kNotePx, false));
    p.drawText(kNoteBox, Qt::AlignCenter, kNote);
}

void drawLegend(QPainter& p) {
    p.setPen(kPrintWhite);
    p.setFont(gothic(kLegendPx, true));
    // Six characters in 156 pixels give steps of 26, one box per character from top to bottom.
    const int step = kLegendBox.height() / static_cast<int>(kLegend.size());
    for (qsizetype i = 0; i < kLegend.size(); ++i) {
        const QRect box(kLegendBox.x(), kLegendBox.y() + static_cast<int>(i) * step,
                        kLegendBox.width(), step);
        p.drawText(box, Qt::AlignCenter, kLegend.mid(i, 1));
    }
}

void drawPositions(QPainter& p) {
    const UnitModel& unit = kModel417;
    const DigitFace::Style style{DigitFace::Face::A, unit.cellDegitSize, true, 0};
    const QString unlit(unit.cellKeta, QLatin1Char('8'));
    for (int n = 1; n <= unit.fareCells; ++n) {
        const QRect slot = unit.labelRect(n).adjusted(-1, -1, 1, 1);
        p.setPen(kSlotEdge);
        p.setBrush(kSlotDark);
        p.drawRect(slot.adjusted(0, 0, -1, -1));
        const QRect cell = unit.cellRect(n);
        p.fillRect(cell, platform::toQColor(FareCell::kDefaultBackColor));
        p.save();
        // The digits start one row above the cell, as in FareCell::DrawDegit; the clip keeps them
        // off the slot's edge, and restore lifts it before the next position.
        p.setClipRect(cell);
        DigitFace::drawText(p, cell.x(), cell.y() - 1, unlit, style,
                            platform::toQColor(FareCell::kDefaultBaseForeColor));
        p.restore();
    }
}

} // namespace

// May run off the GUI thread, so it paints on a QImage, which Qt allows there, and not on a
// QPixmap.
QImage make() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(kPanelBlack);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawBorder(p);
    drawStripField(p);
    drawLegend(p);
    drawPositions(p);
    return img;
}

namespace {

DrawnAhead* s_ahead = nullptr;

} // namespace

DrawnAhead::DrawnAhead() {
    try {
        m_picture = std::async(std::launch::async, make);
    } catch (const std::system_error&) {
        return; // no thread to be had: the display window draws its own
    }
    s_ahead = this;
}

DrawnAhead::~DrawnAhead() {
    if (s_ahead == this) {
        s_ahead = nullptr;
    }
    // Holds the object until the worker is done. The future is not valid when no thread started or
    // take already had the picture.
    if (m_picture.valid()) {
        m_picture.wait();
    }
}

QImage take() {
    if (s_ahead == nullptr || !s_ahead->m_picture.valid()) {
        return make();
    }
    // get() waits for an unfinished drawing and empties the future, so a second take falls back to
    // make().
    return s_ahead->m_picture.get();
}

} // namespace PanelPicture
