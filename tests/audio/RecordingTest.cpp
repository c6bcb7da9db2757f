#include "audio/record/Recording.h"

#include "audio/output/Mixer.h"
#include "support/DecodedVideo.h"
#include "support/Fixtures.h"
#include "support/SoundFiles.h"

#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

constexpr int kRate = 48000;
constexpr int kFps = record::Recording::kFramesPerSecond;

QImage picture(int n) {
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 200, 220));
    QPainter p(&image);
    p.fillRect(QRect((n * 29) % 160, 0, 30, 90), Qt::black);
    return image;
}

/// Holds the encoder before each picture until let go, as a machine too
/// slow for it would; tells when the encoder has come to it.
struct EncoderGate {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool reached = false;

    std::function<void()> hook() {
        return [this] {
            std::unique_lock l(lock);
            reached = true;
            changed.notify_all();
            changed.wait(l, [this] { return !held; });
        };
    }
    /// A bounded wait for the encoder's thread, not for time to pass.
    bool waitUntilReached() {
        std::unique_lock l(lock);
        return changed.wait_for(l, std::chrono::seconds(30), [this] { return reached; });
    }
    void letGo() {
        std::lock_guard l(lock);
        held = false;
        changed.notify_all();
    }
};

// The display's turn coming late, and an encoder that falls behind, cost
// pictures that the one before stands in for: the file keeps its constant
// count, and the report names each kind with its count. The mixer is kept
// awake only while the recording runs.
TEST(Recording, LateAndDroppedPicturesAreCountedAndTheFileKeepsItsRate) {
    const struct {
        const char* what;
        int tickMs;
        int queue;
        bool encoderHeld;
        int64_t late;
        int64_t dropped;
        int lastPictureShown; // which picture the last of the file shows
    } cases[] = {
        // A tick every 10 ms: no turn missed, nothing held.
        {"on time", 10, 64, false, 0, 0, 29},
        // A tick every 50 ms: two turns missed each, and at the end.
        {"late", 50, 64, false, 20, 0, 27},
        // The encoder held at the first picture: two wait in a queue of two,
        // the other 27 find it full.
        {"dropped", 10, 2, true, 0, 27, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedManualClock clock;
        soundtest::ScopedPullOutput audio(kRate);
        sound::Mixer& mixer = sound::Mixer::instance();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.mp4"));
        record::Recording recording(mixer, c.queue);
        EncoderGate gate;
        gate.held = c.encoderHeld;
        recording.beforeEachPicture = gate.hook();
        ASSERT_TRUE(recording.start(path, picture(0))) << qPrintable(recording.startError());
        EXPECT_TRUE(mixer.keptAwake());
        if (c.encoderHeld) {
            ASSERT_TRUE(gate.waitUntilReached());
        }
        // Picture k is what the display shows in the k-th sixtieth of a second.
        int now = 0;
        const auto advanceTo = [&](int ms) {
            clock.clock.advance(ms - now);
            audio.output->pull(kRate * (ms - now) / 1000);
            now = ms;
        };
        for (int ms = c.tickMs; ms < 500; ms += c.tickMs) {
            advanceTo(ms);
            recording.tick([&] { return picture(now * kFps / 1000); });
        }
        advanceTo(500);
        gate.letGo();
        const record::RecordingReport report = recording.stop();
        EXPECT_FALSE(mixer.keptAwake());
        EXPECT_TRUE(report.error.isEmpty()) << qPrintable(report.error);
        EXPECT_EQ(report.frames, 30);
        EXPECT_EQ(report.lateFrames, c.late);
        EXPECT_EQ(report.droppedFrames, c.dropped);
        EXPECT_NEAR(report.driftMs, 0.0, 1000.0 / kFps);
        const QString text = record::reportText(report);
        if (c.late + c.dropped == 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("遅れたフレーム、落ちたフレームはありません")))
                << qPrintable(text);
        } else {
            EXPECT_TRUE(text.contains(
                QStringLiteral("遅れたフレーム %1、落ちたフレーム %2").arg(c.late).arg(c.dropped)))
                << qPrintable(text);
        }

        const DecodedVideo v = decodeVideo(path, 30);
        ASSERT_TRUE(v.opened);
        EXPECT_EQ(v.errors, 0);
        ASSERT_EQ(v.frames, 30);
        const QImage last = v.kept.back();
        double best = 1e9;
        int shown = -1;
        for (int k = 0; k < 30; ++k) {
            const double d = meanDifference(last, picture(k));
            if (d < best) {
                best = d;
                shown = k;
            }
        }
        EXPECT_EQ(shown, c.lastPictureShown);
    }
}

// A file that cannot be made leaves the mixer as it was and says why.
TEST(Recording, AFileThatCannotBeMadeDoesNotStart) {
    soundtest::ScopedPullOutput audio(kRate);
    record::Recording recording(sound::Mixer::instance());
    EXPECT_FALSE(recording.start(QStringLiteral("/nonexistent-folder-417/r.mp4"), picture(0)));
    EXPECT_FALSE(recording.isRecording());
    EXPECT_FALSE(sound::Mixer::instance().keptAwake());
    EXPECT_TRUE(recording.startError().contains(QStringLiteral("/nonexistent-folder-417/r.mp4")));
}

} // namespace

namespace {

/// Where picture n of a growing row of marks puts its own mark.
QRect markOf(int n) {
    return QRect(7 + (n % 12) * 12, 9 + (n / 12) * 14, 7, 9);
}

/// The marks 1 to n on a dark field: each picture differs from the one
/// before in its own mark alone.
QImage marksUpTo(int n) {
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 30));
    QPainter p(&image);
    for (int k = 1; k <= n; ++k) {
        p.fillRect(markOf(k), Qt::white);
    }
    return image;
}

} // namespace

// Pictures told where they changed: those the full queue drops still count,
// for the next picture queued is converted where they changed as well, and
// the file's last picture shows every mark.
TEST(Recording, AChangeToldWithADroppedPictureIsKeptForTheNext) {
    ScopedManualClock clock;
    soundtest::ScopedPullOutput audio(kRate);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.mp4"));
    record::Recording recording(sound::Mixer::instance(), 2);
    EncoderGate gate;
    gate.held = true;
    recording.beforeEachPicture = gate.hook();
    ASSERT_TRUE(recording.start(path, marksUpTo(0)));
    ASSERT_TRUE(gate.waitUntilReached());
    int now = 0;
    const auto next = [&](int n) {
        clock.clock.advance(17);
        audio.output->pull(kRate * 17 / 1000);
        now += 17;
        recording.tick([n] { return record::Frame(marksUpTo(n), QRegion(markOf(n))); });
    };
    for (int n = 1; n <= 6; ++n) {
        next(n); // 1 and 2 wait in the queue; 3 to 6 find it full
    }
    gate.letGo();
    ASSERT_TRUE(recording.waitUntilEncoded(std::chrono::seconds(30)));
    next(7);
    const record::RecordingReport report = recording.stop();
    EXPECT_EQ(report.droppedFrames, 4);
    const DecodedVideo v = decodeVideo(path, static_cast<int>(report.frames));
    ASSERT_TRUE(v.opened);
    ASSERT_FALSE(v.kept.empty());
    const QImage last = v.kept.back();
    for (int n = 1; n <= 7; ++n) {
        EXPECT_GT(qGray(last.pixel(markOf(n).center())), 180) << "mark " << n;
    }
}
