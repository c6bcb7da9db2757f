#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

namespace record {

/// The two kinds of file a recording can be: MP4 (H.264 and AAC), which
/// every player takes, and WebM (VP9 and Opus) for the web.
enum class Container { Mp4, WebM };

/// WebM when the file's suffix says so (".webm", any case), else MP4.
Container containerFor(const QString& path);

/// What a writer is for: a picture size, the frame rate and the rate of the
/// stereo float samples it is given.
struct MediaFormat {
    QSize size;
    int framesPerSecond = 60;
    int sampleRate = 48000;
};

/// A video file with one picture track and one stereo sound track, written
/// through FFmpeg's libraries. Not thread-safe: one thread feeds it.
///
/// The file is written in fragments (MP4) or clusters (WebM), one closed after
/// every picture, so that what is on the disk is always a playable file up to
/// the last picture whose fragment was written whole. When the disk refuses
/// a write (full, or a file-size limit), the file is cut back to that point
/// and closed; diskFull() then says so.
class MediaWriter {
public:
    MediaWriter();
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    /// Creates path (replacing a file there) and writes its header. False,
    /// with error() set, when the file or an encoder could not be opened.
    bool open(const QString& path, const MediaFormat& format);
    /// Adds the next picture; its size may differ from the format's (it is
    /// scaled). changed, when the caller knows it, is where picture differs
    /// from the one before (in its pixels): only that is converted. Without
    /// it the two are compared. False once writing has failed.
    bool writeVideo(const QImage& picture, const QRegion* changed = nullptr);
    /// Adds frames stereo frames of interleaved float samples at the format's
    /// rate. False once writing has failed.
    bool writeAudio(const float* interleaved, int frames);
    /// Drains the encoders and closes the file properly; after a failed
    /// write, cuts it back to the last whole picture instead. False when the
    /// file is not complete as given.
    bool finish();

    bool isOpen() const;
    /// Pictures given so far.
    int64_t videoFrames() const;
    /// Pictures that are in the file for certain: all of them after a
    /// successful finish, the ones before the cut after a failed write.
    int64_t wholeFrames() const;
    /// True when a write failed because the disk took no more.
    bool diskFull() const;
    /// What went wrong, in Japanese for the user; empty while all is well.
    QString error() const;

    /// The encoders chosen for a container, as FFmpeg names them.
    static const char* videoEncoderName(Container container);
    static const char* audioEncoderName(Container container);

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace record
