#include "ui/display/DisplayWindow.h"

#include "core/platform/Clock.h"
#include "core/platform/ControlArray.h"
#include "core/platform/Fonts.h"
#include "core/platform/Twips.h"
#include "core/unit/UnitScale.h"
#include "ui/common/WindowPlace.h"
#include "ui/display/FareCell.h"
#include "ui/display/PanelPicture.h"
#include "ui/display/StopNameStrip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTimerIntervalMs = 1000;
/// How often, and how long, the load looks for the panel's frame.
constexpr int kCornerCheckMs = 50;
constexpr platform::OleColor kStripForeColor = platform::rgb(255, 192, 128);
constexpr platform::OleColor kLabelColor = platform::rgb(255, 255, 255);
constexpr int kLabelPointSize = 12;

} // namespace

/// The unit's controls at the whole scale, in a window of their own that is
/// never shown: real widgets still (found by name, clicked, double-clicked,
/// their kept bitmaps copied block for block), drawn by the display window
/// into its picture of the stage. Its own paint is the panel's picture.
class DisplayWindow::Stage : public QWidget {
public:
    explicit Stage(DisplayWindow& owner)
        : QWidget(&owner, Qt::Window | Qt::FramelessWindowHint), m_owner(owner) {
        setObjectName(QStringLiteral("UnitStage"));
        setAttribute(Qt::WA_DontShowOnScreen);
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        m_owner.paintPanel(p, event->rect(), QPoint(0, 0), m_owner.m_shownScale);
    }

private:
    DisplayWindow& m_owner;
};

DisplayWindow::DisplayWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kUnit.size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreateWidgets();
    ConnectWidgets();
    m_place = &platform::SavedPlace::of(*this);
}

DisplayWindow::~DisplayWindow() {
    // The controls go with the window wherever they are; no paint of theirs
    // reaches it on the way.
    if (m_stage != nullptr) {
        m_stage->removeEventFilter(this);
        for (QObject* control : m_stage->children()) {
            control->removeEventFilter(this);
        }
    }
}

void DisplayWindow::CreateWidgets() {
    panelPictures[0] = QPixmap::fromImage(PanelPicture::take());
    m_picture = panelPictures[0];

    // Design-time properties of the cells, kept in this window's store.
    const auto makeCell = [this](const QString& name, int keta, int degitSize) {
        PropertyBag& bag = propertyStore(name);
        bag.WriteProperty(QStringLiteral("Keta"), QVariant::fromValue<qint16>(keta),
                          QVariant::fromValue<qint16>(FareCell::kDefaultKeta));
        bag.WriteProperty(QStringLiteral("DegitSize"), QVariant::fromValue<qint16>(degitSize),
                          QVariant::fromValue<qint16>(FareCell::kDefaultDegitSize));
        auto* cell = new FareCell(this);
        cell->setObjectName(name);
        cell->readProperties(bag);
        return cell;
    };

    fareCell[0] = makeCell(platform::indexedName("Degit", 0), FareCell::kDefaultKeta,
                           FareCell::kDefaultDegitSize);
    fareCell[0]->hide();

    QFont labelFont(fonts::face(fonts::kNumC1));
    labelFont.setPointSize(kLabelPointSize);
    labelFont.setBold(true);
    QPalette labelPalette;
    labelPalette.setColor(QPalette::WindowText, platform::toQColor(kLabelColor));

    for (int n = 1; n <= kUnit.fareCells; ++n) {
        FareCell* cell =
            makeCell(platform::indexedName("Degit", n), kUnit.cellKeta, kUnit.cellDegitSize);
        cell->setGeometry(kUnit.cellRect(n));
        // Cell n shows the fare of ticket n; the digit dialog's title names it.
        cell->setAccessibleName(QStringLiteral("整理券 %1 の運賃").arg(n));
        fareCell[static_cast<size_t>(n)] = cell;

        auto* label = new QLabel(this);
        label->setObjectName(platform::indexedName("lblSeiriNum", n));
        label->setGeometry(kUnit.labelRect(n));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(labelFont);
        label->setPalette(labelPalette);
        label->setAutoFillBackground(false);
        ticketLabels[static_cast<size_t>(n)] = label;
    }

    // The strip's design differs from its store defaults in the foreground
    // only; the window keeps that in its store and the strip reads it back.
    {
        StopNameStrip design;
        design.setForeColor(kStripForeColor);
        design.writeProperties(propertyStore(QStringLiteral("ChimeiCtl")));
    }
    stopNameStrip = new StopNameStrip(this);
    stopNameStrip->setObjectName(QStringLiteral("ChimeiCtl"));
    stopNameStrip->move(kUnit.strip.topLeft());
    stopNameStrip->readProperties(propertyStore(QStringLiteral("ChimeiCtl")));

    for (int i = 0; i < static_cast<int>(clockCells.size()); ++i) {
        FareCell* clock = makeCell(platform::indexedName("TimeDegit", i), kUnit.clockKeta,
                                   FareCell::kDefaultDegitSize);
        clock->setGeometry(kUnit.clockRects[static_cast<size_t>(i)]);
        clock->hide();
        clockCells[static_cast<size_t>(i)] = clock;
    }

    m_cornerWatch = new QTimer(this);
    m_cornerWatch->setInterval(kCornerCheckMs);
    connect(m_cornerWatch, &QTimer::timeout, this, &DisplayWindow::checkPanelCorner);

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("Timer1"));
    clockTimer->setInterval(kTimerIntervalMs);
}

