#include "core/settings/SettingsFile.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ProgramRun.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// `--capture-all DIR` writes a picture of every stop of the route, from the
// section it was set at to the last, named by the route and the row; each is
// what stepping to that stop shows. A section past the start leaves out the
// rows before it.
TEST(CaptureRun, CaptureAllWritesEveryStopAsSteppingShowsIt) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("417.in4"));
    const QString all = dir.filePath(QStringLiteral("all"));
    const Ran ran = runCommand(programPath(), {QStringLiteral("--route"), QStringLiteral("12"),
                                               QStringLiteral("--settings"), settings,
                                               QStringLiteral("--capture-all"), all});
    ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    const QStringList files = QDir(all).entryList(QDir::Files, QDir::Name);

    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    system.opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
    system.start();
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QString());
    const int stops = system.panel.run.RecordCount;
    ASSERT_GT(stops, 10);
    ASSERT_EQ(files.size(), stops);
    EXPECT_EQ(files.front(), QStringLiteral("12-001.png"));
    EXPECT_EQ(files.back(), QStringLiteral("12-%1.png").arg(stops, 3, 10, QLatin1Char('0')));
    for (int row = 1; row <= stops; ++row) {
        SCOPED_TRACE(row);
        if (row > 1) {
            system.panel.stepForward();
        }
        const QImage shot = QImage(QDir(all).filePath(files[row - 1]));
        EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32),
                  system.form.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_FALSE(QFileInfo::exists(settings)); // nothing saved

    const QString part = dir.filePath(QStringLiteral("part"));
    ASSERT_EQ(runCommand(programPath(), {QStringLiteral("--route"), QStringLiteral("12"),
                                         QStringLiteral("--section"), QStringLiteral("25"),
                                         QStringLiteral("--settings"), settings,
                                         QStringLiteral("--capture-all"), part})
                  .exitCode,
              0);
    EXPECT_EQ(QDir(part).entryList(QDir::Files).size(), stops - 24);
    EXPECT_TRUE(QFileInfo::exists(QDir(part).filePath(QStringLiteral("12-025.png"))));
}

// The program itself, started as a script would: `417 --route 12 --capture`
// ends on route 12's first stop, the very picture the wired windows show.
TEST(CaptureRun, RouteTwelveFromTheCommandLineStartsOnItsFirstStop) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/417");
    if (!QFileInfo(program).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QProcess run;
    run.setWorkingDirectory(QStringLiteral(FARE417_SAMPLES));
    run.start(program,
              {QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--settings"),
               dir.filePath(QStringLiteral("417.in4")), QStringLiteral("--capture"), shot});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage captured = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(captured.size(), QSize(652, 302));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("417.in4")))); // nothing saved

    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    system.opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
    system.start();
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QString());
    ASSERT_EQ(system.panel.run.FareTable[1].StopName, QStringLiteral("みどり台駅北口"));
    EXPECT_EQ(captured, system.form.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// With --capture nothing waits for a person: what a box would have asked
// goes to standard error, no picture is written and the exit code is 1.
TEST(CaptureRun, WhatWouldWaitOnAPersonGoesToStandardErrorAndNoPictureIsWritten) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QString badSettings = dir.filePath(QStringLiteral("bad.in4"));
    Settings::SettingsBuffer b;
    b.ctrlDataInfo.scrollSpeed = 1;
    b.chimeiInfo.fontMode = -1;
    b.ctrlDataInfo.backEntryFrame = 2; // no such entry frame
    ASSERT_TRUE(writeFile(badSettings, SettingsFile::encode(b)));
    const QString fresh = dir.filePath(QStringLiteral("fresh.in4"));
    const struct {
        const char* what;
        QStringList arguments;
        QString told;
    } cases[] = {
        {"no such route",
         {QStringLiteral("--route"), QStringLiteral("99"), QStringLiteral("--settings"), fresh},
         QStringLiteral("ミモザRaz4: 指定した系統のデータがありません")},
        {"a section beyond the route's",
         {QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--section"),
          QStringLiteral("30"), QStringLiteral("--settings"), fresh},
         QStringLiteral("ミモザRaz4: 指定した区間はデータの数よりも多いです")},
        {"a settings value no control holds",
         {QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--settings"),
          badSettings},
         QStringLiteral("エラー Code:340")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        const Ran ran =
            runCommand(programPath(), c.arguments + QStringList{QStringLiteral("--capture"), shot});
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_TRUE(ran.err.contains(c.told)) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.contains(QStringLiteral("画像は保存しません: ") + shot));
        EXPECT_FALSE(QFileInfo::exists(shot));
    }
}

