#pragma once

#include "audio/record/MediaWriter.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sound {
class Mixer;
}

namespace record {

/// How a recording went, for the user and for measurements.
struct RecordingReport {
    QString path;
    /// Pictures in the file: 60 a second of the recording's length.
    int64_t frames = 0;
    /// Pictures that the display's turn came too late for: the picture
    /// before stands in for them.
    int64_t lateFrames = 0;
    /// Pictures that the encoder, behind, could not take: the picture
    /// before stands in for them too.
    int64_t droppedFrames = 0;
    /// At the end, the sound taken minus the picture's time line
    /// (milliseconds): how far the pictures' times had come from the
    /// sound's.
    double driftMs = 0;
    /// The encoder's time for one picture (milliseconds, on its thread).
    double encodeMsPerFrame = 0;
    /// The disk took no more: the file ends at its last whole picture.
    bool diskFull = false;
    /// Empty when the file was written and closed properly.
    QString error;
};

/// A picture of the display for a recording, with where it differs from the
/// picture taken before it when the taker knows: the encoder then converts
/// only that, and compares nothing.
struct Frame {
    Frame(QImage image = QImage(), std::optional<QRegion> changedSincePrevious = std::nullopt)
        : picture(std::move(image)), changed(std::move(changedSincePrevious)) {}
    QImage picture;
    std::optional<QRegion> changed;
};

/// The report as the user reads it, in Japanese: where the file is, its
/// length, and the pictures late or dropped with their counts, or what cut
/// it short.
QString reportText(const RecordingReport& report);

/// The display and the program's own sound recorded into a video file at a
/// constant 60 pictures a second. The display's thread calls tick() often;
/// a picture is taken only when one is due, and handed to the encoder's
/// thread through a bounded queue, so that the display never waits: a
/// picture the queue has no room for is dropped and counted. The sound comes
/// from a tap on the mixer, which is kept awake meanwhile, so silence is
/// recorded as silence and stays in step.
///
/// Time is the system's clock, kept in step with the mixer's count of
/// rendered frames, which is the sound track's own clock: over a long
/// recording the two cannot drift apart.
class Recording {
public:
    static constexpr int kFramesPerSecond = 60;
    /// About an eighth of a second of pictures waiting for the encoder.
    static constexpr int kQueuePictures = 8;

    explicit Recording(sound::Mixer& mixer, int queuePictures = kQueuePictures);
    /// Stops a recording still running.
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    /// Opens path and starts with first as the first picture; its size is
    /// the video's. False, with startError() set, when it could not start.
    bool start(const QString& path, const QImage& first);
    /// Takes a picture with grab when one is due by now. Cheap otherwise.
    void tick(const std::function<Frame()>& grab);
    /// Ends the recording at the present moment and closes the file.
    RecordingReport stop();

    /// Runs on the encoder's thread before each picture it encodes; set
    /// before start(). Tests hold the encoder back with it, as a slow
    /// machine would.
    std::function<void()> beforeEachPicture;

    /// Waits, within bound, until the encoder has done all it was handed:
    /// for tests and measurements that run faster than real time. False at
    /// the bound.
    bool waitUntilEncoded(std::chrono::milliseconds bound);

    bool isRecording() const { return m_running; }
    /// True once writing has failed (a full disk): the file is already cut
    /// and closed; stop() gives the report.
    bool hasFailed() const { return m_failed.load(); }
    QString startError() const { return m_startError; }
    QString path() const { return m_path; }

private:
    struct Item {
        enum class Kind { Picture, Sound, End } kind;
        int64_t index = 0; // Picture: its number; End: the number of pictures
        QImage picture;
        std::vector<float> samples;
        std::optional<QRegion> changed = {}; // Picture: since the picture queued before
    };

    /// Milliseconds since the start on the recording's time line.
    double elapsedMs();
    void push(Item item);
    void takeSound(const float* block, int frames, int64_t firstFrame);
    void encodeLoop();
    /// Writes the sound waiting, up to upToFrame frames of the recording.
    void writeSoundUpTo(int64_t upToFrame);

    sound::Mixer& m_mixer;
    const int m_queuePictures;
    QString m_path;
    QString m_startError;
    bool m_running = false;
    int m_rate = 0;
    int m_tap = 0;

    // The display's thread.
    int64_t m_startMs = 0;
    int64_t m_audioStart = 0; // the mixer's frame at the first picture
    double m_offsetMs = 0;    // the mixer's clock ahead of the system's
    int64_t m_pictures = 0;   // pictures due so far
    int64_t m_late = 0;
    int64_t m_dropped = 0;
    /// Where the display has changed since the last picture queued, as far
    /// as the pictures taken since tell (those the full queue dropped too).
    std::optional<QRegion> m_changeSinceQueued;

    // The audio thread, under m_lock.
    int64_t m_nextAudioFrame = 0;
    int64_t m_audioTaken = 0;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Item> m_queue;
    bool m_busy = false; // the encoder is on an item
    int m_queuedPictures = 0;
    std::atomic<bool> m_failed{false};

    // The encoder's thread.
    MediaWriter m_writer;
    std::thread m_encoder;
    QImage m_lastPicture;
    std::vector<float> m_sound; // taken, not yet written
    int64_t m_soundWritten = 0;
    double m_encodeMs = 0;
    int64_t m_encoded = 0;
    RecordingReport m_result;
};

} // namespace record
