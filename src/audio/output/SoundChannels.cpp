#include "audio/output/SoundChannels.h"

#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "core/platform/Clock.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace SoundChannels {

namespace {

/// How many characters at the end of the path tell the kind of sound.
constexpr qsizetype kKindChars = 3;

const char* const kChannels[] = {"S1", "S2", "S3", "S4"};

QString& lastProblemText() {
    static QString text;
    return text;
}

void tellProblem(const QString& why, const QString& path) {
    lastProblemText() = why + QStringLiteral("：") + path;
}

/// The device type words of the open command, by the file's last three
/// characters; empty for a file that is not played.
QString typeClause(const QString& path) {
    const QString kind = path.right(kKindChars).toUpper().trimmed();
    if (kind == QLatin1String("WAV")) {
        return QStringLiteral(" type waveaudio alias ");
    }
    if (kind == QLatin1String("MP3")) {
        return QStringLiteral(" type mpegvideo alias ");
    }
    if (kind == QLatin1String("MID")) {
        return QStringLiteral(" type sequencer alias ");
    }
    return {};
}

/// A normal file: not a folder, not hidden.
bool isNormalFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

/// The path as one quoted word of a media command; a quote inside the name
/// is doubled, so the name can never end the word early.
QString quoted(const QString& path) {
    QString text = path;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString deviceAliasOf(const QString& programFile, const QString& channel) {
    // An alias is one word of a media command: a space in the program's name
    // would make every open fail, so only letters, digits and "_" are kept.
    QString program;
    for (const QChar c : QFileInfo(programFile).completeBaseName()) {
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            program += c;
        }
    }
    return (program.isEmpty() ? QStringLiteral("417") : program) + channel;
}

QString deviceAlias(const QString& channel) {
    return deviceAliasOf(QCoreApplication::instance() != nullptr
                             ? QCoreApplication::applicationFilePath()
                             : QStringLiteral("417"),
                         channel);
}

QString lastProblem() {
    return lastProblemText();
}

void forgetLastProblem() {
    lastProblemText().clear();
}

void play(const QString& path, const QString& alias, const int16_t& wait, const int16_t& pause) {
    if (path.isEmpty()) {
        return;
    }
    if (!isNormalFile(path)) {
        tellProblem(QStringLiteral("音のファイルがありません"), path);
        return;
    }
    const QString device = deviceAlias(alias);
    sound::mciSendString(QStringLiteral("close ") + device);
    const QString type = typeClause(path);
    if (type.isEmpty()) {
        tellProblem(QStringLiteral("鳴らせない種類の音です"), path);
        return;
    }
    if (sound::mciSendString(QStringLiteral("open ") + quoted(path) + type + device +
                             QStringLiteral(" wait")) != sound::mci::kOk) {
        tellProblem(playsAsMidi(path) && sound::soundFontPath().isEmpty()
                        ? QStringLiteral("SoundFont がないため鳴らせません")
                        : QStringLiteral("音を開けません"),
                    path);
        return;
    }
    if (sound::Mixer::deviceDriver() == QLatin1String("dummy")) {
        tellProblem(QStringLiteral("音の出力装置がないため聞こえません"), path);
    }
    if (wait != 0) {
        sound::mciSendString(QStringLiteral("play ") + device + QStringLiteral(" from 0 wait"));
        platform::clock().sleepMs(pause);
    } else {
        sound::mciSendString(QStringLiteral("stop ") + device);
        sound::mciSendString(QStringLiteral("play ") + device + QStringLiteral(" from 0"));
        platform::clock().sleepMs(0);
    }
}

bool playsAsMidi(const QString& path) {
    return !path.isEmpty() && typeClause(path) == typeClause(QStringLiteral("x.mid"));
}

void closeAll() {
    for (const char* channel : kChannels) {
        sound::mciSendString(QStringLiteral("close ") + deviceAlias(QString::fromLatin1(channel)));
    }
}

} // namespace SoundChannels
