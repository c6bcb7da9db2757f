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

} // namespace