void DisplayWindow::ConnectWidgets() {
    for (int n = 1; n <= kUnit.fareCells; ++n) {
        connect(fareCell[static_cast<size_t>(n)], &FareCell::DblClick, this,
                [this, n] { openCellSettings(n); });
    }
    connect(clockTimer, &QTimer::timeout, this, &DisplayWindow::clockTick);
}

void DisplayWindow::setCell(int cell, const QVariant& value) {
    if (kUnit.isFareCell(cell)) {
        fareCell[static_cast<size_t>(cell)]->setValue(value);
    }
}

void DisplayWindow::blankCell(int cell) {
    if (kUnit.isFareCell(cell)) {
        fareCell[static_cast<size_t>(cell)]->setAllSegments(false);
    }
}

void DisplayWindow::blankAllCells() {
    for (int n = 1; n <= kUnit.fareCells; ++n) {
        fareCell[static_cast<size_t>(n)]->setAllSegments(false);
    }
}

void DisplayWindow::lampTest() {
    for (int n = 1; n <= kUnit.fareCells; ++n) {
        fareCell[static_cast<size_t>(n)]->setAllSegments(true);
    }
}

void DisplayWindow::setTsugiwaMode(int mode) {
    stopNameStrip->setTsugiwaMode(mode);
}

void DisplayWindow::setStopName(const QString& name, bool withTsugiwa) {
    if (withTsugiwa) {
        stopNameStrip->showName(name);
        return;
    }
    const int kept = stopNameStrip->TsugiwaMode();
    stopNameStrip->setTsugiwaMode(0);
    stopNameStrip->showName(name);
    stopNameStrip->setTsugiwaMode(kept);
}

void DisplayWindow::clearStopName() {
    stopNameStrip->showName(QString());
}

void DisplayWindow::setScrollPace(int speed, int startWaitMs) {
    stopNameStrip->setSpeed(speed);
    stopNameStrip->setScrollStartWait(startWaitMs);
}

void DisplayWindow::setClockRunning(bool running) {
    if (!running) {
        clockTimer->stop();
        for (FareCell* clock : clockCells) {
            clock->setValue(QString());
        }
    } else if (clockCells[0]->isVisible()) {
        clockTimer->start();
    }
}

