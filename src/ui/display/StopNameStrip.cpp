#include "ui/display/StopNameStrip.h"

#include "core/platform/Clock.h"
#include "core/unit/UnitScale.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Values of a new instance.
constexpr platform::OleColor kDesignBackColor = 0x808080;
constexpr platform::OleColor kDesignForeColor = 0x80C0FF;
constexpr int16_t kDesignSpeed = 5;
constexpr int32_t kDesignScrollStartWait = 1500;
constexpr int16_t kDesignAppearance = 1;
constexpr platform::OleColor kDesignTsugiwaColor = 0x79B9FF;

// Store defaults that differ from the values of a new instance.
constexpr int32_t kStoredForeColorDefault = 0x00BEFF;

constexpr int kTsugiwaModeMax = 2;
constexpr int kTsugiwaSmallHa = 1;

/// The drawing surface hangs one pixel above the window's top edge, so the
/// window shows its rows 1 to 55 and, in its own last row, the background.
constexpr int kPicture1Top = -1;

constexpr double kDefaultRefreshHz = 60.0;
constexpr double kMsPerSecond = 1000.0;

QRgb toRgb(platform::OleColor c) {
    return platform::toQColor(c).rgb();
}

int16_t toInt16(int v) {
    return static_cast<int16_t>(std::clamp<int>(v, std::numeric_limits<int16_t>::min(),
                                                std::numeric_limits<int16_t>::max()));
}

} // namespace

/// One persisted property: its key, the width it is stored in, its store
/// default, and how it is read from and applied to the control.
struct StopNameStrip::Persisted {
    enum class Type { Int32, Int16, Boolean };
    QString key;
    Type type;
    int32_t storeDefault;
    int32_t (*get)(const StopNameStrip&);
    void (*apply)(StopNameStrip&, int32_t);
};

const QList<StopNameStrip::Persisted>& StopNameStrip::persisted() {
    using T = Persisted::Type;
    using C = StopNameStrip;
    // Applying a stored value bypasses the setters: nothing is marked changed,
    // and TsugiwaMode is taken without its range check.
    static const QList<Persisted> table = {
        {QStringLiteral("BackColor"), T::Int32, static_cast<int32_t>(kDesignBackColor),
         [](const C& c) { return static_cast<int32_t>(c.m_backColor); },
         [](C& c, int32_t v) {
             c.m_backColor = static_cast<platform::OleColor>(v);
             c.clearPicture();
             c.update();
         }},
        {QStringLiteral("ForeColor"), T::Int32, kStoredForeColorDefault,
         [](const C& c) { return static_cast<int32_t>(c.m_foreColor); },
         [](C& c, int32_t v) { c.m_foreColor = static_cast<platform::OleColor>(v); }},
        {QStringLiteral("Speed"), T::Int16, kDesignSpeed,
         [](const C& c) { return static_cast<int32_t>(c.m_speed); },
         [](C& c, int32_t v) {
             c.catchUpScroll();
             c.m_speed = toInt16(v);
         }},
        {QStringLiteral("ScrollStartWait"), T::Int32, kDesignScrollStartWait,
         [](const C& c) { return c.m_scrollStartWait; },
         [](C& c, int32_t v) {
             c.catchUpScroll();
             c.m_scrollStartWait = v;
         }},
        {QStringLiteral("Mode"), T::Int16, 0,
         [](const C& c) { return static_cast<int32_t>(c.m_mode); },
         [](C& c, int32_t v) { c.m_mode = toInt16(v); }},
        {QStringLiteral("Appearance"), T::Int16, kDesignAppearance,
         [](const C& c) { return static_cast<int32_t>(c.m_appearance); },
         [](C& c, int32_t v) { c.m_appearance = toInt16(v); }},
        {QStringLiteral("FontMode"), T::Int16, 0,
         [](const C& c) { return static_cast<int32_t>(c.m_fontMode); },
         [](C& c, int32_t v) { c.m_fontMode = toInt16(v); }},
        {QStringLiteral("FontBold"), T::Boolean, 0,
         [](const C& c) { return static_cast<int32_t>(c.m_fontBold); },
         [](C& c, int32_t v) { c.m_fontBold = v != 0; }},
        {QStringLiteral("TsugiwaMode"), T::Int16, 0,
         [](const C& c) { return static_cast<int32_t>(c.m_tsugiwaMode); },
         [](C& c, int32_t v) { c.m_tsugiwaMode = toInt16(v); }},
        {QStringLiteral("TsugiwaColor"), T::Int32, static_cast<int32_t>(kDesignTsugiwaColor),
         [](const C& c) { return static_cast<int32_t>(c.m_tsugiwaColor); },
         [](C& c, int32_t v) { c.m_tsugiwaColor = static_cast<platform::OleColor>(v); }},
        {QStringLiteral("TsugiwaFontMode"), T::Int16, 0,
         [](const C& c) { return static_cast<int32_t>(c.m_tsugiwaFontMode); },
         [](C& c, int32_t v) { c.m_tsugiwaFontMode = toInt16(v); }},
        {QStringLiteral("TsugiwaBold"), T::Boolean, 0,
         [](const C& c) { return static_cast<int32_t>(c.m_tsugiwaBold); },
         [](C& c, int32_t v) { c.m_tsugiwaBold = v != 0; }},
    };
    return table;
}

