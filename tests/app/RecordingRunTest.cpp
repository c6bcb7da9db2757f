#include "app/DisplayMenu.h"
#include "app/record/DisplayRecorder.h"

#include "core/route/FareFixtures.h"
#include "support/DecodedVideo.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ProgramRun.h"
#include "support/ScriptedCompanion.h"
#include "support/SoundFiles.h"
#include "ui/options/OptionControls.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

constexpr int kRate = 48000;
constexpr int kFps = record::Recording::kFramesPerSecond;
constexpr int kStepAtMs = 1000;
constexpr int kLengthMs = 5000;
constexpr float kStepLevel = 0.25f;
constexpr int kStepSoundMs = 300;

int firstAbove(const std::vector<float>& left, float level, size_t from = 0) {
    for (size_t i = from; i < left.size(); ++i) {
        if (std::abs(left[i]) >= level) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

/// How far picture is from reference where reference and other differ
/// plainly (the pixels a step changes): 0 to 255 over red, green and blue.
double differenceWhereTheyDiffer(const QImage& picture, const QImage& reference,
                                 const QImage& other) {
    constexpr int kPlain = 96; // the three channels' differences together
    double sum = 0;
    int count = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb r = reference.pixel(x, y);
            const QRgb o = other.pixel(x, y);
            if (std::abs(qRed(r) - qRed(o)) + std::abs(qGreen(r) - qGreen(o)) +
                    std::abs(qBlue(r) - qBlue(o)) <
                kPlain) {
                continue;
            }
            const QRgb p = picture.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(r)) + std::abs(qGreen(p) - qGreen(r)) +
                   std::abs(qBlue(p) - qBlue(r));
            ++count;
        }
    }
    return count > 0 ? sum / (3.0 * count) : 1e9;
}

/// The system on a route of three stops whose step plays a sound beside the
/// display, the sound into a pull output that the test drives with the clock.
struct RecordingRunTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    soundtest::ScopedPullOutput audio{kRate};
    QTemporaryDir dir;
    LoadedSystem system;
    DisplayMenu& menu = system.windows.menu;
    int nowMs = 0;

    RecordingRunTest() {
        system.opt.folderBoxes[0]->setText(dir.path());
        system.start();
        std::vector<RouteData::FareRow> rows = makeRoute(3, 1);
        for (int r = 1; r <= 3; ++r) {
            rows[static_cast<size_t>(r - 1)].StopName = QStringLiteral("停留所%1").arg(r);
        }
        EXPECT_TRUE(writeBytes(dir.filePath(QStringLiteral("0.hy3")), routeBytes(rows)));
        const QString step = dir.filePath(QStringLiteral("step.wav"));
        EXPECT_TRUE(soundtest::writeWav(step, kStepLevel, kStepSoundMs));
        system.opt.soundBoxes[7]->setText(step);
        // Played beside the run, so that the test's clock alone moves time.
        optctl::setOptionValue(system.opt.stepPlayMode[1], true);
        system.panel.resetFromLists();
    }

    /// Time passes to ms: every 10 ms the recorder looks, then the sound of
    /// the next 10 ms is rendered. The test runs faster than real time, so
    /// it lets the encoder catch up (a bounded wait for its thread) rather
    /// than have pictures dropped.
    void runTo(int ms) {
        for (; nowMs < ms; nowMs += 10) {
            menu.recorder->tick();
            ASSERT_TRUE(menu.recorder->recording().waitUntilEncoded(std::chrono::seconds(30)));
            clock.clock.advance(10);
            audio.output->pull(kRate / 100);
        }
    }
};

