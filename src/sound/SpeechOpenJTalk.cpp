#include "sound/SpeechOpenJTalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sndfile.h>

namespace speech {

namespace {

const QString kVoiceFile = QStringLiteral("mei/mei_normal.htsvoice");
const QString kTextFile = QStringLiteral("text.txt");
const QString kWaveFile = QStringLiteral("speech.wav");
constexpr int kProjectLevels = 3; // build/417, build-asan/tests417, ...
constexpr int kKillWaitMs = 2000; // a killed program ends at once; bound it anyway
constexpr double kPercent = 100.0;

/// The mono samples of a WAV file, mixed down if it has more channels.
bool readWave(const QString& path, std::vector<float>& mono, int& rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (f == nullptr) {
        return false;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) *
                              static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    if (got <= 0 || info.channels < 1) {
        return false;
    }
    mono.assign(static_cast<size_t>(got), 0.0f);
    for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            sum += frames[static_cast<size_t>(i * info.channels + c)];
        }
        mono[static_cast<size_t>(i)] = sum / static_cast<float>(info.channels);
    }
    rate = info.samplerate;
    return true;
}

} // namespace

QStringList meiVoiceCandidates() {
    QStringList candidates;
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level <= kProjectLevels; ++level) {
        candidates << dir.filePath(QStringLiteral(".deps/voice/") + kVoiceFile);
        if (!dir.cdUp()) {
            break;
        }
    }
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        candidates << QDir(data).filePath(QStringLiteral("hts-voice/") + kVoiceFile);
    }
    candidates << QStringLiteral("/usr/share/hts-voice/") + kVoiceFile;
    candidates.removeDuplicates();
    return candidates;
}

QString findMeiVoice() {
    for (const QString& path : meiVoiceCandidates()) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

std::unique_ptr<OpenJTalkEngine> OpenJTalkEngine::create() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("open_jtalk"));
    const QString dictionary = QString::fromLatin1(kDictionaryDir);
    const QString voice = findMeiVoice();
    if (program.isEmpty() || voice.isEmpty() ||
        !QFileInfo(QDir(dictionary).filePath(QStringLiteral("sys.dic"))).isFile()) {
        return nullptr;
    }
    return std::make_unique<OpenJTalkEngine>(program, dictionary, voice);
}

OpenJTalkEngine::OpenJTalkEngine(QString program, QString dictionary, QString voice)
    : m_program(std::move(program)), m_dictionary(std::move(dictionary)),
      m_voice(std::move(voice)) {}

OpenJTalkEngine::~OpenJTalkEngine() {
    cancelPending();
}

bool OpenJTalkEngine::Speak(const QString& text) {
    cancelPending();
    // The program speaks each line of its input as a separate file; an
    // announcement is one utterance.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (line.trimmed().isEmpty()) {
        setStatus(status::kIdle);
        return true;
    }
    m_workDir = std::make_unique<QTemporaryDir>();
    QFile input(m_workDir->filePath(kTextFile));
    if (!m_workDir->isValid() || !input.open(QIODevice::WriteOnly) ||
        input.write(line.toUtf8() + '\n') < 0) {
        m_workDir.reset();
        setStatus(status::kFailed);
        return true;
    }
    input.close();

    const VoiceSettings& s = settings();
    const QStringList arguments = {
        QStringLiteral("-x"),  m_dictionary,
        QStringLiteral("-m"),  m_voice,
        QStringLiteral("-ow"), m_workDir->filePath(kWaveFile),
        QStringLiteral("-r"),  QString::number(s.speed / kPercent, 'f', 2),
        QStringLiteral("-fm"), QString::number(s.pitch),
        input.fileName(),
    };
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus st) {
        finished(code, st == QProcess::CrashExit);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            finished(-1, true);
        }
    });
    setStatus(status::kSynthesizing);
    m_process->start();
    return true;
}

void OpenJTalkEngine::finished(int exitCode, bool crashed) {
    if (m_process == nullptr) {
        return;
    }
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    std::vector<float> mono;
    int rate = 0;
    const bool ok = exitCode == 0 && !crashed && m_workDir &&
                    readWave(m_workDir->filePath(kWaveFile), mono, rate);
    m_workDir.reset();
    if (ok) {
        play(std::move(mono), rate);
    } else {
        setStatus(status::kFailed);
    }
    emit synthesisFinished(ok && statusValue() == status::kSpeaking);
}

void OpenJTalkEngine::cancelPending() {
    if (m_process != nullptr) {
        QProcess* p = m_process;
        m_process = nullptr;
        p->disconnect(this);
        p->kill();
        p->waitForFinished(kKillWaitMs);
        delete p;
    }
    m_workDir.reset();
}

} // namespace speech
