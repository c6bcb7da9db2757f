#pragma once

#include <QImage>
#include <QString>
#include <vector>

/// A video file read back through FFmpeg's libraries, as a player reads it.
struct DecodedVideo {
    bool opened = false;
    /// Packets or pictures the decoders refused: a playable file has none.
    int errors = 0;
    QString videoCodec; ///< "h264", "vp9"
    QString audioCodec; ///< "aac", "opus"
    int width = 0;
    int height = 0;
    /// Every picture, in order: their count, their times (seconds) and the
    /// first of them.
    int frames = 0;
    std::vector<double> pictureTimes;
    QImage firstFrame;
    /// Pictures kept (when asked) besides the first, by their number.
    std::vector<QImage> kept;
    int sampleRate = 0;
    /// The left channel of the whole sound track, and the time of its first
    /// sample (seconds).
    std::vector<float> left;
    double soundStart = 0;

    /// Where picture 0 is due on the time line of a constant rate, seen from
    /// picture 1 on: an MP4 without edit lists shows its first picture from
    /// the file's start, over the sound encoder's priming.
    double origin(double framesPerSecond) const;
    /// The left channel as a player puts it beside the pictures: from the
    /// time seconds on.
    std::vector<float> leftFrom(double seconds) const;
};

/// Reads path whole; keepFrames pictures are kept in kept from the first.
DecodedVideo decodeVideo(const QString& path, int keepFrames = 0);

/// The mean difference of two pictures of one size over their red, green and
/// blue (0 to 255); a large number when their sizes differ.
double meanDifference(const QImage& a, const QImage& b);
