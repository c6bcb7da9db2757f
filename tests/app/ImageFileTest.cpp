#include "app/ImageFile.h"

#include "support/ChildProcess.h"
#include "support/KilledWrite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// A saved display replaces the file whole; on a disk that takes no more (a
// file-size limit) the old picture stays byte for byte and nothing is left
// beside it.
TEST(ImageFile, APictureIsWrittenWholeOrTheOldOneStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("display.png"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(writePng(image, path));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), image);

    const FolderFiles before = folderFiles(dir.path());
    QImage other(640, 320, QImage::Format_RGB32);
    for (int y = 0; y < other.height(); ++y) {
        for (int x = 0; x < other.width(); ++x) {
            other.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        }
    }
    const int outcome = runInChild([&] {
        struct rlimit small {};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = static_cast<rlim_t>(before.at(QStringLiteral("display.png")).size());
        setrlimit(RLIMIT_FSIZE, &small);
        return writePng(other, path) ? 1 : 0;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(folderFiles(dir.path()), before);
}

// What a PNG reader gets back is the picture itself, whatever form it came
// in: opaque, with straight or premultiplied alpha, or in a format of fewer
// bits that is converted first.
TEST(ImageFile, EveryPixelComesBackAsItWasWhateverTheImagesFormat) {
    QImage source(37, 11, QImage::Format_ARGB32); // odd sizes: no row is padded out
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = (x % 3 == 0) ? 0 : (x % 3 == 1 ? 255 : 128);
            source.setPixel(x, y, qRgba(x * 7 % 256, y * 23 % 256, (x * y) % 256, alpha));
        }
    }
    struct Case {
        QImage::Format format;
        bool alpha;
    };
    const Case cases[] = {
        {QImage::Format_RGB32, false},
        {QImage::Format_ARGB32, true},
        {QImage::Format_ARGB32_Premultiplied, true},
        {QImage::Format_RGB16, false},
        {QImage::Format_RGBA8888, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const QImage image = source.convertToFormat(c.format);
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(c.format));
        ASSERT_TRUE(writePng(image, path));
        const QImage back(path);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(back.convertToFormat(c.format), image);
    }
}

} // namespace
