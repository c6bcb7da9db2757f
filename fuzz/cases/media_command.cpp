// A sound file under any name is quoted into the media command so that it
// opens, and any command line the interpreter is sent leaves it whole.
#include "FuzzCase.h"
#include "audio/output/MediaControl.h"
#include "audio/output/SoundChannels.h"

#include <QFile>
#include <cstring>

namespace {

/// A short silent wave file: 8 kHz, 8-bit mono, 16 samples.
QByteArray silentWave() {
    QByteArray wave(
        "RIFF\x34\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0"
        "data\x10\0\0\0",
        44);
    wave.append(16, '\x80');
    return wave;
}

} // namespace

/// Input: the file's name, then the command, split by fuzz::split.
FUZZ_CASE(media_command) {
    const std::vector<QByteArray> parts = fuzz::split(data, size, 2);
    QString name = QString::fromUtf8(parts[0]);
    name.remove(QLatin1Char('/')).remove(QChar(0));
    // A leading dot hides a file, and the player leaves hidden files alone.
    name = QStringLiteral("f") + name.left(100) + QStringLiteral(".wav");
    const QString path = fuzz::writeScratch(name, silentWave());
    if (!path.isEmpty()) {
        SoundChannels::play(path, QStringLiteral("S1"), 0, 0);
        FUZZ_CHECK(sound::MediaControl::instance().isOpen(
            SoundChannels::deviceAlias(QStringLiteral("S1"))));
        SoundChannels::closeAll();
        FUZZ_CHECK(!sound::MediaControl::instance().isOpen(
            SoundChannels::deviceAlias(QStringLiteral("S1"))));
        QFile::remove(path);
    }
    const int result = sound::mciSendString(QString::fromUtf8(parts[1]));
    FUZZ_CHECK(result >= 0);
    sound::MediaControl::instance().closeAll();
}
