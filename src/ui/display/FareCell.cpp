/*
 * Draws a row of digit positions into a kept bitmap and copies that bitmap to the widget when Qt
 * asks for a paint. Most setters store their property and call DrawDegit, which works out the
 * shown text, compares the full drawing state with the last one and redraws on a difference. The
 * zero mode, shift and zero fill setters just store, so they belong before setValue. The bitmap
 * stays in unit pixels, while the widget's own size carries the display scale.
 */
#include "ui/display/FareCell.h"

#include "core/digits/DigitRule.h"
#include "core/platform/PropertyBag.h"
#include "core/unit/UnitScale.h"
#include "ui/companion/Companion.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <limits>

namespace {

/// The stored form of the design-time properties: 16-bit and 32-bit numbers.
QVariant i16(int16_t v) {
    return QVariant::fromValue<qint16>(v);
}
QVariant i32(platform::OleColor v) {
    return QVariant::fromValue<qint32>(static_cast<qint32>(v));
}

/// Properties are 16-bit: a wider value saturates before the range rules.
int16_t to16(int v) {
    // A plain cast would wrap: 40000 would turn into -25536, whereas here it becomes 32767.
    return static_cast<int16_t>(std::clamp<int>(v, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
}

const QVariant kDefaultValue = i16(0);

} // namespace

FareCell::FareCell(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // exposed area from the bitmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const DigitFace::SizeClass& size = DigitFace::sizeClass(kDefaultDegitSize);
    resize(kDefaultKeta * size.pxWide(), size.pxHigh());
    // The first repaint runs before any property is set, with no positions:
    // it leaves the cell cleared to its background.
    m_value = QStringLiteral("0");
    DrawDegit();
    // Comes after the drawing and does not repaint. The recorded state has 0 positions, so the
    // next DrawDegit sees a difference and draws the default 4.
    initProperties();
}

void FareCell::initProperties() {
    m_baseForeColor = kDefaultBaseForeColor;
    m_degitForeColor = kDefaultDegitForeColor;
    m_fillZero = 0;
    m_zeroMode = 0;
    m_shift = 0;
    m_keta = kDefaultKeta;
    m_degitSize = kDefaultDegitSize;
    m_degitStyle = 0;
    m_value = kDefaultValue;
    m_userSet = true;
    m_backColor = kDefaultBackColor;
}

// Each fallback has to match the default in writeProperties, because a value left out there is
// rebuilt from the one given here. Keta may come in as 0 or negative, which is why the drawing
// code uses max(0, m_keta).
void FareCell::readProperties(const PropertyBag& bag) {
    m_baseForeColor =
        bag.ReadProperty(QStringLiteral("BaseForeColor"), i32(kDefaultBaseForeColor)).toUInt();
    m_degitForeColor =
        bag.ReadProperty(QStringLiteral("DegitForeColor"), i32(kDefaultDegitForeColor)).toUInt();
    m_fillZero = to16(bag.ReadProperty(QStringLiteral("FillZero"), i16(0)).toInt());
    m_zeroMode = to16(bag.ReadProperty(QStringLiteral("ZeroMode"), i16(0)).toInt());
    m_shift = to16(bag.ReadProperty(QStringLiteral("Shift"), i16(0)).toInt());
    m_keta = to16(bag.ReadProperty(QStringLiteral("Keta"), i16(kDefaultKeta)).toInt());
    m_degitSize =
        to16(bag.ReadProperty(QStringLiteral("DegitSize"), i16(kDefaultDegitSize)).toInt());
    m_degitStyle = to16(bag.ReadProperty(QStringLiteral("DegitStyle"), i16(0)).toInt());
    m_value = bag.ReadProperty(QStringLiteral("Value"), kDefaultValue);
    m_userSet = bag.ReadProperty(QStringLiteral("UserSet"), true).toBool();
    m_backColor = bag.ReadProperty(QStringLiteral("BackColor"), i32(kDefaultBackColor)).toUInt();
}

void FareCell::writeProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("BaseForeColor"), i32(m_baseForeColor),
                      i32(kDefaultBaseForeColor));
    bag.WriteProperty(QStringLiteral("DegitForeColor"), i32(m_degitForeColor),
                      i32(kDefaultDegitForeColor));
    bag.WriteProperty(QStringLiteral("FillZero"), i16(m_fillZero), i16(0));
    bag.WriteProperty(QStringLiteral("ZeroMode"), i16(m_zeroMode), i16(0));
    bag.WriteProperty(QStringLiteral("Shift"), i16(m_shift), i16(0));
    bag.WriteProperty(QStringLiteral("Keta"), i16(m_keta), i16(kDefaultKeta));
    bag.WriteProperty(QStringLiteral("DegitSize"), i16(m_degitSize), i16(kDefaultDegitSize));
    bag.WriteProperty(QStringLiteral("DegitStyle"), i16(m_degitStyle), i16(0));
    bag.WriteProperty(QStringLiteral("Value"), m_value, kDefaultValue);
    bag.WriteProperty(QStringLiteral("UserSet"), m_userSet, true);
    bag.WriteProperty(QStringLiteral("BackColor"), i32(m_backColor), i32(kDefaultBackColor));
}