// A five-second recording started with F9 and stopped from the menu: 300
// pictures at the display's size and a constant rate, the first as a capture
// of the display shows it, the step's picture and its sound in the same
// sixtieth of a second, silence around the sound; the red mark while it runs
// and the report at the end.
TEST_F(RecordingRunTest, AFiveSecondRecordingHoldsThePicturesAndTheStepSoundInStep) {
    const QString path = dir.filePath(QStringLiteral("ride.mp4"));
    menu.askRecordPath = [&](QWidget*) { return path; };
    EXPECT_TRUE(menu.recordStart->isVisible());
    EXPECT_FALSE(menu.recordStop->isVisible());
    const QImage atStart = menu.capture().convertToFormat(QImage::Format_RGB32);
    system.form.activateWindow();
    QTest::keyClick(&system.form, Qt::Key_F9);
    ASSERT_TRUE(menu.recorder->isRecording());
    EXPECT_FALSE(menu.recordStart->isVisible());
    EXPECT_TRUE(menu.recordStop->isVisible());
    const QImage mark = menu.recordStop->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(mark.isNull());
    const QColor centre = mark.pixelColor(8, 8);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 40);

    runTo(kStepAtMs);
    system.panel.stepForward();
    const QImage afterStep = menu.capture().convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(atStart, afterStep) << "the step changes the display";
    runTo(kLengthMs);
    menu.recordStop->trigger();
    EXPECT_FALSE(menu.recorder->isRecording());
    EXPECT_TRUE(menu.recordStart->isVisible());
    EXPECT_TRUE(menu.recordStop->icon().isNull());
    ASSERT_EQ(boxes.shown.size(), 1u);
    const QString told = boxes.shown[0].prompt;
    EXPECT_TRUE(told.contains(path)) << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("5.0 秒、300 フレーム"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("遅れたフレーム、落ちたフレームはありません")))
        << qPrintable(told);

    constexpr int kStepPicture = kStepAtMs * kFps / 1000;
    const DecodedVideo v = decodeVideo(path, kStepPicture + 2);
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.errors, 0);
    EXPECT_EQ(v.frames, kLengthMs * kFps / 1000);
    EXPECT_EQ(QSize(v.width, v.height), atStart.size());
    const double origin = v.origin(kFps);
    for (size_t n = 1; n < v.pictureTimes.size(); ++n) {
        ASSERT_NEAR(v.pictureTimes[n] - origin, static_cast<double>(n) / kFps, 0.001) << n;
    }
    // Lossy (4:2:0 colour), but the capture's, all over and where the step
    // changes the display: the picture of the sixtieth the step came at shows
    // it, the one before the display as it was.
    EXPECT_LT(meanDifference(v.firstFrame, atStart), 3.0);
    const auto expectShows = [&](const QImage& picture, const QImage& shown, const QImage& not_) {
        const double near = differenceWhereTheyDiffer(picture, shown, not_);
        const double far = differenceWhereTheyDiffer(picture, not_, shown);
        EXPECT_LT(near * 3, far) << near << " " << far;
    };
    expectShows(v.firstFrame, atStart, afterStep);
    expectShows(v.kept[kStepPicture - 1], atStart, afterStep);
    expectShows(v.kept[kStepPicture], afterStep, atStart);

    const std::vector<float> heard = v.leftFrom(origin);
    const int onset = firstAbove(heard, kStepLevel / 2);
    EXPECT_NEAR(onset, kStepAtMs * kRate / 1000, kRate / kFps);
    EXPECT_EQ(
        firstAbove(std::vector<float>(heard.begin(), heard.begin() + onset - kRate / kFps), 0.02f),
        -1);
    // The sound as long as it was, then silence to the end.
    const int soundEnd = (kStepAtMs + kStepSoundMs) * kRate / 1000;
    EXPECT_NEAR(heard[static_cast<size_t>(onset + kStepSoundMs * kRate / 2000)], kStepLevel, 0.05);
    EXPECT_EQ(firstAbove(heard, 0.02f, static_cast<size_t>(soundEnd + kRate / kFps)), -1);
    EXPECT_NEAR(static_cast<double>(heard.size()), kLengthMs * kRate / 1000.0, 1024);
}

// A WebM file by its name, and a file that cannot be made: said so, and no
// recording runs.
TEST_F(RecordingRunTest, TheFileNameChoosesWebmAndAFileThatCannotBeMadeIsSaid) {
    const QString webm = dir.filePath(QStringLiteral("ride.webm"));
    ASSERT_TRUE(menu.recorder->start(webm));
    runTo(500);
    menu.recorder->stop();
    const DecodedVideo v = decodeVideo(webm);
    EXPECT_EQ(v.videoCodec, QStringLiteral("vp9"));
    EXPECT_EQ(v.audioCodec, QStringLiteral("opus"));
    EXPECT_EQ(v.frames, 30);

    boxes.shown.clear();
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/ride.mp4"));
    menu.askRecordPath = [&](QWidget*) { return bad; };
    menu.recordStart->trigger();
    EXPECT_FALSE(menu.recorder->isRecording());
    EXPECT_TRUE(menu.recordStart->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("録画を始められません")));
    EXPECT_TRUE(boxes.shown[0].prompt.contains(bad));
}

// --- the program, recording from its command line ---------------------------

constexpr int kStartBoundMs = 60000;
constexpr int kEndBoundMs = 30000;

QString builtProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/417");
}

struct RecordingProgram {
    QTemporaryDir dir;
    QProcess process;
    QString video = dir.filePath(QStringLiteral("ride.mp4"));
    QByteArray err;

    bool start() {
        return startUntilRunning(
            process, builtProgram(),
            {QStringLiteral("--route"), QStringLiteral("12"), QStringLiteral("--settings"),
             dir.filePath(QStringLiteral("417.in4")), QStringLiteral("--record"), video},
            dir.path(), QProcessEnvironment(), QStringLiteral("dummy"), kStartBoundMs);
    }
    /// Waits, within a bound, for the child to say text on standard error.
    bool waitToSay(const QString& text) {
        const QDeadlineTimer deadline(kStartBoundMs);
        while (!QString::fromUtf8(err).contains(text)) {
            if (deadline.hasExpired() || process.state() != QProcess::Running) {
                return false;
            }
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        return true;
    }
    /// Waits, within a bound, until the file holds more than bytes.
    bool waitForFileBeyond(qint64 bytes) {
        const QDeadlineTimer deadline(kStartBoundMs);
        while (QFileInfo(video).size() <= bytes) {
            if (deadline.hasExpired() || process.state() != QProcess::Running) {
                return false;
            }
            process.waitForFinished(50); // the child's time, bounded
        }
        return true;
    }
    bool end() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(kEndBoundMs)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        err += process.readAllStandardError();
        return true;
    }
};

