/*
 * Loads a user's panel picture, paints it on a canvas of the window's size, recolours the ticket
 * labels and words the error box. A failed load comes back as a number in PictureLoad instead of
 * an exception, and errorText turns such a number into the operator's message. The functions share
 * no state, so a caller has to look at errorNumber before it hands the image to onPanel.
 */
#include "ui/backlight/Backlight.h"

#include "core/unit/UnitModel.h"
#include "ui/display/DisplayWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

namespace Backlight {

PictureLoad loadPanelPicture(const QString& path) {
    PictureLoad result;
    const QFileInfo info(path);
    // The folder is tested before the file: a file in a missing folder does not exist either, and
    // the other order would report kFileNotFound for both cases.
    if (!info.dir().exists()) {
        result.errorNumber = platform::err::kPathNotFound;
        return result;
    }
    if (!info.exists()) {
        result.errorNumber = platform::err::kFileNotFound;
        return result;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.errorNumber = platform::err::kPathFileAccess;
        return result;
    }
    QImageReader reader(&file);
    // The content decides the format, so a PNG saved with the ending .bmp still loads.
    reader.setDecideFormatFromContent(true);
    result.image = reader.read();
    if (result.image.isNull()) {
        result.errorNumber = platform::err::kInvalidPicture;
        return result;
    }
    // The reader takes "@2x" in a file name as a hint to draw at half size; a
    // panel picture is always drawn pixel for pixel.
    result.image.setDevicePixelRatio(1.0);
    return result;
}

QImage onPanel(const QImage& picture, QSize windowSize) {
    // RGB32 holds no transparency, so see-through parts of the picture show the grey filled in
    // before it is drawn.
    QImage panel(windowSize, QImage::Format_RGB32);
    panel.fill(platform::toQColor(kWindowGrey));
    QPainter p(&panel);
    p.drawImage(QPoint(0, 0), picture);
    return panel;
}

void setLabelColour(DisplayWindow& display, platform::OleColor colour) {
    const QColor text = platform::toQColor(colour);
    // Labels are numbered from 1; element 0 of ticketLabels is left alone.
    for (int n = 1; n <= kModel417.fareCells; ++n) {
        QLabel* label = display.ticketLabels[static_cast<size_t>(n)];
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    }
}

QString errorText(int errorNumber) {
    QString extra;
    switch (errorNumber) {
    case platform::err::kOutOfMemory:
    case platform::err::kOutOfStack:
    case platform::err::kInternal:
        extra =
            QStringLiteral("　内部的なエラーです。ゆきうさぎ鉄道へ報告してください。エラー場所："
                           "frmCtl.Option4_Click()");
        break;
    case platform::err::kFileNotFound:
    case platform::err::kPathFileAccess:
    case platform::err::kPathNotFound:
        extra = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        break;
    case platform::err::kDeviceIo:
    case platform::err::kDeviceUnavailable:
        extra = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
        break;
    case platform::err::kInvalidPicture:
        extra = QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
        break;
    // Other numbers get no explanation, just the code itself.
    default:
        break;
    }
    return QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(errorNumber) +
           extra;
}

} // namespace Backlight
