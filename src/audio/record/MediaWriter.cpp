#include "audio/record/MediaWriter.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <libyuv/convert_from_argb.h>

namespace record {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
/// A key picture every two seconds, so that a player can seek.
constexpr int kKeyFrameSeconds = 2;
/// Enough for the unit's flat colours and its sharp glyphs at every scale.
/// A constant quantiser rather than a constant rate factor: as sharp, and
/// the encoder then skips the look at a quarter-size copy of each picture
/// that rate control needs, a sixth of its time at 3x.
constexpr int kH264Quality = 20; // qp
constexpr int kVp9Quality = 32;  // crf
constexpr int64_t kAacBitRate = 160000;
constexpr int64_t kOpusBitRate = 128000;
/// Threads of the encoders: H.264 keeps up with the display at 3x on one,
/// which costs the least in all; VP9 needs two there. The rest of the
/// machine is the program's and the user's.
constexpr int kH264Threads = 1;
constexpr int kVp9Threads = 2;
/// Opus takes no other rate; AAC takes the mixer's.
constexpr int kOpusRate = 48000;
/// Pictures are converted in bands of rows, and a band as it was in the
/// picture before is left as converted then: the display mostly stands
/// still, or only its strip moves. Even, for the half-height colour planes.
constexpr int kBandRows = 16;

QString ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

bool isDiskFullErrno(int e) {
    return e == ENOSPC || e == EFBIG || e == EDQUOT;
}

} // namespace

Container containerFor(const QString& path) {
    return path.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive) ? Container::WebM
                                                                      : Container::Mp4;
}

const char* MediaWriter::videoEncoderName(Container container) {
    return container == Container::WebM ? "libvpx-vp9" : "libx264";
}

const char* MediaWriter::audioEncoderName(Container container) {
    return container == Container::WebM ? "libopus" : "aac";
}

struct MediaWriter::State {
    Container container = Container::Mp4;
    MediaFormat format;
    int fd = -1;
    AVFormatContext* out = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr; // a picture of another size, whole
    QImage previous;              // the picture converted last, at the video's size
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::vector<uint8_t*> converted; // one plane a channel, or one interleaved
    int convertedCapacity = 0;
    /// Packets waiting for the other stream, so that the file takes them in
    /// time order: the sound's encoder starts before the picture's first
    /// time (its priming), and a stream that began later could not go back.
    std::deque<AVPacket*> waitingVideo;
    std::deque<AVPacket*> waitingAudio;

    int64_t position = 0; // where the next byte goes
    int64_t safeEnd = 0;  // end of the last whole fragment
    int64_t videoCount = 0;
    int64_t videoPackets = 0;
    int64_t wholeFrames = 0;
    int64_t audioPts = 0;
    bool failed = false;
    bool diskFull = false;
    QString error;

    ~State() { release(); }

    void fail(const QString& why) {
        if (!failed) {
            failed = true;
            error = why;
        }
    }