void DisplayWindow::applyStyle(const DisplayStyle& style) {
    for (int n = 1; n <= kUnit.fareCells; ++n) {
        fareCell[static_cast<size_t>(n)]->setColours(style.cellBack, style.cellUnlit,
                                                     style.cellLit);
    }
    for (FareCell* clock : clockCells) {
        clock->setColours(style.cellBack, style.cellUnlit, style.cellLit);
    }
    // In the order the options set them: the background first, since it
    // repaints the strip plain.
    StopNameStrip* strip = stopNameStrip;
    strip->setBackColor(style.stripBack);
    strip->setForeColor(style.stripText);
    strip->setFontMode(style.fontMode);
    strip->setFontBold(style.fontBold);
    strip->setTsugiwaMode(style.tsugiwaMode);
    strip->setTsugiwaColor(style.tsugiwaColour);
    strip->setTsugiwaFontMode(style.tsugiwaFontMode);
    strip->setTsugiwaBold(style.tsugiwaBold);
}

void DisplayWindow::setPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
}

void DisplayWindow::load() {
    if (loadSteps.modelDefaults) {
        loadSteps.modelDefaults();
    }
    QWidget* panel = m_controlPanel;
    if (panel != nullptr) {
        // Showing the control panel runs its load first.
        if (loadSteps.loadControlPanel) {
            loadSteps.loadControlPanel();
        }
        if (loadSteps.showControlPanel) {
            panel->show();
            panel->raise();
        }
    }
    platform::placeFrame(*this, QPoint(0, 0));
    if (panel != nullptr) {
        placePanelInCorner();
        // The window manager frames the panel a moment after it shows; the
        // corner then counts with the frame, unless the settings file or the
        // operator has moved the panel meanwhile.
        m_cornerChecks = 0;
        m_cornerWatch->start();
    }
    // The window's shape is a rectangle with 1 x 1 pixel corners, which the
    // frameless window already is: no region to set.
    update();
    if (loadSteps.loadSettings) {
        loadSteps.loadSettings();
    }
}

