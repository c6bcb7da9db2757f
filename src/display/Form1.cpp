#include "display/Form1.h"

#include "display/ChimeiCtl_C2.h"
#include "display/H_Degit.h"
#include "display/PanelLayout.h"
#include "display/PanelPicture.h"
#include "platform/Clock.h"
#include "platform/ControlArray.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace {

constexpr int kTimerIntervalMs = 1000;
/// How often, and how long, the load looks for the panel's frame.
constexpr int kCornerCheckMs = 50;
constexpr platform::OleColor kStripForeColor = platform::rgb(255, 192, 128);
constexpr platform::OleColor kLabelColor = platform::rgb(255, 255, 255);
constexpr int kLabelPointSize = 12;

} // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(PanelLayout::kWidth, PanelLayout::kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreateWidgets();
    ConnectWidgets();
}

Form1::~Form1() = default;

void Form1::CreateWidgets() {
    using namespace PanelLayout;
    imgRes[0] = QPixmap::fromImage(PanelPicture::make());
    m_picture = imgRes[0];

    // Design-time properties of the cells, kept in this window's store.
    const auto makeCell = [this](const QString& name, int keta, int degitSize) {
        PropertyBag& bag = propertyStore(name);
        bag.WriteProperty(QStringLiteral("Keta"), QVariant::fromValue<qint16>(keta),
                          QVariant::fromValue<qint16>(H_Degit::kDefaultKeta));
        bag.WriteProperty(QStringLiteral("DegitSize"), QVariant::fromValue<qint16>(degitSize),
                          QVariant::fromValue<qint16>(H_Degit::kDefaultDegitSize));
        auto* cell = new H_Degit(this);
        cell->setObjectName(name);
        cell->ReadProperties(bag);
        return cell;
    };

    Degit[0] = makeCell(platform::indexedName("Degit", 0), H_Degit::kDefaultKeta,
                        H_Degit::kDefaultDegitSize);
    Degit[0]->hide();

    QFont labelFont(fonts::kNumC1);
    labelFont.setPointSize(kLabelPointSize);
    labelFont.setBold(true);
    QPalette labelPalette;
    labelPalette.setColor(QPalette::WindowText, platform::toQColor(kLabelColor));

    for (int n = 1; n <= kFareCells; ++n) {
        H_Degit* cell = makeCell(platform::indexedName("Degit", n), kCellKeta, kCellDegitSize);
        cell->setGeometry(cellRect(n));
        Degit[static_cast<size_t>(n)] = cell;

        auto* label = new QLabel(this);
        label->setObjectName(platform::indexedName("lblSeiriNum", n));
        label->setGeometry(labelRect(n));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(labelFont);
        label->setPalette(labelPalette);
        label->setAutoFillBackground(false);
        lblSeiriNum[static_cast<size_t>(n)] = label;
    }

    // The strip's design differs from its store defaults in the foreground
    // only; the window keeps that in its store and the strip reads it back.
    {
        ChimeiCtl_C2 design;
        design.setForeColor(kStripForeColor);
        design.WriteProperties(propertyStore(QStringLiteral("ChimeiCtl")));
    }
    ChimeiCtl = new ChimeiCtl_C2(this);
    ChimeiCtl->setObjectName(QStringLiteral("ChimeiCtl"));
    ChimeiCtl->move(kStrip.topLeft());
    ChimeiCtl->ReadProperties(propertyStore(QStringLiteral("ChimeiCtl")));

    for (int i = 0; i < 2; ++i) {
        H_Degit* clock = makeCell(platform::indexedName("TimeDegit", i), kTimeDegitKeta,
                                  H_Degit::kDefaultDegitSize);
        clock->setGeometry(kTimeDegit[static_cast<size_t>(i)]);
        clock->hide();
        TimeDegit[static_cast<size_t>(i)] = clock;
    }

    m_cornerWatch = new QTimer(this);
    m_cornerWatch->setInterval(kCornerCheckMs);
    connect(m_cornerWatch, &QTimer::timeout, this, &Form1::checkPanelCorner);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
}

void Form1::ConnectWidgets() {
    for (int n = 1; n <= PanelLayout::kFareCells; ++n) {
        connect(Degit[static_cast<size_t>(n)], &H_Degit::DblClick, this,
                [this, n] { Degit_DblClick(n); });
    }
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

void Form1::setPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
}

void Form1::Form_Load() {
    if (loadSteps.modelDefaults) {
        loadSteps.modelDefaults();
    }
    QWidget* panel = m_controlPanel;
    if (panel != nullptr) {
        // Showing the control panel runs its load first.
        if (loadSteps.loadControlPanel) {
            loadSteps.loadControlPanel();
        }
        panel->show();
        panel->raise();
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

void Form1::placePanelInCorner() {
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

void Form1::checkPanelCorner() {
    if (m_controlPanel == nullptr || m_controlPanel->pos() != m_cornerAt ||
        ++m_cornerChecks > kCornerChecks) {
        m_cornerWatch->stop();
        return;
    }
    if (m_controlPanel->frameGeometry().size() != m_cornerFrame) {
        placePanelInCorner();
        m_cornerWatch->stop();
    }
}

void Form1::DeleteRgn() {}

void Form1::closeEvent(QCloseEvent* event) {
    // This window never closes on its own: "いいえ" must leave it as it was,
    // and "はい" ends the program from the control panel's close.
    event->ignore();
    if (m_controlPanel) {
        m_controlPanel->close();
    }
}

Form1::FormInfo Form1::GetFormInfo() const {
    // A place the screens could not show was fitted onto them at the start;
    // until the operator moves the window, the file keeps what they had.
    if (m_restored && pos() == m_restoredAt) {
        return *m_restored;
    }
    return {platform::toTwips(x()), platform::toTwips(y())};
}

void Form1::SetFormInfo(const FormInfo& info) {
    m_restoredAt = platform::placeFrame(
        *this, QPoint(platform::toPixels(info.left), platform::toPixels(info.top)));
    m_restored = info;
}

void Form1::Degit_DblClick(int index) {
    if (index < 1 || index > PanelLayout::kFareCells) {
        return;
    }
    H_Degit* clicked = Degit[static_cast<size_t>(index)];
    if (!clicked->UserSet()) {
        return;
    }
    if (m_controlPanel) {
        m_controlPanel->setEnabled(false);
    }
    if (clicked->ShowSetDlg() == 1) {
        const int16_t zeroMode = clicked->ZeroMode();
        const int16_t shift = clicked->Shift();
        const int16_t fillZero = clicked->FillZero();
        for (int n = 1; n <= PanelLayout::kFareCells; ++n) {
            H_Degit* cell = Degit[static_cast<size_t>(n)];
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

void Form1::Timer1_Timer() {
    const QString now = platform::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    TimeDegit[0]->setValue(now.mid(0, 2).toInt());
    TimeDegit[1]->setValue(now.mid(3, 2).toInt());
}

void Form1::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    if (!QRect(QPoint(0, 0), m_picture.size()).contains(r)) {
        p.fillRect(r, Qt::black);
    }
    if (!m_picture.isNull()) {
        p.drawPixmap(r, m_picture, r);
    }
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenu) {
        event->ignore();
        return;
    }
    contextMenu(event->globalPos());
    event->accept();
}

void Form1::mousePressEvent(QMouseEvent* event) {
    // Only a left press on the panel itself drags; controls keep their own.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint()) != nullptr) {
        return;
    }
    if (QWindow* window = windowHandle(); window != nullptr && window->startSystemMove()) {
        return;
    }
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
}

void Form1::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
}