void FareCell::setValue(const QVariant& v) {
    m_value = v;
    DrawDegit();
}

void FareCell::setKeta(int v) {
    m_keta = (v < 1 || v > kMaxKeta) ? kDefaultKeta : static_cast<int16_t>(v);
    // The resize comes first because DrawDegit takes the bitmap's size from the widget through
    // unitSize.
    fitToKeta();
    DrawDegit();
}

void FareCell::setDegitSize(int v) {
    m_degitSize = (v < 0 || v >= kDegitSizeCount) ? kDefaultDegitSize : static_cast<int16_t>(v);
    fitToKeta();
    DrawDegit();
}

void FareCell::setDegitStyle(int v) {
    m_degitStyle = to16(v);
    DrawDegit();
}

void FareCell::setZeroMode(int v) {
    m_zeroMode = v >= DigitRule::kZeroRuleCount ? int16_t{0} : to16(v);
}

void FareCell::setShift(int v) {
    // With 4 positions a shift of 9 becomes 3. The inner max keeps the upper bound from falling
    // below 0, which std::clamp does not allow. Set Keta first, as the bound follows it.
    m_shift = static_cast<int16_t>(std::clamp<int>(v, 0, std::max(0, m_keta - 1)));
}

void FareCell::setFillZero(int v) {
    m_fillZero = v > m_keta ? m_keta : to16(v);
}

void FareCell::setBaseForeColor(platform::OleColor c) {
    m_baseForeColor = c;
    DrawDegit();
}

void FareCell::setDegitForeColor(platform::OleColor c) {
    m_degitForeColor = c;
    DrawDegit();
}

void FareCell::setBackColor(platform::OleColor c) {
    m_backColor = c;
    DrawDegit();
}

void FareCell::setColours(platform::OleColor back, platform::OleColor unlit,
                          platform::OleColor lit) {
    setBackColor(back);
    setBaseForeColor(unlit);
    setDegitForeColor(lit);
}

// Switches the display rules off, draws the test text and puts the rules back. The restoring
// setters do not redraw, so the test stays visible until the next DrawDegit. The stored value is
// replaced: with 4 positions Value() returns "8888" afterwards, or an empty string for a blank
// cell.
void FareCell::setAllSegments(bool lit) {
    const int16_t shift = m_shift;
    const int16_t zeroMode = m_zeroMode;
    const int16_t fillZero = m_fillZero;
    setShift(0);
    setZeroMode(0);
    setFillZero(0);
    setValue(lit ? QString(std::max<int>(0, m_keta), QLatin1Char('8')) : QString());
    setShift(shift);
    setZeroMode(zeroMode);
    setFillZero(fillZero);
}

int32_t FareCell::openSettingsDialog() {
    // The call gets copies, which then go straight into the fields without the setters' range
    // checks.
    int16_t zeroMode = m_zeroMode;
    int16_t shift = m_shift;
    int16_t fillZero = m_fillZero;
    const int32_t result =
        companion().digitSettingsDialog(hwnd(), m_keta, zeroMode, shift, fillZero);
    // Whatever the operator did, the dialog's values are kept as it left them.
    m_zeroMode = zeroMode;
    m_shift = shift;
    m_fillZero = fillZero;
    DrawDegit();
    return result;
}

QSize FareCell::sizeHint() const {
    const DigitFace::SizeClass& size = DigitFace::sizeClass(m_degitSize);
    return {std::max<int>(0, m_keta) * size.pxWide() * m_scale, size.pxHigh() * m_scale};
}

void FareCell::setDisplayScale(int scale) {
    scale = std::max(UnitScale::kMinScale, scale);
    if (scale == m_scale) {
        return;
    }
    // Taken before m_scale changes, because unitSize divides by it. A cell of 80 by 30 at scale 1
    // becomes 160 by 60 at scale 2, and its unit size is still 80 by 30.
    const QSize unit = unitSize();
    m_scale = scale;
    resize(unit * scale);
    update();
}

