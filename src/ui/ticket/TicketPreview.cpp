/*
 * Supplies the texts for a ticket preview and the widget that shows the drawn ticket. The
 * functions of the namespace only turn their arguments into strings and keep no state. The box
 * holds a bitmap that others draw into through bitmap(); painting merely copies it to the screen,
 * and resizing replaces it with a white one.
 */
#include "ui/ticket/TicketPreview.h"

#include <QMouseEvent>
#include <QPainter>

namespace TicketPreview {

QString dateText(DateChoice choice, const QDateTime& now, const QString& ticketDate,
                 const QString& fixedDate) {
    switch (choice) {
    case DateChoice::Now:
        return ticketDateText(now.date());
    case DateChoice::AtRouteSet:
        return ticketDate;
    case DateChoice::Fixed:
        // Leaves the switch for the return below, which also catches a value outside the
        // enumeration.
        break;
    }
    return fixedDate;
}

QString ticketDateText(const QDate& date) {
    // Month and day are padded to two digits, so 5 March begins "03-05-"; an invalid date gives an
    // empty string.
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

QString timeText(const QDateTime& now) {
    return now.time().toString(QStringLiteral("HH:mm:ss"));
}

QStringList propertyLines(const TicketPlugin::Info& info) {
    using Info = TicketPlugin::Info;
    // Exactly 1 counts as able here, whereas the company line at the end accepts anything from 1
    // up.
    const auto ability = [&info](int offset) {
        return info.at(offset) == 1 ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可");
    };
    QStringList lines{
        QStringLiteral("日付の印字 ") + ability(Info::kDate),
        QStringLiteral("時刻の印字 ") + ability(Info::kTime),
        QStringLiteral("系統番号の印字 ") + ability(Info::kRoute),
        QStringLiteral("停名の印字 ") + ability(Info::kStopName),
        QStringLiteral("バーコード印字 ") + ability(Info::kBarCode),
    };
    // The list has six lines without bar codes and ten with them.
    if (info.at(Info::kBarCode) == 1) {
        lines << QStringLiteral("バーコード本数 ---> ") +
                     QString::number(info.at(Info::kBarCodeCount))
              << QStringLiteral("バーコード系統方式 ") +
                     (info.at(Info::kBarCodeMethod) == 1
                          ? QStringLiteral("---> 連番式")
                          : QStringLiteral("---> 系統番号＋往復フラグ"))
              << QStringLiteral("設定可能な系統範囲 ---> 1 ～ ") +
                     QString::number(info.at(Info::kRouteMax))
              << QStringLiteral("停留所認識範囲 ---> ") +
                     QString::number(info.at(Info::kStopFirst)) + QStringLiteral(" ～ ") +
                     QString::number(info.at(Info::kStopLast));
    }
    lines << QStringLiteral("社名切り替え:") + (info.at(Info::kCompanies) >= 1
                                                    ? QStringLiteral("---> 可能")
                                                    : QStringLiteral("---> 不可"));
    return lines;
}

} // namespace TicketPreview

SeirikenPreviewBox::SeirikenPreviewBox(QWidget* parent) : QWidget(parent) {
    // Qt no longer erases the background, so paintEvent() has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPictureSize(TicketPreview::kDefaultWidthPx, TicketPreview::kDefaultHeightPx);
}

void SeirikenPreviewBox::setPictureSize(int w, int h) {
    // A QImage with a zero side would be null and could not be drawn into; 0 x 93 becomes 1 x 93.
    const QSize size(std::max(1, w), std::max(1, h));
    resize(size);
    m_bitmap = QImage(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    clearPicture();
}

void SeirikenPreviewBox::clearPicture() {
    m_bitmap.fill(Qt::white);
    // Schedules the repaint. Drawing through bitmap() does not, so whoever draws there must call
    // update() too.
    update();
}

void SeirikenPreviewBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Covers any part of the widget that the bitmap does not reach.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_bitmap);
}

void SeirikenPreviewBox::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event->button(), event->globalPosition().toPoint());
    event->accept();
}
