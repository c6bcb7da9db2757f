#include "app/record/DisplayPicture.h"

#include "app/ImageFile.h"
#include "ui/display/DisplayWindow.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cstring>

namespace {

/// Pictures the queue, the encoder and the converter may hold at once, and
/// one more: beyond, a picture gets memory of its own and gives it back.
constexpr size_t kSparePictures = 12;

/// As QWidget::grab renders: the window's background, its children, and
/// the window's shape ignored.
constexpr QWidget::RenderFlags kGrabFlags =
    QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask;

} // namespace

DisplayPicture::DisplayPicture(DisplayWindow& display, QObject* parent)
    : QObject(parent), m_display(display) {}

DisplayPicture::~DisplayPicture() {
    stop();
}

void DisplayPicture::start() {
    if (!m_watching) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
    m_whole = true;
    m_partial = 0;
}

void DisplayPicture::stop() {
    if (m_watching) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_watching = false;
    }
    m_painted = QRegion();
    m_kept = QImage();
    m_last = QImage();
    m_spares.clear();
    m_lastChange.reset();
}

bool DisplayPicture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_rendering && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == &m_display || m_display.isAncestorOf(widget)) {
            m_painted += static_cast<QPaintEvent*>(event)->region().translated(
                widget->mapTo(&m_display, QPoint(0, 0)));
        }
    }
    return false;
}

QImage DisplayPicture::wholeCapture() {
    m_rendering = true;
    QImage image = captureUnit(m_display);
    m_rendering = false;
    return image;
}

QImage DisplayPicture::handOut(const QRegion& changed) {
    for (Spare& s : m_spares) {
        s.stale += changed;
    }
    Spare* free = nullptr;
    for (Spare& s : m_spares) {
        if (s.image.isDetached()) {
            free = &s;
            break;
        }
    }
    if (free == nullptr) {
        if (m_spares.size() >= kSparePictures) {
            m_spares.erase(m_spares.begin());
        }
        m_spares.push_back(Spare{QImage(m_kept.size(), m_kept.format()), QRegion(m_kept.rect())});
        free = &m_spares.back();
    }
    // Only the rows that changed since this image was handed out are copied.
    const auto rowBytes = static_cast<size_t>(m_kept.bytesPerLine());
    for (const QRect& r : free->stale) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const size_t left = static_cast<size_t>(r.left()) * 4;
            std::memcpy(free->image.scanLine(y) + left, m_kept.constScanLine(y) + left,
                        std::min(rowBytes - left, static_cast<size_t>(r.width()) * 4));
        }
    }
    free->stale = QRegion();
    return free->image;
}

QImage DisplayPicture::take() {
    const QWindow* window = m_display.windowHandle();
    // Off the screen nothing is painted, so nothing would be seen to change;
    // a window on a screen of another pixel ratio captures at that ratio.
    if (!m_watching || window == nullptr || !window->isExposed() ||
        m_display.devicePixelRatio() != 1.0) {
        m_whole = true;
        m_lastChange.reset();
        return wholeCapture();
    }
    // What the display has still to paint (its updates since the last
    // picture) is painted now, where the screen would have it a moment later.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&m_display, &request);

    const QRect unit = m_display.unitRect();
    QRegion changed; // in the picture's coordinates
    if (m_whole || unit != m_unit || m_kept.isNull()) {
        m_kept = wholeCapture();
        m_unit = unit;
        m_whole = false;
        m_painted = QRegion();
        m_last = QImage();
        m_spares.clear();
        changed = QRegion(m_kept.rect());
        m_lastChange.reset();
    } else {
        changed = m_painted.intersected(unit).translated(-unit.topLeft());
        m_painted = QRegion();
        m_lastChange = changed;
        if (changed.isEmpty() && !m_last.isNull()) {
            return m_last;
        }
        if (!changed.isEmpty()) {
            // Cleared as a grab's new picture is, then rendered as a grab renders.
            {
                QPainter p(&m_kept);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                for (const QRect& r : changed) {
                    p.fillRect(r, Qt::transparent);
                }
            }
            m_rendering = true;
            m_display.render(&m_kept, changed.boundingRect().topLeft(),
                             changed.translated(unit.topLeft()), kGrabFlags);
            m_rendering = false;
            if (changed != QRegion(m_kept.rect())) {
                ++m_partial;
            }
        }
    }
    m_last = handOut(changed);
    return m_last;
}
