/*
 * Makes the sound files the tests play, and routes the mixer into a PullOutput for a guard's
 * lifetime. WAV and MP3 share writeLevel, which fills a mono file with one value; MIDI bytes are
 * built in memory and go out through writeBytes.
 */
#include "support/SoundFiles.h"

#include "support/MidiFiles.h"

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
    // One float per frame is enough because the file has a single channel.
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
    // Middle C at velocity 100 for ms.
    return writeBytes(path, midiNotes({{0, ms, 60, 100}}));
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

ScopedPullOutput::ScopedPullOutput(int rate) {
    // Closing comes before the output is swapped, and clearing the log comes last, so a test
    // starts with no commands in it.
    sound::MediaControl::instance().closeAll();
    auto out = std::make_unique<sound::PullOutput>(rate);
    // Taken before the move, which hands ownership to the mixer; output must not be used once the
    // mixer drops it.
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
