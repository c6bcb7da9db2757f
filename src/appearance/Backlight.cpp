/*
 * Loads a picture from disk, turning each way it can fail into an error number, and builds the
 * Japanese message that shows such a number with a hint where one is known.
 */
#include "appearance/Backlight.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace Backlight {

PictureLoad loadPanelPicture(const QString& path) {
    PictureLoad result;
    const QFileInfo info(path);
    // Tested before the file itself, since a file in a missing folder fails exists() too and would
    // get kErrFileNotFound.
    if (!info.dir().exists()) {
        result.errorNumber = kErrPathNotFound;
        return result;
    }
    if (!info.exists()) {
        result.errorNumber = kErrFileNotFound;
        return result;
    }
    QFile file(path);
    // The path exists by now, so this catches a directory or a file that can't be read.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.errorNumber = kErrPathFileAccess;
        return result;
    }
    QImageReader reader(&file);
    // The data picks the format, not the suffix: a PNG named .bmp still loads.
    reader.setDecideFormatFromContent(true);
    result.image = reader.read();
    if (result.image.isNull()) {
        result.errorNumber = kErrInvalidPicture;
    }
    return result;
}

QString errorText(int errorNumber) {
    QString extra;
    switch (errorNumber) {
    case 7:
    case 28:
    case 51:
        extra =
            QStringLiteral("　内部的なエラーです。ゆきうさぎ鉄道へ報告してください。エラー場所："
                           "frmCtl.Option4_Click()");
        break;
    case kErrFileNotFound:
    case kErrPathFileAccess:
    case kErrPathNotFound:
        extra = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        break;
    case 57:
    case 68:
        extra = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
        break;
    case kErrInvalidPicture:
        extra = QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
        break;
    // Other numbers get no hint, just the code.
    default:
        break;
    }
    return QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(errorNumber) +
           extra;
}

} // namespace Backlight
