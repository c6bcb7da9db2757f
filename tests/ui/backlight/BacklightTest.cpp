/*
 * Checks how a panel picture is read from disk and how a failed read is put into words. The load
 * tests write their files into a temporary directory and look at a result that carries an error
 * number and an image together, 0 meaning success. The text test touches no file: it hands numbers
 * straight to the error text and compares the wording.
 */
#include "ui/backlight/Backlight.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Backlight, LoadsPicturesInEveryCommonFormat) {
    QTemporaryDir dir;
    QImage source(700, 320, QImage::Format_RGB32);
    source.fill(QColor(10, 200, 30));
    // Qt writes no GIF; that one is built by hand below.
    for (const char* format : {"bmp", "jpg", "png"}) {
        const QString path = dir.filePath(QStringLiteral("panel.") + QLatin1String(format));
        // A failed save stops the test, because the load after it could only report a missing
        // file.
        ASSERT_TRUE(source.save(path, format)) << format;
        const Backlight::PictureLoad load = Backlight::loadPanelPicture(path);
        EXPECT_EQ(load.errorNumber, 0) << format;
        EXPECT_EQ(load.image.size(), QSize(700, 320)) << format;
    }
    // The smallest GIF: one white pixel.
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    const QString gifPath = dir.filePath(QStringLiteral("panel.gif"));
    QFile f(gifPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The data holds zero bytes of its own, so its length comes from sizeof; the 1 taken off is
    // the terminator of the literal.
    f.write(gif, sizeof gif - 1);
    f.close();
    const Backlight::PictureLoad load = Backlight::loadPanelPicture(gifPath);
    EXPECT_EQ(load.errorNumber, 0);
    EXPECT_EQ(load.image.size(), QSize(1, 1));
}

TEST(Backlight, FailuresMapOntoTheOperatorsErrorNumbers) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.bmp"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no picture\n");
    f.close();
    EXPECT_EQ(Backlight::loadPanelPicture(text).errorNumber, platform::err::kInvalidPicture);
    EXPECT_TRUE(Backlight::loadPanelPicture(text).image.isNull());
    EXPECT_EQ(Backlight::loadPanelPicture(dir.filePath(QStringLiteral("none.bmp"))).errorNumber,
              platform::err::kFileNotFound);
    // Here the directory is missing too, which has a number of its own; above, only the file was
    // missing from a directory that exists.
    EXPECT_EQ(
        Backlight::loadPanelPicture(dir.filePath(QStringLiteral("gone/none.bmp"))).errorNumber,
        platform::err::kPathNotFound);
    EXPECT_EQ(Backlight::loadPanelPicture(dir.path()).errorNumber, platform::err::kPathFileAccess);
}

TEST(Backlight, ErrorTextCarriesNumberAndItsExplanation) {
    EXPECT_EQ(Backlight::errorText(481),
              QStringLiteral("エラーです。\r\n\r\nエラーコード：481　指定した画像の内容が不正です。"
                             "この部分では扱えません。"));
    EXPECT_EQ(Backlight::errorText(76),
              QStringLiteral("エラーです。\r\n\r\nエラーコード：76　画像ファイルが見つからないか、"
                             "指定している場所が不正です。"));
    EXPECT_EQ(Backlight::errorText(68),
              QStringLiteral("エラーです。\r\n\r\nエラーコード：68　"
                             "デバイスエラーもしくは準備が出来ていません。"));
    EXPECT_TRUE(Backlight::errorText(7).endsWith(QStringLiteral("frmCtl.Option4_Click()")));
    // A number without an explanation ends the text right after its digits, with no wide space
    // behind them.
    EXPECT_EQ(Backlight::errorText(5), QStringLiteral("エラーです。\r\n\r\nエラーコード：5"));
}

} // namespace