void DisplayWindow::placePanelInCorner() {
    const QScreen* screen = this->screen();
    if (screen == nullptr || m_controlPanel == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    m_cornerFrame = m_controlPanel->frameGeometry().size();
    m_cornerAt =
        platform::placeFrame(*m_controlPanel, QPoint(area.right() + 1 - m_cornerFrame.width(),
                                                     area.bottom() + 1 - m_cornerFrame.height()));
}

void DisplayWindow::checkPanelCorner() {
    // A saved place restored since is the panel's own, even where its fit
    // onto a smaller screen is this very corner: the corner of a first start
    // no longer follows the frame.
    if (m_controlPanel == nullptr || platform::SavedPlace::keeps(*m_controlPanel) ||
        m_controlPanel->pos() != m_cornerAt || ++m_cornerChecks > kCornerChecks) {
        m_cornerWatch->stop();
        return;
    }
    if (m_controlPanel->frameGeometry().size() != m_cornerFrame) {
        placePanelInCorner();
        m_cornerWatch->stop();
    }
}

void DisplayWindow::closeEvent(QCloseEvent* event) {
    // This window never closes on its own: "いいえ" must leave it as it was,
    // and "はい" ends the program from the control panel's close.
    event->ignore();
    if (m_controlPanel) {
        m_controlPanel->close();
    }
}

DisplayWindow::FormInfo DisplayWindow::windowPlace() const {
    // Full screen is a way of showing, not a place: the file keeps where the
    // window was before it. A place the screens could not show was fitted
    // onto them at the start; until the operator moves the window, the file
    // keeps what they had.
    const QPoint at = m_place->toSave(m_fullScreen ? m_normalPos : pos());
    return {at.x(), at.y()};
}

void DisplayWindow::restoreWindowPlace(const FormInfo& info) {
    if (m_fullScreen) {
        // The place for when full screen ends.
        m_normalPos = m_place->restoreLater(QPoint(info.left, info.top));
        return;
    }
    m_place->restore(QPoint(info.left, info.top));
}

void DisplayWindow::openCellSettings(int index) {
    if (!kUnit.isFareCell(index)) {
        return;
    }
    FareCell* clicked = fareCell[static_cast<size_t>(index)];
    if (!clicked->UserSet()) {
        return;
    }
    if (m_controlPanel) {
        m_controlPanel->setEnabled(false);
    }
    if (clicked->openSettingsDialog() == 1) {
        const int16_t zeroMode = clicked->ZeroMode();
        const int16_t shift = clicked->Shift();
        const int16_t fillZero = clicked->FillZero();
        for (int n = 1; n <= kUnit.fareCells; ++n) {
            FareCell* cell = fareCell[static_cast<size_t>(n)];
            const QVariant value = cell->Value();
            cell->setShift(shift);
            cell->setFillZero(fillZero);
            cell->setZeroMode(zeroMode);
            cell->setValue(value);
        }
    }
    if (m_controlPanel) {
        m_controlPanel->setEnabled(true);
    }
}

void DisplayWindow::clockTick() {
    const QString now = platform::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    clockCells[0]->setValue(now.mid(0, 2).toInt());
    clockCells[1]->setValue(now.mid(3, 2).toInt());
}

// The scale is applied here and in the two controls' paint, not by drawing
// the 1x window into a bitmap and enlarging it: the controls stay real
// widgets at their places on the screen (a double-click, the right button and
// a drag work as at 1x), the kept bitmaps of segments and dots stay in unit
// pixels and are copied block for block, and the labels' text is drawn at the
// size it is shown.
void DisplayWindow::setDisplayScale(int scale) {
    scale = std::clamp(scale, UnitScale::kMinScale, UnitScale::kMaxChosenScale);
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    layoutUnit();
    emit displayModeChanged();
}

void DisplayWindow::setFullScreenFitted(bool on) {
    if (on == m_fitted) {
        return;
    }
    m_fitted = on;
    if (m_fullScreen) {
        layoutUnit();
    }
    emit displayModeChanged();
}

void DisplayWindow::setFullScreen(bool on) {
    if (on == m_fullScreen) {
        return;
    }
    m_fullScreen = on;
    if (on) {
        m_normalPos = pos();
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // The screen it is on now; the geometry also serves a window system
        // that has no full-screen state of its own.
        if (const QScreen* s = screen(); s != nullptr) {
            setGeometry(s->geometry());
        }
        showFullScreen();
    } else {
        showNormal();
    }
    layoutUnit();
    if (!on) {
        move(m_normalPos);
    }
    emit displayModeChanged();
}

QRect DisplayWindow::unitRect() const {
    return QRect(m_unitOrigin, showsStage() ? m_fittedSize : kUnit.size * m_shownScale);
}

QSizeF DisplayWindow::shownFactor() const {
    if (!showsStage()) {
        return QSizeF(m_shownScale, m_shownScale);
    }
    return QSizeF(static_cast<double>(m_fittedSize.width()) / kUnit.size.width(),
                  static_cast<double>(m_fittedSize.height()) / kUnit.size.height());
}

void DisplayWindow::moveControlsTo(QWidget* parent) {
    if (fareCell[1]->parentWidget() == parent) {
        return;
    }
    std::vector<QWidget*> controls(fareCell.begin(), fareCell.end());
    controls.insert(controls.end(), ticketLabels.begin() + 1, ticketLabels.end());
    controls.push_back(stopNameStrip);
    controls.insert(controls.end(), clockCells.begin(), clockCells.end());
    const bool onStage = parent == m_stage;
    for (QWidget* control : controls) {
        // A new parent hides a control; the hidden ones stay hidden.
        const bool shown = !control->isHidden();
        control->setParent(parent);
        if (shown) {
            control->show();
        }
        if (onStage) {
            control->installEventFilter(this);
        } else {
            control->removeEventFilter(this);
        }
    }
}

void DisplayWindow::layoutUnit() {
    const QSize unit = kUnit.size;
    QWidget* holder = this;
    if (showsStage()) {
        m_fittedSize = UnitScale::fittedSize(unit, size());
        m_shownScale = UnitScale::wholeAbove(UnitScale::fittingFactor(unit, size()));
        m_unitOrigin =
            QPoint((width() - m_fittedSize.width()) / 2, (height() - m_fittedSize.height()) / 2);
        if (m_stage == nullptr) {
            m_stage = new Stage(*this);
            m_stage->installEventFilter(this);
        }
        const QSize staged = unit * m_shownScale;
        m_stage->resize(staged);
        // Where a dialog of a control centres itself: on the screen.
        m_stage->move(geometry().center() - QPoint(staged.width() / 2, staged.height() / 2));
        if (m_stageImage.size() != staged) {
            m_stageImage = QImage(staged, QImage::Format_RGB32);
        }
        holder = m_stage;
        moveControlsTo(holder);
        m_stage->show();
    } else {
        if (m_fullScreen) {
            m_shownScale = UnitScale::fitting(unit, size());
            m_unitOrigin = QPoint((width() - unit.width() * m_shownScale) / 2,
                                  (height() - unit.height() * m_shownScale) / 2);
        } else {
            m_shownScale = m_scale;
            m_unitOrigin = QPoint(0, 0);
            setFixedSize(unit * m_scale);
        }
        if (m_stage != nullptr) {
            moveControlsTo(this);
            m_stage->hide();
            m_stageImage = QImage();
        }
    }
    const int s = m_shownScale;
    const QPoint origin = holder == this ? m_unitOrigin : QPoint(0, 0);
    const auto place = [&](const QRect& r) { return UnitScale::toScreen(r, s).translated(origin); };
    fareCell[0]->setDisplayScale(s);
    for (int n = 1; n <= kUnit.fareCells; ++n) {
        FareCell* cell = fareCell[static_cast<size_t>(n)];
        cell->setDisplayScale(s);
        cell->setGeometry(place(kUnit.cellRect(n)));
        QLabel* label = ticketLabels[static_cast<size_t>(n)];
        label->setGeometry(place(kUnit.labelRect(n)));
        QFont font = label->font();
        font.setPointSize(kLabelPointSize * s);
        label->setFont(font);
    }
    stopNameStrip->setDisplayScale(s);
    stopNameStrip->move(place(kUnit.strip).topLeft());
    for (size_t i = 0; i < clockCells.size(); ++i) {
        clockCells[i]->setDisplayScale(s);
        clockCells[i]->setGeometry(place(kUnit.clockRects[i]));
    }
    update();
}

void DisplayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Full screen takes the screen's size whenever the window system gives it.
    if (m_fullScreen) {
        layoutUnit();
    }
}

