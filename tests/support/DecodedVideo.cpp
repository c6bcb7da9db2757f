/*
 * Decodes a video file into pictures, picture times and the left sound channel, and gives tests
 * the means to line up and compare them. decodeVideo opens one video and one audio stream, sends
 * each packet to its decoder and collects the frames at once, then flushes both decoders at the
 * end. The times it records are in seconds on the file's own time line; origin and leftFrom work
 * from them afterwards to set pictures and sound against each other. meanDifference stands apart
 * and compares any two images.
 */
#include "support/DecodedVideo.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Owns the codec context of one stream. The destructor frees it on every way out of decodeVideo,
// also when open failed halfway or was not reached, since freeing a null context does nothing.
struct Decoder {
    AVCodecContext* context = nullptr;
    int stream = -1;
    ~Decoder() { avcodec_free_context(&context); }
    bool open(AVFormatContext* in, AVMediaType type) {
        stream = av_find_best_stream(in, type, -1, -1, nullptr, 0);
        if (stream < 0) {
            return false;
        }
        const AVCodecParameters* par = in->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        // The stream's parameters must be in the context before it is opened, as they carry the
        // setup data that some codecs need.
        return context != nullptr && avcodec_parameters_to_context(context, par) >= 0 &&
               avcodec_open2(context, codec, nullptr) >= 0;
    }
};

} // namespace

DecodedVideo decodeVideo(const QString& path, int keepFrames) {
    DecodedVideo out;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return out;
    }
    Decoder video;
    Decoder audio;
    // Both streams are required: a file without sound, or without pictures, is returned with
    // opened still false.
    if (avformat_find_stream_info(in, nullptr) < 0 || !video.open(in, AVMEDIA_TYPE_VIDEO) ||
        !audio.open(in, AVMEDIA_TYPE_AUDIO)) {
        avformat_close_input(&in);
        return out;
    }
    out.opened = true;
    out.videoCodec = QLatin1String(avcodec_get_name(video.context->codec_id));
    out.audioCodec = QLatin1String(avcodec_get_name(audio.context->codec_id));
    out.width = video.context->width;
    out.height = video.context->height;
    const AVRational videoBase = in->streams[video.stream]->time_base;
    const AVRational audioBase = in->streams[audio.stream]->time_base;
    bool soundStarted = false;
    out.sampleRate = audio.context->sample_rate;

    SwsContext* toRgb = nullptr;
    SwrContext* toFloat = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // The rate is the same on both sides, so only the sample format and channel layout change and
    // the sample count stays as decoded.
    swr_alloc_set_opts2(&toFloat, &stereo, AV_SAMPLE_FMT_FLT, out.sampleRate,
                        &audio.context->ch_layout, audio.context->sample_fmt, out.sampleRate, 0,
                        nullptr);
    swr_init(toFloat);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();

    const auto takeFrames = [&](Decoder& d) {
        while (avcodec_receive_frame(d.context, frame) >= 0) {
            if (&d == &video) {
                // Timestamps count in units of the stream's time base: 1024 at 1/15360 is about
                // 0.067 seconds.
                out.pictureTimes.push_back(static_cast<double>(frame->best_effort_timestamp) *
                                           av_q2d(videoBase));
                // Picture 0 is converted even with keepFrames 0, for firstFrame. With keepFrames
                // 3, kept holds pictures 0, 1 and 2; later ones are only timed and counted, which
                // saves the conversion and the memory.
                if (out.frames < keepFrames || out.frames == 0) {
                    toRgb = sws_getCachedContext(toRgb, frame->width, frame->height,
                                                 static_cast<AVPixelFormat>(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_BGRA,
                                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
                    // A row to spare: swscale writes past the end of the last.
                    QImage image(frame->width, frame->height + 1, QImage::Format_RGB32);
                    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
                    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
                    sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes,
                              strides);
                    // Cuts the spare row off again, so the image has the size of the picture.
                    image = image.copy(0, 0, frame->width, frame->height);
                    if (out.frames == 0) {
                        out.firstFrame = image;
                    }
                    if (out.frames < keepFrames) {
                        out.kept.push_back(image);
                    }
                }
                ++out.frames;
            } else {
                if (!soundStarted) {
                    soundStarted = true;
                    out.soundStart =
                        static_cast<double>(frame->best_effort_timestamp) * av_q2d(audioBase);
                }
                // Room for 32 stereo samples more than the frame holds, matching the limit passed
                // to swr_convert: 1024 samples take 2 * 1024 + 64 = 2112 floats, or 1056 pairs.
                // Left is the even index of each pair.
                std::vector<float> interleaved(static_cast<size_t>(frame->nb_samples) * 2 + 64);
                auto* dst = reinterpret_cast<uint8_t*>(interleaved.data());
                const int got = swr_convert(toFloat, &dst, frame->nb_samples + 32,
                                            const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                for (int i = 0; i < got; ++i) {
                    out.left.push_back(interleaved[static_cast<size_t>(i) * 2]);
                }
            }
            av_frame_unref(frame);
        }
    };
    while (true) {
        const int r = av_read_frame(in, packet);
        if (r == AVERROR_EOF) {
            break;
        }
        // A read error counts once and ends the reading, but the frames still held in the decoders
        // are collected below.
        if (r < 0) {
            ++out.errors;
            break;
        }
        Decoder* d = packet->stream_index == video.stream   ? &video
                     : packet->stream_index == audio.stream ? &audio
                                                            : nullptr;
        if (d != nullptr) {
            if (avcodec_send_packet(d->context, packet) < 0) {
                ++out.errors;
            }
            // Emptying the decoder after each packet leaves it ready to accept the next one.
            takeFrames(*d);
        }
        av_packet_unref(packet);
    }
    // A null packet tells a decoder that the stream has ended, so it hands out the frames it held
    // back for reordering or delay. Without this the last pictures would be missing.
    for (Decoder* d : {&video, &audio}) {
        avcodec_send_packet(d->context, nullptr);
        takeFrames(*d);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(toRgb);
    swr_free(&toFloat);
    avformat_close_input(&in);
    return out;
}

// Steps back one picture length from picture 1: at 25 pictures a second, with times 0 and 0.061,
// the origin is 0.061 - 0.04 = 0.021. With a single picture its own time is used, with none 0.
double DecodedVideo::origin(double framesPerSecond) const {
    if (pictureTimes.size() < 2) {
        return pictureTimes.empty() ? 0 : pictureTimes.front();
    }
    return pictureTimes[1] - 1.0 / framesPerSecond;
}

std::vector<float> DecodedVideo::leftFrom(double seconds) const {
    const auto skip = static_cast<long>(std::lround((seconds - soundStart) * sampleRate));
    if (skip >= 0) {
        // The skip is capped at the length of the track, so a time past its end gives an empty
        // result.
        return std::vector<float>(
            left.begin() + std::min<long>(skip, static_cast<long>(left.size())), left.end());
    }
    // The time lies before the first sample, so silence fills the gap: 0.25 seconds too early at
    // 48000 Hz puts 12000 zeros in front.
    std::vector<float> padded(static_cast<size_t>(-skip), 0.0f);
    padded.insert(padded.end(), left.begin(), left.end());
    return padded;
}

double meanDifference(const QImage& a, const QImage& b) {
    // Checking a alone for null is enough once the sizes agree, and it keeps the division below
    // from dividing by zero.
    if (a.size() != b.size() || a.isNull()) {
        return 1e9;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    // Averaged over the three colours as well as the pixels: pictures that differ by 30 in red
    // alone give 10.
    return sum / (3.0 * x.width() * x.height());
}