// Ended by SIGTERM, as kill and timeout end it, the program closes its
// recording: the file plays through at its constant rate, and the report is
// on standard error.
TEST(RecordingProgram, ARecordingEndedBySigtermIsPlayable) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    RecordingProgram run;
    ASSERT_TRUE(run.start()) << run.process.readAllStandardError().toStdString();
    // A picture's fragment or more after the header.
    ASSERT_TRUE(run.waitForFileBeyond(20000)) << run.process.readAllStandardError().toStdString();
    ASSERT_TRUE(run.end());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.err.toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(run.err).contains(QStringLiteral("録画を保存しました：") + run.video))
        << run.err.toStdString();
    const DecodedVideo v = decodeVideo(run.video);
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.errors, 0);
    EXPECT_GT(v.frames, 1);
    EXPECT_EQ(v.width % 652, 0);
    EXPECT_EQ(v.height, v.width / 652 * 302);
    const double origin = v.origin(kFps);
    for (size_t n = 1; n < v.pictureTimes.size(); ++n) {
        ASSERT_NEAR(v.pictureTimes[n] - origin, static_cast<double>(n) / kFps, 0.001) << n;
    }
}

// A file the command line asks for that cannot be made ends the run at its
// start with 1, saying why on standard error.
TEST(RecordingProgram, AFileThatCannotBeMadeEndsTheRunWithOne) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    RecordingProgram run;
    run.video = run.dir.filePath(QStringLiteral("no/such/folder/ride.mp4"));
    EXPECT_FALSE(run.start());
    run.process.waitForFinished(kEndBoundMs); // false when it has already ended
    ASSERT_EQ(run.process.state(), QProcess::NotRunning);
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 1);
    const QString err = QString::fromUtf8(run.process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("録画を始められません")) && err.contains(run.video))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.video));
}

// A disk that takes no more (a file-size limit here) ends the recording: the
// user is told in Japanese, the run goes on, and the file plays to its last
// whole picture.
TEST(RecordingProgram, AFullDiskEndsTheRecordingSayingSoAndTheFilePlays) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    RecordingProgram run;
    run.process.setChildProcessModifier([] {
        constexpr rlim_t kLimit = 96 * 1024;
        const struct rlimit limit { kLimit, kLimit };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(run.start()) << run.process.readAllStandardError().toStdString();
    ASSERT_TRUE(run.waitToSay(QStringLiteral("ディスクに空きがないため、録画を途中で止めました")))
        << run.err.toStdString();
    EXPECT_EQ(run.process.state(), QProcess::Running);
    ASSERT_TRUE(run.end());
    EXPECT_EQ(run.process.exitCode(), 0) << run.err.toStdString();
    const DecodedVideo v = decodeVideo(run.video);
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.errors, 0);
    EXPECT_GT(v.frames, 1);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("%1 フレーム").arg(v.frames)))
        << run.err.toStdString() << " frames " << v.frames;
}

} // namespace

// FFmpeg's libraries load with the first recording, not with every start: a
// capture, which records nothing, loads neither the video module nor
// libavcodec, as the dynamic loader's own account of the run tells.
TEST(RecordingProgram, ARunThatRecordsNothingLoadsNoVideoLibrary) {
    if (!QFileInfo(builtProgram()).isExecutable()) {
        GTEST_SKIP() << "417 is not built beside the tests";
    }
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const auto loaded = [&](const QStringList& extra) {
        const Ran ran = runCommand(builtProgram(),
                                   QStringList{QStringLiteral("--settings"),
                                               dir.filePath(QStringLiteral("417.in4")),
                                               QStringLiteral("--route"), QStringLiteral("12")} +
                                       extra,
                                   env);
        EXPECT_EQ(ran.exitCode, 0) << ran.err.right(2000).toStdString();
        return ran.err;
    };
    const QString captured =
        loaded({QStringLiteral("--capture"), dir.filePath(QStringLiteral("c.png"))});
    ASSERT_TRUE(captured.contains(QStringLiteral("libQt6Core"))) << "LD_DEBUG said nothing";
    EXPECT_FALSE(captured.contains(QStringLiteral("libfare417-video")));
    EXPECT_FALSE(captured.contains(QStringLiteral("libavcodec")));
    // The same run recording, ended by the automatic run's last stop.
    const QString recorded =
        loaded({QStringLiteral("--auto"), QStringLiteral("--interval"), QStringLiteral("1"),
                QStringLiteral("--speed"), QStringLiteral("10"), QStringLiteral("--record"),
                dir.filePath(QStringLiteral("r.mp4"))});
    EXPECT_TRUE(recorded.contains(QStringLiteral("libfare417-video")));
    EXPECT_TRUE(recorded.contains(QStringLiteral("libavcodec")));
}