void DisplayWindow::setKeyColor(const QColor& colour) {
    const QColor kept = colour.isValid() ? colour.toRgb() : QColor();
    if (kept == m_keyColor) {
        return;
    }
    m_keyColor = kept;
    update();
    emit keyColorChanged();
}

QRegion DisplayWindow::outsideShape() {
    const double radius = PanelLayout::kOutlineRadius;
    const int w = kUnit.size.width();
    const int h = kUnit.size.height();
    QRegion outside;
    for (int y = 0; y < static_cast<int>(std::ceil(radius)); ++y) {
        // How far into the row the circle of the corner begins, at the row's
        // centre; the pixels whose centres lie before it are outside.
        const double dy = radius - (y + 0.5);
        const double edge = radius - std::sqrt(radius * radius - dy * dy);
        const int run = edge > 0.5 ? static_cast<int>(std::ceil(edge - 0.5)) : 0;
        if (run == 0) {
            continue;
        }
        for (const int row : {y, h - 1 - y}) {
            outside += QRect(0, row, run, 1);
            outside += QRect(w - run, row, run, 1);
        }
    }
    return outside;
}

QRegion DisplayWindow::outsideShapeShown() const {
    QRegion shown;
    if (showsStage()) {
        // A screen pixel is outside when the unit pixel under its centre is:
        // each unit rectangle's edges rounded to the screen's.
        const QSizeF f = shownFactor();
        const auto edge = [](int at, double factor) {
            return static_cast<int>(std::lround(at * factor));
        };
        for (const QRect& r : outsideShape()) {
            const QPoint from(edge(r.left(), f.width()), edge(r.top(), f.height()));
            const QPoint to(edge(r.left() + r.width(), f.width()),
                            edge(r.top() + r.height(), f.height()));
            if (to.x() > from.x() && to.y() > from.y()) {
                shown += QRect(from, to - QPoint(1, 1)).translated(m_unitOrigin);
            }
        }
        return shown;
    }
    const int s = m_shownScale;
    for (const QRect& r : outsideShape()) {
        shown += UnitScale::toScreen(r, s).translated(m_unitOrigin);
    }
    return shown;
}