StopNameStrip::StopNameStrip(QWidget* parent)
    : QWidget(parent), m_backColor(kDesignBackColor), m_foreColor(kDesignForeColor),
      m_speed(kDesignSpeed), m_scrollStartWait(kDesignScrollStartWait), m_mode(0),
      m_appearance(kDesignAppearance), m_fontMode(0), m_fontBold(false), m_tsugiwaMode(0),
      m_tsugiwaColor(kDesignTsugiwaColor), m_tsugiwaFontMode(0), m_tsugiwaBold(false) {
    setObjectName(QStringLiteral("ChimeiCtl"));
    resize(strip::kStripWindowPx, strip::kStripHeightPx);
    // Every pixel is painted from the pre-rendered surface or the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resizePicture(strip::kStripWindowPx);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    // Armed anew at each tick for the next line of the frame grid: a timer
    // of whole milliseconds repeating at 16 ms would beat against a 60 Hz
    // screen and find nothing new to show 2.5 times a second.
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &StopNameStrip::frameTick);
}

void StopNameStrip::setDisplayScale(int scale) {
    scale = std::max(UnitScale::kMinScale, scale);
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    resize(strip::kStripWindowPx * scale, strip::kStripHeightPx * scale);
    update();
}

// --- properties -------------------------------------------------------------