    static int write(void* opaque, uint8_t* data, int size) {
        auto* s = static_cast<State*>(opaque);
        if (s->failed) {
            return AVERROR(EIO);
        }
        int left = size;
        while (left > 0) {
            const ssize_t n = ::write(s->fd, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const int e = n < 0 ? errno : ENOSPC;
                s->diskFull = isDiskFullErrno(e);
                s->fail(s->diskFull ? QStringLiteral("ディスクに空きがありません")
                                    : QStringLiteral("録画のファイルに書き込めません（%1）")
                                          .arg(QString::fromLocal8Bit(std::strerror(e))));
                return AVERROR(e);
            }
            data += n;
            left -= static_cast<int>(n);
            s->position += n;
        }
        return size;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* s = static_cast<State*>(opaque);
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(s->fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(s->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        if (at < 0) {
            return AVERROR(errno);
        }
        s->position = at;
        return at;
    }

    /// A fresh context of the encoder FFmpeg names name; null, with the
    /// failure told, when this FFmpeg lacks it.
    AVCodecContext* newEncoder(const char* name) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (codec == nullptr) {
            fail(QStringLiteral("録画の符号化方式 %1 がありません").arg(QLatin1String(name)));
            return nullptr;
        }
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (c == nullptr) {
            fail(QStringLiteral("録画の符号化方式 %1 を用意できません").arg(QLatin1String(name)));
        }
        return c;
    }

    AVCodecContext* openVideo() {
        const char* name = videoEncoderName(container);
        AVCodecContext* c = newEncoder(name);
        if (c == nullptr) {
            return nullptr;
        }
        // 4:2:0 needs even sides; an odd picture is scaled by one pixel.
        c->width = (format.size.width() + 1) & ~1;
        c->height = (format.size.height() + 1) & ~1;
        c->time_base = AVRational{1, format.framesPerSecond};
        c->framerate = AVRational{format.framesPerSecond, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = format.framesPerSecond * kKeyFrameSeconds;
        c->thread_count = container == Container::WebM ? kVp9Threads : kH264Threads;
        // swscale converts with the BT.601 matrix into the limited range:
        // the file says so, so that players convert back alike.
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        if (container == Container::WebM) {
            // Real time, no look-ahead: each picture's packet comes at once,
            // so that every fragment ends on a whole picture.
            av_opt_set(c->priv_data, "deadline", "realtime", 0);
            av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
            av_opt_set_int(c->priv_data, "row-mt", 1, 0);
            av_opt_set_int(c->priv_data, "lag-in-frames", 0, 0);
            av_opt_set_int(c->priv_data, "crf", kVp9Quality, 0);
            c->bit_rate = 0;
        } else {
            // The fastest preset: the unit's flat colours need none of the
            // slower tools, and the recording must leave the run its cores.
            av_opt_set(c->priv_data, "preset", "ultrafast", 0);
            av_opt_set(c->priv_data, "tune", "zerolatency", 0);
            av_opt_set_int(c->priv_data, "qp", kH264Quality, 0);
        }
        if ((out->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (const int r = avcodec_open2(c, c->codec, nullptr); r < 0) {
            fail(QStringLiteral("録画の符号化方式 %1 を開けません（%2）")
                     .arg(QLatin1String(name), ffmpegError(r)));
            avcodec_free_context(&c);
            return nullptr;
        }
        return c;
    }

    AVCodecContext* openAudio() {
        const char* name = audioEncoderName(container);
        AVCodecContext* c = newEncoder(name);
        if (c == nullptr) {
            return nullptr;
        }
        const AVCodec* codec = c->codec;
        int rate = container == Container::WebM ? kOpusRate : format.sampleRate;
        if (codec->supported_samplerates != nullptr) {
            bool taken = false;
            for (const int* r = codec->supported_samplerates; *r != 0; ++r) {
                taken = taken || *r == rate;
            }
            if (!taken) {
                rate = kOpusRate;
            }
        }
        c->sample_rate = rate;
        c->time_base = AVRational{1, rate};
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&c->ch_layout, &stereo);
        c->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE;
             ++f) {
            if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) {
                c->sample_fmt = *f; // the mixer's floats, unrounded
                break;
            }
        }
        c->bit_rate = container == Container::WebM ? kOpusBitRate : kAacBitRate;
        if ((out->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (const int r = avcodec_open2(c, codec, nullptr); r < 0) {
            fail(QStringLiteral("録画の符号化方式 %1 を開けません（%2）")
                     .arg(QLatin1String(name), ffmpegError(r)));
            avcodec_free_context(&c);
            return nullptr;
        }
        return c;
    }

    AVStream* addStream(AVCodecContext* c) {
        AVStream* st = avformat_new_stream(out, nullptr);
        if (st == nullptr || avcodec_parameters_from_context(st->codecpar, c) < 0) {
            fail(QStringLiteral("録画のファイルを用意できません"));
            return nullptr;
        }
        st->time_base = c->time_base;
        return st;
    }

    /// Hands frame (null: the end) to the encoder and writes what comes out.
    bool encode(AVCodecContext* c, AVStream* st, const AVFrame* frame) {
        if (failed) {
            return false;
        }
        if (const int r = avcodec_send_frame(c, frame); r < 0 && r != AVERROR_EOF) {
            fail(QStringLiteral("録画の符号化に失敗しました（%1）").arg(ffmpegError(r)));
            return false;
        }
        while (true) {
            const int r = avcodec_receive_packet(c, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                return !failed;
            }
            if (r < 0) {
                fail(QStringLiteral("録画の符号化に失敗しました（%1）").arg(ffmpegError(r)));
                return false;
            }
            if (st == videoStream && packet->duration == 0) {
                packet->duration = 1; // one picture: the last one's length too
            }
            av_packet_rescale_ts(packet, c->time_base, st->time_base);
            packet->stream_index = st->index;
            (st == videoStream ? waitingVideo : waitingAudio).push_back(av_packet_clone(packet));
            av_packet_unref(packet);
            if (!writeWaiting(false)) {
                return false;
            }
        }
    }

    /// Writes the waiting packets in time order, as far as both streams have
    /// some, or all of them.
    bool writeWaiting(bool all) {
        while (!failed && (!waitingVideo.empty() || !waitingAudio.empty())) {
            if (!all && (waitingVideo.empty() || waitingAudio.empty())) {
                return true;
            }
            bool videoFirst = waitingAudio.empty();
            if (!waitingVideo.empty() && !waitingAudio.empty()) {
                videoFirst = av_compare_ts(waitingVideo.front()->dts, videoStream->time_base,
                                           waitingAudio.front()->dts, audioStream->time_base) <= 0;
            }
            std::deque<AVPacket*>& from = videoFirst ? waitingVideo : waitingAudio;
            AVPacket* p = from.front();
            from.pop_front();
            const int w = av_write_frame(out, p);
            av_packet_free(&p);
            if (w < 0) {
                fail(QStringLiteral("録画のファイルに書き込めません（%1）").arg(ffmpegError(w)));
                return false;
            }
            if (videoFirst) {
                ++videoPackets;
            }
        }
        return !failed;
    }

    /// Converts the rectangle r of rgb (at the video's size) into picture,
    /// widened to whole pairs of rows and columns, as 4:2:0 takes them.
    void convertRect(const QImage& rgb, QRect r) {
        r = r.intersected(rgb.rect());
        if (r.isEmpty()) {
            return;
        }
        const int left = r.left() & ~1;
        const int top = r.top() & ~1;
        const int right = std::min(rgb.width(), (r.right() + 2) & ~1);
        const int bottom = std::min(rgb.height(), (r.bottom() + 2) & ~1);
        uint8_t* y = picture->data[0] + static_cast<ptrdiff_t>(top) * picture->linesize[0] + left;
        uint8_t* u =
            picture->data[1] + static_cast<ptrdiff_t>(top / 2) * picture->linesize[1] + left / 2;
        uint8_t* v =
            picture->data[2] + static_cast<ptrdiff_t>(top / 2) * picture->linesize[2] + left / 2;
        // libyuv's ARGB is QImage's 32-bit word in memory (B, G, R, A), and
        // its I420 the BT.601 matrix in the limited range, as the file says.
        libyuv::ARGBToI420(rgb.constScanLine(top) + static_cast<ptrdiff_t>(left) * 4,
                           static_cast<int>(rgb.bytesPerLine()), y, picture->linesize[0], u,
                           picture->linesize[1], v, picture->linesize[2], right - left,
                           bottom - top);
    }

    /// Puts rgb into picture in the encoder's format. changed, when given,
    /// is where rgb differs from the picture converted before; else the two
    /// are compared band by band.
    bool convert(const QImage& rgb, const QRegion* changed) {
        const int w = video->width;
        const int h = video->height;
        if (rgb.size() != QSize(w, h)) {
            // QImage's 32-bit pixels are 0xAARRGGBB words: B, G, R, A in
            // memory here. swscale reads four planes' pointers and strides,
            // used or not.
            previous = QImage();
            scaler =
                sws_getCachedContext(scaler, rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, w, h,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            const uint8_t* planes[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
            const int strides[4] = {static_cast<int>(rgb.bytesPerLine()), 0, 0, 0};
            return scaler != nullptr && sws_scale(scaler, planes, strides, 0, rgb.height(),
                                                  picture->data, picture->linesize) > 0;
        }
        if (!previous.isNull() && previous.cacheKey() == rgb.cacheKey()) {
            return true; // the same picture again: every band as it was
        }
        const bool compare = previous.size() == rgb.size() && previous.format() == rgb.format();
        if (compare && changed != nullptr) {
            for (const QRect& r : *changed) {
                convertRect(rgb, r);
            }
            previous = rgb;
            return true;
        }
        const auto rowBytes = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; y += kBandRows) {
            const int rows = std::min(kBandRows, h - y);
            bool same = compare;
            for (int r = y; same && r < y + rows; ++r) {
                same = std::memcmp(rgb.constScanLine(r), previous.constScanLine(r), rowBytes) == 0;
            }
            if (!same) {
                convertRect(rgb, QRect(0, y, w, rows));
            }
        }
        previous = rgb;
        return true;
    }

    /// Closes the fragment (MP4) or cluster (WebM) that is open and puts it
    /// on the disk: up to here the file is whole.
    void checkpoint() {
        if (failed) {
            return;
        }
        av_write_frame(out, nullptr);
        avio_flush(io);
        if (!failed) {
            safeEnd = position;
            wholeFrames = videoPackets;
        }
    }

    bool encodeQueuedAudio(bool all) {
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 960;
        const bool smallLast = (audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        while (!failed) {
            const int queued = av_audio_fifo_size(fifo);
            if (queued == 0 || (queued < frameSize && !all)) {
                return !failed;
            }
            const int take = std::min(queued, frameSize);
            sound->nb_samples = frameSize;
            if (av_frame_make_writable(sound) < 0) {
                fail(QStringLiteral("録画の音を用意できません"));
                return false;
            }
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), take);
            if (take < frameSize) {
                if (smallLast) {
                    sound->nb_samples = take;
                } else {
                    av_samples_set_silence(sound->data, take, frameSize - take,
                                           audio->ch_layout.nb_channels, audio->sample_fmt);
                }
            }
            sound->pts = audioPts;
            audioPts += sound->nb_samples;
            if (!encode(audio, audioStream, sound)) {
                return false;
            }
        }
        return false;
    }

    bool resample(const float* interleaved, int frames) {
        const int outRate = audio->sample_rate;
        const int capacity =
            static_cast<int>(av_rescale_rnd(swr_get_delay(resampler, format.sampleRate) + frames,
                                            outRate, format.sampleRate, AV_ROUND_UP));
        if (capacity > convertedCapacity) {
            if (!converted.empty()) {
                av_freep(reinterpret_cast<void*>(&converted[0]));
            }
            converted.assign(static_cast<size_t>(audio->ch_layout.nb_channels), nullptr);
            if (av_samples_alloc(converted.data(), nullptr, audio->ch_layout.nb_channels, capacity,
                                 audio->sample_fmt, 0) < 0) {
                converted.clear();
                convertedCapacity = 0;
                fail(QStringLiteral("録画の音を用意できません"));
                return false;
            }
            convertedCapacity = capacity;
        }
        const auto* in = reinterpret_cast<const uint8_t*>(interleaved);
        const int got = swr_convert(resampler, converted.data(), capacity,
                                    interleaved != nullptr ? &in : nullptr, frames);
        if (got < 0) {
            fail(QStringLiteral("録画の音を変換できません"));
            return false;
        }
        if (got > 0 &&
            av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted.data()), got) < got) {
            fail(QStringLiteral("録画の音を用意できません"));
            return false;
        }
        return true;
    }

    void release() {
        for (std::deque<AVPacket*>* waiting : {&waitingVideo, &waitingAudio}) {
            for (AVPacket* p : *waiting) {
                av_packet_free(&p);
            }
            waiting->clear();
        }
        sws_freeContext(scaler);
        scaler = nullptr;
        previous = QImage();
        swr_free(&resampler);
        if (fifo != nullptr) {
            av_audio_fifo_free(fifo);
            fifo = nullptr;
        }
        if (!converted.empty()) {
            av_freep(reinterpret_cast<void*>(&converted[0]));
            converted.clear();
        }
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out != nullptr) {
            avformat_free_context(out);
            out = nullptr;
        }
        if (io != nullptr) {
            av_freep(reinterpret_cast<void*>(&io->buffer));
            avio_context_free(&io);
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
};

MediaWriter::MediaWriter() = default;

MediaWriter::~MediaWriter() {
    if (isOpen()) {
        finish();
    }
}

bool MediaWriter::open(const QString& path, const MediaFormat& format) {
    // The libraries' notes on each file would fill the terminal of a run.
    av_log_set_level(AV_LOG_ERROR);
    m = std::make_unique<State>();
    State& s = *m;
    s.container = containerFor(path);
    s.format = format;
    if (format.size.isEmpty() || format.framesPerSecond <= 0 || format.sampleRate <= 0) {
        s.fail(QStringLiteral("録画の大きさか速さが正しくありません"));
        return false;
    }
    s.fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (s.fd < 0) {
        s.fail(QStringLiteral("録画のファイルを作れません：%1（%2）")
                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    avformat_alloc_output_context2(&s.out, nullptr, s.container == Container::WebM ? "webm" : "mp4",
                                   nullptr);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    s.io = avio_alloc_context(buffer, kIoBufferBytes, 1, &s, nullptr, &State::write, &State::seek);
    if (s.out == nullptr || s.io == nullptr) {
        if (s.io == nullptr) {
            av_free(buffer);
        }
        s.fail(QStringLiteral("録画のファイルを用意できません"));
        s.release();
        return false;
    }
    s.out->pb = s.io;
    s.out->flags |= AVFMT_FLAG_CUSTOM_IO;
    s.video = s.openVideo();
    s.audio = s.video != nullptr ? s.openAudio() : nullptr;
    if (s.audio != nullptr) {
        s.videoStream = s.addStream(s.video);
        s.audioStream = s.videoStream != nullptr ? s.addStream(s.audio) : nullptr;
    }
    if (s.audioStream == nullptr) {
        s.release();
        return false;
    }
    s.picture = av_frame_alloc();
    s.sound = av_frame_alloc();
    s.packet = av_packet_alloc();
    s.picture->format = s.video->pix_fmt;
    s.picture->width = s.video->width;
    s.picture->height = s.video->height;
    s.sound->format = s.audio->sample_fmt;
    av_channel_layout_copy(&s.sound->ch_layout, &s.audio->ch_layout);
    s.sound->sample_rate = s.audio->sample_rate;
    s.sound->nb_samples = s.audio->frame_size > 0 ? s.audio->frame_size : 960;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt,
                        s.audio->sample_rate, &stereo, AV_SAMPLE_FMT_FLT, format.sampleRate, 0,
                        nullptr);
    s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, s.audio->ch_layout.nb_channels,
                                 s.sound->nb_samples);
    if (av_frame_get_buffer(s.picture, 0) < 0 || av_frame_get_buffer(s.sound, 0) < 0 ||
        s.resampler == nullptr || swr_init(s.resampler) < 0 || s.fifo == nullptr) {
        s.fail(QStringLiteral("録画のファイルを用意できません"));
        s.release();
        return false;
    }
    AVDictionary* options = nullptr;
    if (s.container == Container::Mp4) {
        // Fragments from the start, closed by checkpoint(): a file cut short
        // by a signal or a full disk still plays up to its last fragment.
        av_dict_set(&options, "movflags", "frag_custom+empty_moov+default_base_moof", 0);
    }
    const int r = avformat_write_header(s.out, &options);
    av_dict_free(&options);
    if (r < 0) {
        s.fail(
            s.failed
                ? s.error
                : QStringLiteral("録画のファイルを書き始められません（%1）").arg(ffmpegError(r)));
        s.release();
        return false;
    }
    avio_flush(s.io);
    s.safeEnd = s.position;
    return !s.failed;
}

bool MediaWriter::isOpen() const {
    return m != nullptr && m->out != nullptr;
}

bool MediaWriter::writeVideo(const QImage& picture, const QRegion* changed) {
    if (!isOpen() || m->failed) {
        return false;
    }
    State& s = *m;
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    if (av_frame_make_writable(s.picture) < 0) {
        s.fail(QStringLiteral("録画の画像を用意できません"));
        return false;
    }
    if (!s.convert(rgb, changed)) {
        s.fail(QStringLiteral("録画の画像を用意できません"));
        return false;
    }
    s.picture->pts = s.videoCount++;
    if (!s.encode(s.video, s.videoStream, s.picture)) {
        return false;
    }
    s.checkpoint();
    return !s.failed;
}

bool MediaWriter::writeAudio(const float* interleaved, int frames) {
    if (!isOpen() || m->failed) {
        return false;
    }
    if (frames <= 0) {
        return true;
    }
    return m->resample(interleaved, frames) && m->encodeQueuedAudio(false);
}

bool MediaWriter::finish() {
    if (!isOpen()) {
        return false;
    }
    State& s = *m;
    if (!s.failed) {
        s.resample(nullptr, 0); // what the resampler still holds
        s.encodeQueuedAudio(true);
        s.encode(s.audio, s.audioStream, nullptr);
        s.encode(s.video, s.videoStream, nullptr);
        s.writeWaiting(true);
    }
    if (!s.failed) {
        const int r = av_write_trailer(s.out);
        avio_flush(s.io);
        if (r < 0) {
            s.fail(QStringLiteral("録画のファイルを閉じられません（%1）").arg(ffmpegError(r)));
        }
    }
    if (!s.failed) {
        s.wholeFrames = s.videoPackets;
        if (::fsync(s.fd) != 0 && errno != EINVAL) {
            s.diskFull = isDiskFullErrno(errno);
            s.fail(QStringLiteral("録画のファイルを閉じられません（%1）")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    if (s.failed) {
        // Back to the end of the last fragment written whole; shortening a
        // file needs no room on the disk.
        if (::ftruncate(s.fd, static_cast<off_t>(s.safeEnd)) != 0) {
            s.error += QStringLiteral("（ファイルの後ろを切れません）");
        }
    }
    s.release();
    return !s.failed;
}

int64_t MediaWriter::videoFrames() const {
    return m != nullptr ? m->videoCount : 0;
}

int64_t MediaWriter::wholeFrames() const {
    return m != nullptr ? m->wholeFrames : 0;
}

bool MediaWriter::diskFull() const {
    return m != nullptr && m->diskFull;
}

QString MediaWriter::error() const {
    return m != nullptr ? m->error : QString();
}

} // namespace record
