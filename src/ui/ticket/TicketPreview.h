#pragma once

#include "core/plugin/TicketPlugin.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

/// The ticket preview of the control panel: what a row display hands to the
/// plug-in, and the box the plug-in draws into.
namespace TicketPreview {

/// Which date the ticket prints: the options' "日付の設定" buttons.
enum class DateChoice { Now = 0, AtRouteSet = 1, Fixed = 2 };

/// The date text of a ticket: mm-dd-yyyy of date.
QString ticketDateText(const QDate& date);

/// The date text of a ticket drawn at now: mm-dd-yyyy of now, the date kept
/// at the last route set, or the fixed date as the options show it.
QString dateText(DateChoice choice, const QDateTime& now, const QString& ticketDate,
                 const QString& fixedDate);

/// The time text of a ticket drawn at now: hh:mm:ss, hours 0 to 23.
QString timeText(const QDateTime& now);

/// The lines of the options' plug-in property list for info: the five
/// printing abilities, the four bar-code lines when bar codes are printed, and
/// company-name switching.
QStringList propertyLines(const TicketPlugin::Info& info);

/// Size of the box until a plug-in announces its own.
constexpr int kDefaultWidthPx = 220;
constexpr int kDefaultHeightPx = 93;

} // namespace TicketPreview

/// picSeirikenPrev: a white box without border that keeps what is drawn on it
/// in a bitmap of its own size, and tells of mouse presses.
class SeirikenPreviewBox final : public QWidget {
    Q_OBJECT
public:
    explicit SeirikenPreviewBox(QWidget* parent = nullptr);

    /// The persistent bitmap: what the plug-in draws into and what is copied.
    QImage& bitmap() { return m_bitmap; }
    const QImage& bitmap() const { return m_bitmap; }

    /// Sets the box and its bitmap to w x h pixels (at least 1 x 1); the
    /// bitmap starts white.
    void setPictureSize(int w, int h);
    /// Paints the bitmap white.
    void clearPicture();

signals:
    /// A mouse button went down on the box, at globalPos.
    void mousePressed(Qt::MouseButton button, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_bitmap;
};