void StopNameStrip::setBackColor(platform::OleColor c) {
    m_backColor = c;
    clearPicture();
    update();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void StopNameStrip::setForeColor(platform::OleColor c) {
    m_foreColor = c;
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void StopNameStrip::setSpeed(int v) {
    catchUpScroll();
    m_speed = toInt16(v);
    emit propertyChanged(QStringLiteral("Speed"));
}

void StopNameStrip::setScrollStartWait(int v) {
    catchUpScroll();
    m_scrollStartWait = v;
    emit propertyChanged(QStringLiteral("ScrollStartWait"));
}

void StopNameStrip::setMode(int v) {
    m_mode = toInt16(v);
    emit propertyChanged(QStringLiteral("Mode"));
}

void StopNameStrip::setAppearance(int v) {
    // The window has no border, so the look of one changes nothing visible.
    m_appearance = toInt16(v);
    emit propertyChanged(QStringLiteral("Appearance"));
}

void StopNameStrip::setFontMode(int v) {
    m_fontMode = toInt16(v);
    emit propertyChanged(QStringLiteral("FontMode"));
}

void StopNameStrip::setFontBold(bool v) {
    m_fontBold = v;
    m_glyphBox.setBold(v);
    emit propertyChanged(QStringLiteral("FontBold"));
}

void StopNameStrip::setTsugiwaMode(int v) {
    m_tsugiwaMode = static_cast<int16_t>(v < 0 || v > kTsugiwaModeMax ? 0 : v);
    emit propertyChanged(QStringLiteral("TsugiwaMode"));
}

void StopNameStrip::setTsugiwaColor(platform::OleColor c) {
    m_tsugiwaColor = c;
    emit propertyChanged(QStringLiteral("TsugiwaColor"));
}

void StopNameStrip::setTsugiwaFontMode(int v) {
    m_tsugiwaFontMode = toInt16(v);
    emit propertyChanged(QStringLiteral("TsugiwaFontMode"));
}

void StopNameStrip::setTsugiwaBold(bool v) {
    m_tsugiwaBold = v;
    emit propertyChanged(QStringLiteral("TsugiwaBold"));
}

void StopNameStrip::refresh() {
    repaint();
}

// --- persistence ------------------------------------------------------------

QVariant StopNameStrip::storedValue(const Persisted& p, int32_t v) {
    switch (p.type) {
    case Persisted::Type::Int16:
        return QVariant::fromValue<qint16>(static_cast<qint16>(v));
    case Persisted::Type::Boolean:
        return QVariant(v != 0);
    case Persisted::Type::Int32:
        break;
    }
    return QVariant::fromValue<qint32>(v);
}

void StopNameStrip::writeProperties(PropertyBag& bag) const {
    for (const Persisted& p : persisted()) {
        bag.WriteProperty(p.key, storedValue(p, p.get(*this)), storedValue(p, p.storeDefault));
    }
}

void StopNameStrip::readProperties(const PropertyBag& bag) {
    for (const Persisted& p : persisted()) {
        const QVariant value = bag.ReadProperty(p.key, storedValue(p, p.storeDefault));
        p.apply(*this,
                p.type == Persisted::Type::Boolean ? (value.toBool() ? 1 : 0) : value.toInt());
    }
}

// --- drawing ----------------------------------------------------------------

void StopNameStrip::resizePicture(int width) {
    m_picture1 = QImage(width, strip::kStripHeightPx, QImage::Format_RGB32);
    clearPicture();
}

void StopNameStrip::clearPicture() {
    m_picture1.fill(platform::toQColor(m_backColor));
}

void StopNameStrip::stampGlyph(int x, int y, platform::OleColor colour) {
    strip::stampDots(m_glyphBox, m_picture1, x, y, toRgb(colour));
}

void StopNameStrip::showName(const QString& name) {
    // The unit let pending events run here and again before the scroll
    // decision. Nothing here blocks any more, and a name set from such an
    // event would have been drawn over, or scrolled with the older name's
    // cell count, so no events run inside.
    clearPicture();
    if (name.isEmpty()) {
        update();
        return;
    }
    const strip::NameLayout laid = strip::layoutName(name, m_tsugiwaMode != 0);
    const QStringList& pieces = laid.pieces;
    const strip::Layout& layout = laid.layout;
    stopScrolling();
    resizePicture(layout.width);
    if (m_tsugiwaMode != 0) {
        drawPrefix();
    }
    for (int k = 1; k <= pieces.size(); ++k) {
        int32_t x = layout.x(k);
        int32_t y = 0;
        QString piece = pieces.at(k - 1);
        drawCell(x, y, piece);
    }
    m_stopScroll = true;
    if (layout.scrolls()) {
        m_stopScroll = false;
        startScroll();
    }
    update();
}

void StopNameStrip::drawCell(int32_t& x, int32_t& y, QString& piece) {
    m_glyphBox.clear();
    if (piece.isEmpty()) {
        return;
    }
    piece = strip::substitute(piece);
    m_glyphBox.setFace(strip::faceForName(m_fontMode, strip::shiftJisCode(piece)));
    m_glyphBox.setBold(m_fontBold);
    m_glyphBox.draw(piece);
    stampGlyph(x, y, m_foreColor);
}

void StopNameStrip::applyPrefixFace(strip::PrefixChar which) {
    if (const auto face = strip::faceForPrefix(m_tsugiwaFontMode, which)) {
        m_glyphBox.setFace(*face);
    }
}

void StopNameStrip::drawPrefix() {
    m_glyphBox.clear();
    m_glyphBox.setPoints(strip::kGlyphPoints);
    m_glyphBox.setRow(0);
    m_glyphBox.setBold(m_tsugiwaBold);
    applyPrefixFace(strip::PrefixChar::Tsugi);
    m_glyphBox.draw(QStringLiteral("次"));
    stampGlyph(0, 0, m_tsugiwaColor);

    m_glyphBox.clear();
    if (m_tsugiwaMode == kTsugiwaSmallHa) {
        m_glyphBox.setPoints(strip::kSmallHaPoints);
        m_glyphBox.setRow(strip::kSmallHaRow);
    } else {
        m_glyphBox.setPoints(strip::kGlyphPoints);
        m_glyphBox.setRow(0);
    }
    applyPrefixFace(strip::PrefixChar::Ha);
    m_glyphBox.setBold(m_tsugiwaBold);
    m_glyphBox.draw(QStringLiteral("は"));
    stampGlyph(strip::kStripCellPx, 0, m_tsugiwaColor);

    m_glyphBox.setPoints(strip::kGlyphPoints);
    m_glyphBox.setRow(0);
    m_glyphBox.setBold(false);
}

// --- scrolling --------------------------------------------------------------

void StopNameStrip::startScroll() {
    const int64_t now = platform::clock().nowMs();
    m_scroll.start(now, m_picture1.width(), m_scrollStartWait);
    // One tick a frame of the screen the strip is on: moving more often
    // shows nothing more, and at the default speed each frame shows the
    // strip one pixel further.
    const QScreen* s = screen();
    const double hz = s != nullptr && s->refreshRate() > 1.0 ? s->refreshRate() : kDefaultRefreshHz;
    m_frames.start(static_cast<double>(now), kMsPerSecond / hz);
    m_frameTimer.start(m_frames.msToNextFrame(now));
}

void StopNameStrip::stopScrolling() {
    m_scroll.stop();
    m_frameTimer.stop();
}

void StopNameStrip::catchUpScroll() {
    catchUpScrollTo(static_cast<double>(platform::clock().nowMs()));
}

void StopNameStrip::catchUpScrollTo(double untilMs) {
    if (m_scroll.state() == ScrollState::Idle) {
        return;
    }
    const strip::ScrollMachine::Step step =
        m_scroll.advance(untilMs, m_speed, m_scrollStartWait, platform::isBlocking());
    if (step.speedSetToOne) {
        m_speed = 1;
        emit propertyChanged(QStringLiteral("Speed"));
    }
}

void StopNameStrip::advanceScroll() {
    if (m_scroll.state() == ScrollState::Idle) {
        m_frameTimer.stop();
        return;
    }
    catchUpScroll();
    updateWhenMoved();
}

void StopNameStrip::frameTick() {
    const int64_t now = platform::clock().nowMs();
    if (const std::optional<double> frame = m_frames.frameFor(now)) {
        catchUpScrollTo(*frame);
        // Drawn at once, not after the other events waiting: the frame is
        // shown at its tick.
        if (m_scroll.shownLeft() != m_paintedLeft) {
            repaint();
        }
    }
    if (m_scroll.state() == ScrollState::Idle) {
        m_frameTimer.stop();
        return;
    }
    m_frameTimer.start(m_frames.msToNextFrame(now));
}

void StopNameStrip::updateWhenMoved() {
    if (m_scroll.shownLeft() != m_paintedLeft) {
        update();
    }
}

void StopNameStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // All of it in the unit's pixels; the painter multiplies, and without
    // smoothing every dot is copied into its block, never blended.
    p.scale(m_scale, m_scale);
    const QRect dirty = UnitScale::toUnit(event->rect(), m_scale);
    const int left = m_scroll.shownLeft();
    m_paintedLeft = left;
    const QRect surface(QPoint(left, kPicture1Top), m_picture1.size());
    const QRect shown =
        surface.intersected(QRect(0, 0, strip::kStripWindowPx, strip::kStripHeightPx));
    if (shown.intersects(dirty)) {
        p.drawImage(shown.topLeft(), m_picture1, shown.translated(-surface.topLeft()));
    }
    // What the surface leaves uncovered is the window's own background.
    const QRegion uncovered = QRegion(dirty).subtracted(QRegion(shown));
    const QColor back = platform::toQColor(m_backColor);
    for (const QRect& r : uncovered) {
        p.fillRect(r, back);
    }
}
