#include "support/SoundFiles.h"

#include <QFile>
#include <memory>

namespace soundtest {

bool writeLevel(const QString& path, int format, float level, int frames, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (f == nullptr) {
        return false;
    }
    const std::vector<float> samples(static_cast<size_t>(frames), level);
    const sf_count_t written = sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return written == frames;
}

bool writeWav(const QString& path, float level, int ms) {
    return writeLevel(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, level, framesOfMs(ms));
}

bool writeMp3(const QString& path, float level, int ms) {
    return writeLevel(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, level, framesOfMs(ms));
}

bool writeMidi(const QString& path, int ms) {
    constexpr int kTicksPerBeat = 480;
    constexpr int kMsPerBeat = 500;
    auto vlq = [](uint32_t v) {
        QByteArray out(1, static_cast<char>(v & 0x7F));
        while ((v >>= 7) != 0) {
            out.prepend(static_cast<char>(0x80 | (v & 0x7F)));
        }
        return out;
    };
    QByteArray track;
    track += QByteArray::fromHex("00FF510307A120"); // tempo 500000 us a beat
    track += QByteArray::fromHex("00C000");         // piano
    track += QByteArray::fromHex("00903C64");       // middle C on
    track += vlq(static_cast<uint32_t>(ms * kTicksPerBeat / kMsPerBeat));
    track += QByteArray::fromHex("803C40");                               // off
    track += QByteArray::fromHex("00FF2F00");                             // end of track
    QByteArray smf = QByteArray::fromHex("4D546864000000060000000101E0"); // MThd, 480 ticks
    smf += "MTrk";
    const auto n = static_cast<uint32_t>(track.size());
    smf += static_cast<char>(n >> 24);
    smf += static_cast<char>(n >> 16);
    smf += static_cast<char>(n >> 8);
    smf += static_cast<char>(n);
    smf += track;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(smf) == smf.size();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

ScopedPullOutput::ScopedPullOutput(int rate) {
    sound::MediaControl::instance().closeAll();
    auto out = std::make_unique<sound::PullOutput>(rate);
    output = out.get();
    sound::Mixer::instance().setOutput(std::move(out));
    sound::MediaControl::instance().setRecording(true);
    sound::MediaControl::instance().clearLog();
}

ScopedPullOutput::~ScopedPullOutput() {
    sound::MediaControl::instance().closeAll();
    sound::MediaControl::instance().setRecording(false);
    sound::MediaControl::instance().clearLog();
    sound::Mixer::instance().setOutput(nullptr);
}

} // namespace soundtest