void DisplayWindow::paintPanel(QPainter& p, const QRect& r, QPoint origin, int s) const {
    const QRect unit(origin, kUnit.size * s);
    if (!m_picture.isNull() && r.intersects(unit)) {
        // In unit pixels; without smoothing each is copied into its block.
        const QRect inUnit = UnitScale::toUnit(r.intersected(unit).translated(-unit.topLeft()), s);
        p.save();
        p.translate(unit.topLeft());
        p.scale(s, s);
        p.drawPixmap(inUnit, m_picture, inUnit);
        p.restore();
    }
    if (m_keyColor.isValid() && r.intersects(unit)) {
        for (const QRect& corner : outsideShape()) {
            const QRect shown = UnitScale::toScreen(corner, s).translated(origin);
            if (shown.intersects(r)) {
                p.fillRect(shown.intersected(r), m_keyColor);
            }
        }
    }
}

void DisplayWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    if (showsStage()) {
        paintFitted(p, r);
        return;
    }
    const QRect unit = unitRect();
    const int s = m_shownScale;
    const QRect picture = QRect(unit.topLeft(), m_picture.size() * s).intersected(unit);
    if (!picture.contains(r)) {
        p.fillRect(r, m_keyColor.isValid() ? m_keyColor : QColor(Qt::black));
    }
    paintPanel(p, r, unit.topLeft(), s);
}

QRect DisplayWindow::stageToWindow(const QRect& r) const {
    const QSizeF f = shownFactor() / m_shownScale;
    const QRectF shown(m_unitOrigin.x() + r.x() * f.width(), m_unitOrigin.y() + r.y() * f.height(),
                       r.width() * f.width(), r.height() * f.height());
    return shown.toAlignedRect();
}

QPointF DisplayWindow::windowToStage(const QPointF& at) const {
    const QSizeF f = shownFactor() / m_shownScale;
    return QPointF((at.x() - m_unitOrigin.x()) / f.width(),
                   (at.y() - m_unitOrigin.y()) / f.height());
}

// Only the part asked for is drawn anew, on the stage and then shrunk: a
// scrolling strip costs its own rectangle a frame, not the screen's. The
// stage's part is taken a little larger than the screen's needs, so that the
// smoothing at its edges reads true neighbours: the pixels are the same as if
// all of it had been drawn at once.
void DisplayWindow::paintFitted(QPainter& p, const QRect& r) {
    const QRect unit = unitRect();
    const QColor field = m_keyColor.isValid() ? m_keyColor : QColor(Qt::black);
    for (const QRect& outside : QRegion(r).subtracted(QRegion(unit))) {
        p.fillRect(outside, field);
    }
    // Whole rows of the unit, as the controls' paints ask: the smoothing steps
    // along a row from where the painted part of it starts, and a part
    // starting elsewhere would round a level apart from the same pixels
    // painted with the rest.
    const QRect rows = r.intersected(unit);
    if (rows.isEmpty()) {
        return;
    }
    const QRect needed(unit.left(), rows.top(), unit.width(), rows.height());
    constexpr int kSmoothingReach = 2;
    const QPointF from = windowToStage(needed.topLeft());
    const QPointF to = windowToStage(needed.bottomRight() + QPoint(1, 1));
    const QRect source = QRect(QPoint(static_cast<int>(std::floor(from.x())) - kSmoothingReach,
                                      static_cast<int>(std::floor(from.y())) - kSmoothingReach),
                               QPoint(static_cast<int>(std::ceil(to.x())) + kSmoothingReach,
                                      static_cast<int>(std::ceil(to.y())) + kSmoothingReach))
                             .intersected(m_stageImage.rect());
    m_renderingStage = true;
    m_stage->render(&m_stageImage, source.topLeft(), QRegion(source), QWidget::DrawChildren);
    m_renderingStage = false;

    // The whole stage onto the whole unit, clipped to the part: one mapping
    // for every part, as a part of its own would round its edges otherwise.
    p.save();
    p.setClipRect(needed);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(unit), m_stageImage, QRectF(m_stageImage.rect()));
    p.restore();
    if (m_keyColor.isValid()) {
        for (const QRect& corner : outsideShapeShown().intersected(needed)) {
            p.fillRect(corner, m_keyColor);
        }
    }
}

