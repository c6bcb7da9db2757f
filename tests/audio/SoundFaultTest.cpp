// Sound files that are damaged or lie about themselves, and a program whose
// name does not make one word: the sound is skipped or played, never a crash,
// and nothing is printed.
#include "audio/output/MediaControl.h"
#include "audio/output/SoundChannels.h"
#include "support/SoundFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace soundtest;
using sound::MediaControl;
namespace mci = sound::mci;

namespace {

/// Everything written to standard error while it lives, from any library.
class StderrCapture {
public:
    explicit StderrCapture(const QString& file) : m_file(file) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd =
            ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    /// What was written, once the capture has ended.
    QByteArray text() {
        restore();
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    QString m_file;
    int m_saved = -1;
};

/// A 16-bit PCM wave header for channels at rate, saying dataBytes follow.
QByteArray waveHeader(uint32_t rate, uint16_t channels, uint32_t dataBytes) {
    QByteArray h("RIFF....WAVEfmt ....");
    auto put32 = [&](uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto put16 = [&](uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    qToLittleEndian<uint32_t>(36 + dataBytes, h.data() + 4);
    qToLittleEndian<uint32_t>(16, h.data() + 16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    h.append("data");
    put32(dataBytes);
    return h;
}

class SoundFault : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScopedPullOutput out;
    QString file(const QString& name) const { return dir.filePath(name); }
    int open(const QString& path, const char* type, const QString& alias = QStringLiteral("f")) {
        return sound::mciSendString(QStringLiteral("open \"%1\" type %2 alias %3 wait")
                                        .arg(path, QLatin1String(type), alias));
    }
    void TearDown() override { MediaControl::instance().closeAll(); }
};

TEST_F(SoundFault, DamagedSoundFilesAreSkippedOrPlayedWithNothingPrinted) {
    QByteArray tone(4000, '\0');
    for (int i = 0; i < tone.size(); i += 2) {
        qToLittleEndian<int16_t>(i % 64 < 32 ? 8000 : -8000, tone.data() + i);
    }
    struct Case {
        const char* name;
        const char* type;
        QByteArray bytes;
        bool opens; // the part that is there plays
    } const cases[] = {
        // A rate SDL's resampler cannot size its buffers for.
        {"rate.wav", "waveaudio", waveHeader(150937152, 2, 4000) + tone, false},
        {"zero-rate.wav", "waveaudio", waveHeader(0, 1, 4000) + tone, false},
        {"many-channels.wav", "waveaudio", waveHeader(22050, 200, 4000) + tone, false},
        // Says far more sound than the file holds.
        {"short.wav", "waveaudio", waveHeader(22050, 1, 4000000) + tone, true},
        {"cut-in-header.wav", "waveaudio", waveHeader(22050, 1, 4000).left(30), false},
        // What libmpg123 probes and would report on, frame by frame.
        {"junk.mp3", "mpegvideo", QByteArray("MThd\0\0\0\6 this is no sound", 26), false},
        {"bad-frames.mp3", "mpegvideo",
         QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(100, '\x55') + QByteArray("\xFF\xFB", 2) +
             QByteArray(300, '\xAA'),
         false},
        {"no-tracks.mid", "sequencer", QByteArray("MThd\0\0\0\6\0\1\0\2\0\x60", 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        StderrCapture capture(file(QStringLiteral("stderr.txt")));
        const int result = open(path, c.type);
        if (result == mci::kOk) {
            EXPECT_EQ(sound::mciSendString(QStringLiteral("play f from 0")), mci::kOk);
            out.pullLeft(300);
            sound::mciSendString(QStringLiteral("close f"));
        }
        EXPECT_EQ(capture.text().toStdString(), std::string());
        EXPECT_EQ(result == mci::kOk, c.opens) << result;
    }
}

// A program renamed to a name with a space or a quote still opens its
// sounds: the alias stays one word of the command.
TEST_F(SoundFault, TheAliasOfAnyProgramNameIsOneWordThatOpens) {
    const QString tone = file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeWav(tone, 0.25f, 100));
    struct Case {
        const char* program;
        const char* alias;
    } const cases[] = {
        {"/opt/bus/417", "417S1"},
        {"/opt/bus/my 417", "my417S1"},
        {"/opt/bus/417 (copy).bin", "417copyS1"},
        {"/opt/bus/\"417\"", "417S1"},
        {"/opt/bus/運賃表示", "417S1"},
        {"", "417S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const QString alias = SoundChannels::deviceAliasOf(QString::fromUtf8(c.program), "S1");
        EXPECT_EQ(alias, QString::fromUtf8(c.alias));
        EXPECT_EQ(open(tone, "waveaudio", alias), mci::kOk);
        EXPECT_TRUE(MediaControl::instance().isOpen(alias));
        EXPECT_EQ(sound::mciSendString(QStringLiteral("close ") + alias), mci::kOk);
    }
    EXPECT_NE(SoundChannels::deviceAliasOf(QStringLiteral("my 417"), QStringLiteral("S1")),
              SoundChannels::deviceAliasOf(QStringLiteral("my 417"), QStringLiteral("S2")));
}

} // namespace
