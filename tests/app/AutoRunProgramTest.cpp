#include "core/settings/IniFile.h"
#include "support/ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

Ran run417(const QStringList& arguments) {
    return runCommand(programPath(), arguments);
}

/// A fare folder holding route 12 of the samples and the timetable given.
void routeTwelveWith(const QTemporaryDir& dir, const QByteArray& timetable) {
    for (const char* name : {"12.hy3", "12tp.csv"}) {
        QFile::copy(QDir(QStringLiteral(FARE417_SAMPLES)).filePath(QLatin1String(name)),
                    dir.filePath(QLatin1String(name)));
    }
    QFile f(dir.filePath(QStringLiteral("12run.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(timetable);
}

// `417 --route 12 --auto` ends by itself at the last stop, through the end of
// a quit: the settings file is written as "はい" writes it.
TEST(AutoRunProgram, TheRunEndsTheProgramAtTheLastStopAsAQuitDoes) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    // A settings file that cannot be read would have a box wait for a
    // person; an automatic run, often unattended, says it on standard error
    // and runs on.
    for (const QByteArray& before : {QByteArray(), QByteArray("[Display]\nScale=3\n")}) {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("417.in4"));
        if (!before.isEmpty()) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const Ran ran =
            run417({QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--settings"),
                    settings, QStringLiteral("--auto"), QStringLiteral("--speed"),
                    QStringLiteral("10"), QStringLiteral("--interval"), QStringLiteral("1")});
        ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("自動運転: 1秒ごと、10倍速")))
            << ran.err.toStdString();
        EXPECT_TRUE(QFileInfo(settings).isFile());
        EXPECT_EQ(ran.err.contains(QStringLiteral("この設定ファイルは使えないため")),
                  !before.isEmpty())
            << ran.err.toStdString();
    }
}

TEST(AutoRunProgram, ABadTimetableIsToldAndTheProgramEndsWithoutRunning) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    routeTwelveWith(dir, "stop,arrival,departure\n1,,08:00:00\n2,8h05,\n");
    const QString settings = dir.filePath(QStringLiteral("417.in4"));
    const Ran ran = run417({QStringLiteral("--data"), dir.path(), QStringLiteral("--route"),
                            QStringLiteral("12"), QStringLiteral("--settings"), settings,
                            QStringLiteral("--auto")});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_TRUE(ran.err.contains(QStringLiteral("時刻表を使えないため"))) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("12run.csv")));
    EXPECT_TRUE(ran.err.contains(QStringLiteral("3行目（arrival）")));
}

// `--capture FILE --transparent` writes the unit with alpha 0 in its four
// corners and opaque within, the key colour of 417.ini or not.
TEST(AutoRunProgram, ACaptureWithATransparentOutsideIsClearInTheCornersOnly) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("417.in4"));
    ASSERT_TRUE(IniFile::write(dir.filePath(QStringLiteral("417.ini")),
                               {{QStringLiteral("Display/KeyColor"), QStringLiteral("green")}})
                    .ok());
    const QString keyed = dir.filePath(QStringLiteral("keyed.png"));
    const QString clear = dir.filePath(QStringLiteral("clear.png"));
    for (const auto& [file, extra] :
         {std::pair{keyed, QStringList{}}, std::pair{clear, QStringList{"--transparent"}}}) {
        const Ran ran = run417(QStringList{QStringLiteral("--route"), QStringLiteral("12"),
                                           QStringLiteral("--settings"), settings,
                                           QStringLiteral("--capture"), file} +
                               extra);
        ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    }
    const QImage shown = QImage(keyed).convertToFormat(QImage::Format_ARGB32);
    const QImage png = QImage(clear).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(652, 302));
    ASSERT_EQ(shown.size(), png.size());
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 255, 0));
    for (const QPoint p : {QPoint(0, 0), QPoint(651, 0), QPoint(0, 301), QPoint(651, 301)}) {
        EXPECT_EQ(qAlpha(png.pixel(p)), 0) << p.x() << "," << p.y();
    }
    // Within the shape, the same pixels as the keyed capture.
    for (const QPoint p : {QPoint(326, 0), QPoint(0, 151), QPoint(326, 151), QPoint(20, 20)}) {
        EXPECT_EQ(png.pixel(p), shown.pixel(p)) << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(png.pixel(p)), 255);
    }
}

} // namespace