bool DisplayWindow::eventFilter(QObject* watched, QEvent* event) {
    // A control on the stage asks for a paint: the window paints its place.
    if (event->type() == QEvent::Paint && !m_renderingStage && showsStage()) {
        auto* control = static_cast<QWidget*>(watched);
        const QRect asked = static_cast<QPaintEvent*>(event)->rect();
        const QPoint at = control == m_stage ? QPoint(0, 0) : control->mapTo(m_stage, QPoint(0, 0));
        // Whole rows, as paintFitted draws them.
        const QRect shown = stageToWindow(asked.translated(at)).adjusted(0, -1, 0, 1);
        const QRect unit = unitRect();
        update(QRect(unit.left(), shown.top(), unit.width(), shown.height()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* DisplayWindow::stageControlAt(const QPointF& windowPos, QPointF& at) const {
    if (!showsStage() || !unitRect().contains(windowPos.toPoint())) {
        return nullptr;
    }
    const QPointF onStage = windowToStage(windowPos);
    QWidget* control = m_stage->childAt(onStage.toPoint());
    if (control != nullptr) {
        at = QPointF(control->mapFrom(m_stage, onStage.toPoint())) +
             (onStage - QPointF(onStage.toPoint()));
    }
    return control;
}

bool DisplayWindow::forwardToStage(QMouseEvent* event) {
    QPointF at;
    QWidget* control = stageControlAt(event->position(), at);
    if (control == nullptr) {
        return false;
    }
    QMouseEvent mapped(event->type(), at, windowToStage(event->position()), event->globalPosition(),
                       event->button(), event->buttons(), event->modifiers(),
                       event->pointingDevice());
    QApplication::sendEvent(control, &mapped);
    event->setAccepted(mapped.isAccepted());
    return true;
}

bool DisplayWindow::event(QEvent* event) {
    // A control's tool tip, where the control is shown.
    if (event->type() == QEvent::ToolTip && showsStage()) {
        auto* help = static_cast<QHelpEvent*>(event);
        QPointF at;
        if (QWidget* control = stageControlAt(help->pos(), at); control != nullptr) {
            QHelpEvent mapped(QEvent::ToolTip, at.toPoint(), help->globalPos());
            QApplication::sendEvent(control, &mapped);
            if (!mapped.isAccepted()) {
                QToolTip::hideText();
            }
            return true;
        }
    }
    return QWidget::event(event);
}

void DisplayWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenu) {
        event->ignore();
        return;
    }
    contextMenu(event->globalPos());
    event->accept();
}

void DisplayWindow::mousePressEvent(QMouseEvent* event) {
    if (forwardToStage(event)) {
        return;
    }
    // Only a left press on the panel itself drags; controls keep their own.
    // Full screen has no place to drag to.
    if (event->button() != Qt::LeftButton || m_fullScreen ||
        childAt(event->position().toPoint()) != nullptr) {
        return;
    }
    if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) {
        return;
    }
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void DisplayWindow::mouseMoveEvent(QMouseEvent* event) {
    if (forwardToStage(event)) {
        return;
    }
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
}

void DisplayWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
    forwardToStage(event);
}

void DisplayWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!forwardToStage(event)) {
        QWidget::mouseDoubleClickEvent(event);
    }
}

void DisplayWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_fullScreen) {
        setFullScreen(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