// A machine without a face for Japanese: the start says so, and how to
// install one, on standard error (a capture shows no box), and runs on.
TEST(CaptureRun, WithoutAnyFontTheStartSaysWhichFaceIsMissingAndHowToInstallIt) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QString noFonts = dir.filePath(QStringLiteral("fonts.conf"));
    ASSERT_TRUE(writeFile(noFonts, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"));
    for (const bool fontsThere : {true, false}) {
        SCOPED_TRACE(fontsThere ? "with the machine's fonts" : "without a font");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!fontsThere) {
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), noFonts);
        }
        const QString shot = dir.filePath(QStringLiteral("shot.png"));
        QFile::remove(shot);
        const Ran ran = runCommand(
            programPath(),
            {QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--settings"),
             dir.filePath(QStringLiteral("417.in4")), QStringLiteral("--capture"), shot},
            environment);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(shot));
        EXPECT_EQ(ran.err.contains(QStringLiteral("日本語のフォントが見つかりません")), !fontsThere)
            << ran.err.toStdString();
        EXPECT_EQ(ran.err.contains(
                      QStringLiteral("sudo apt install fonts-ipafont-gothic fonts-ipafont-mincho")),
                  !fontsThere);
    }
}

/// A settings file that reads whole, with fare cells of a colour of its own.
QByteArray settingsWithGreenishCells() {
    Settings::SettingsBuffer b;
    b.ctrlDataInfo.scrollSpeed = 1;
    b.chimeiInfo.fontMode = -1;
    b.degitInfo.backColour = 0x00406020;
    return SettingsFile::encode(b);
}

/// Makes the folder dir/運賃 with its name in CP932, which is no UTF-8, and
/// puts the program in it; false when that cannot be done.
bool programInCp932Folder(const QTemporaryDir& dir) {
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x89\x5e\x92\xc0";
    if (::mkdir(folder.constData(), 0755) != 0) {
        return false;
    }
    const QByteArray program = QFile::encodeName(programPath());
    const QByteArray copy = folder + "/417";
    std::error_code error;
    return ::link(program.constData(), copy.constData()) == 0 ||
           std::filesystem::copy_file(program.toStdString(), copy.toStdString(), error);
}

/// The shell's command that runs the program in that folder; "$0" is dir.
const QString kRunFromCp932Folder =
    QStringLiteral("exec \"$(printf '%s/\\211^\\222\\300' \"$0\")/417\" \"$@\"");

// Qt cannot name the program's folder: the settings beside the program can
// be neither read nor written. They are read from the user's configuration
// folder instead, which the start tells, and the folder is left untouched.
TEST(CaptureRun, AProgramInAFolderNamedInCp932TakesItsSettingsFromTheConfigurationFolder) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(programInCp932Folder(dir));
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString keptSettings = config + QStringLiteral("/417/417.in4");
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/417")));
    ASSERT_TRUE(writeFile(keptSettings, settingsWithGreenishCells()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    const QStringList route{QStringLiteral("--data"), QStringLiteral(FARE417_SAMPLES),
                            QStringLiteral("--route"), QStringLiteral("12"),
                            QStringLiteral("--capture")};

    const QString fromFolder = dir.filePath(QStringLiteral("folder.png"));
    const Ran ran = runCommand(QStringLiteral("/bin/sh"),
                               QStringList{QStringLiteral("-c"), kRunFromCp932Folder, dir.path()} +
                                   route + QStringList{fromFolder},
                               environment);
    ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("フォルダの名前が UTF-8 ではない")))
        << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(keptSettings)) << ran.err.toStdString();

    // The same settings named on the command line, and none at all.
    const QString named = dir.filePath(QStringLiteral("named.in4"));
    ASSERT_TRUE(writeFile(named, settingsWithGreenishCells()));
    const QString withNamed = dir.filePath(QStringLiteral("named.png"));
    const QString withNone = dir.filePath(QStringLiteral("none.png"));
    ASSERT_EQ(runCommand(programPath(), QStringList{QStringLiteral("--settings"), named} + route +
                                            QStringList{withNamed})
                  .exitCode,
              0);
    ASSERT_EQ(runCommand(programPath(), QStringList{QStringLiteral("--settings"),
                                                    dir.filePath(QStringLiteral("none.in4"))} +
                                            route + QStringList{withNone})
                  .exitCode,
              0);
    const QImage shown = QImage(fromFolder);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == QImage(withNamed)); // the kept settings' cells
    EXPECT_FALSE(shown == QImage(withNone));
    // Nothing was written beside the program.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x89\x5e\x92\xc0";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder.toStdString())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// A --data folder whose name is not UTF-8 is not reported as missing: the
// start ends, saying why and how to mend the name.
TEST(CaptureRun, ADataFolderNamedInBytesThatAreNotUtf8IsRefusedSayingWhy) {
    if (!QFileInfo(programPath()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/bad\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const Ran ran = runCommand(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" --data \"$(printf '%s/bad\\377' \"$1\")\" --capture "
                        "\"$1/shot.png\""),
         programPath(), dir.path()});
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_TRUE(ran.err.contains(QStringLiteral("--data の名前に UTF-8 でない文字があるため")))
        << ran.err.toStdString();
    EXPECT_FALSE(ran.err.contains(QStringLiteral("フォルダがありません")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("shot.png"))));
}

} // namespace