void FareCell::fitToKeta() {
    resize(sizeHint());
    updateGeometry();
}

DigitFace::Style FareCell::style() const {
    return {DigitFace::faceOfStyle(m_degitStyle), m_degitSize, m_degitBold,
            static_cast<int>(m_degitCharExtra)};
}

void FareCell::DrawDegit() {
    const QString shown = DigitRule::shownText(m_value, {m_keta, m_zeroMode, m_shift, m_fillZero});
    // Zero mode, shift and zero fill are missing from the state because they act through the shown
    // text alone. The unit size is in it, so a resized cell is redrawn and its digits move to the
    // new right edge.
    const DrawnState state{shown,           m_keta,           m_degitSize, m_degitStyle,
                           m_baseForeColor, m_degitForeColor, m_backColor, unitSize()};
    m_lastShown = shown;
    if (m_drawn && state == m_lastDrawn) {
        return;
    }
    m_drawn = true;
    m_lastDrawn = state;

    if (m_bitmap.size() != unitSize()) {
        m_bitmap = QImage(unitSize(), QImage::Format_RGB32);
    }
    m_clearedTo = platform::toQColor(m_backColor);
    m_bitmap.fill(m_clearedTo);
    const DigitFace::Style st = style();
    // Both drawings start one pixel above the top edge, as the faces expect.
    constexpr int kTextTop = -1;
    QPainter p(&m_bitmap);
    DigitFace::drawText(p, 0, kTextTop, QString(std::max<int>(0, m_keta), QLatin1Char('8')), st,
                        platform::toQColor(m_baseForeColor));
    // The lit text goes over the unlit eights and ends at the right edge: 80 wide with 30 measured
    // starts at x = 50. Text wider than the cell starts at a negative x and loses its left part.
    const int measured = DigitFace::textWidth(shown, st);
    DigitFace::drawText(p, m_bitmap.width() - measured, kTextTop, shown, st,
                        platform::toQColor(m_degitForeColor));
    p.end();
    update();
}

void FareCell::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The painter multiplies; without smoothing each bitmap pixel is copied
    // into its block, never blended with its neighbours.
    p.scale(m_scale, m_scale);
    const QRect r = UnitScale::toUnit(event->rect(), m_scale);
    p.drawImage(r, m_bitmap, r);
}

void FareCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_bitmap.size() == unitSize()) {
        return;
    }
    // The kept bitmap grows or shrinks with the cell; what was drawn stays.
    QImage grown(unitSize(), QImage::Format_RGB32);
    // The colour last drawn is preferred to m_backColor, which readProperties may have changed
    // without a redraw; the new area would otherwise differ from the old.
    grown.fill(m_clearedTo.isValid() ? m_clearedTo : platform::toQColor(m_backColor));
    if (!m_bitmap.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_bitmap);
    }
    m_bitmap = grown;
}

void FareCell::mousePressEvent(QMouseEvent* event) {
    // The cell takes its own presses: a press on it never drags the window.
    event->accept();
}

void FareCell::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit DblClick();
}

namespace {

/// The digit-settings dialog's preview is as large as the panel's fare cells.
constexpr int16_t kPreviewDegitSize = 2;

// Adapts a FareCell to the dialog's preview interface. Destroying the adapter leaves the cell
// alone, and the pointer is valid just as long as the parent keeps the cell.
class CellPreview final : public DigitPreview {
public:
    CellPreview(QWidget* parent, int16_t keta) : m_cell(new FareCell(parent)) {
        m_cell->setDegitSize(kPreviewDegitSize);
        m_cell->setKeta(keta);
    }
    QWidget* widget() override { return m_cell; }
    int positions() const override { return m_cell->Keta(); }
    void show(int16_t zeroMode, int16_t shift, int16_t fillZero, const QVariant& value) override {
        // The rules come before the value because setValue is the call that redraws.
        m_cell->setZeroMode(zeroMode);
        m_cell->setShift(shift);
        m_cell->setFillZero(fillZero);
        m_cell->setValue(value);
    }

private:
    FareCell* m_cell; // owned by its parent, the dialog
};

} // namespace

DigitPreviewMaker FareCell::settingsPreview() {
    return [](QWidget* parent, int16_t keta) -> std::unique_ptr<DigitPreview> {
        return std::make_unique<CellPreview>(parent, keta);
    };
}
