/*
 * Finds the installed HTS voices and runs the open_jtalk program once per text, reading the WAV it
 * writes back as mono 16-bit samples. OpenJTalkEngine::create checks that program, dictionary and
 * default voice are there before it builds an engine. The engine gives its base class a
 * synthesizer, whose synthesize blocks until the program ends, is cancelled or runs too long. The
 * voice folders are searched in a fixed order, and an earlier folder wins over a later one.
 */
#include "sound/SpeechOpenJTalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <sndfile.h>

namespace speech {

namespace {

const QString kMeiFolder = QStringLiteral("mei");
const QString kDefaultVoiceId = QStringLiteral("mei_normal");
const QString kVoiceSuffix = QStringLiteral(".htsvoice");
const QString kTextFile = QStringLiteral("text.txt");
const QString kWaveFile = QStringLiteral("speech.wav");
// Counts the parents only: with the program's own folder, up to four folders are searched.
constexpr int kProjectLevels = 3; // build/417, build-asan/tests417, ...
constexpr int kStartWaitMs = 5000;
constexpr int kPollMs = 10;       // how soon a cancel reaches a running program
constexpr int kKillWaitMs = 2000; // a killed program ends at once; bound it anyway
constexpr int kMaxRunMs = 60000;  // no announcement takes a minute to synthesise
constexpr double kPercent = 100.0;

/// The styles of the voice package's "mei", in Japanese.
const char* const kMeiStyles[][2] = {
    {"mei_normal", "mei（標準）"}, {"mei_happy", "mei（喜び）"},       {"mei_angry", "mei（怒り）"},
    {"mei_sad", "mei（悲しみ）"},  {"mei_bashful", "mei（恥じらい）"},
};

QString voiceName(const QString& id) {
    for (const auto& style : kMeiStyles) {
        if (id == QLatin1String(style[0])) {
            return QString::fromUtf8(style[1]);
        }
    }
    return id;
}

/// The mono samples of a WAV file, mixed down if it has more channels.
bool readWave(const QString& path, Utterance& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (f == nullptr) {
        return false;
    }
    // Frames are interleaved, so the buffer needs one value per channel and frame.
    std::vector<short> frames(static_cast<size_t>(info.frames) *
                              static_cast<size_t>(std::max(info.channels, 1)));
    // Counts whole frames, not single values, and may be less than the header promised; the output
    // is sized by it.
    const sf_count_t got = sf_readf_short(f, frames.data(), info.frames);
    sf_close(f);
    if (got <= 0 || info.channels < 1) {
        return false;
    }
    out.samples.assign(static_cast<size_t>(got), 0);
    for (sf_count_t i = 0; i < got; ++i) {
        // Summed as int, since two loud channels exceed 16 bits: 30000 and 20000 give 50000, then
        // 25000 after the division.
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            sum += frames[static_cast<size_t>(i * info.channels + c)];
        }
        out.samples[static_cast<size_t>(i)] = static_cast<int16_t>(sum / info.channels);
    }
    out.rate = info.samplerate;
    return true;
}

} // namespace

// Lists the folders without checking that they exist; callers rely on the order. From /p/build/app
// it starts with .deps/voice under /p/build/app, /p/build, /p and /, then come the shared data
// folders.
QStringList voiceFolders() {
    QStringList folders;
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level <= kProjectLevels; ++level) {
        folders << dir.filePath(QStringLiteral(".deps/voice"));
        if (!dir.cdUp()) {
            break;
        }
    }
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(QStringLiteral("hts-voice"));
    }
    // The standard locations may already hold this folder; removing duplicates keeps the first
    // mention and so the order.
    folders << QStringLiteral("/usr/share/hts-voice");
    folders.removeDuplicates();
    return folders;
}

QStringList meiVoiceCandidates() {
    QStringList candidates;
    for (const QString& folder : voiceFolders()) {
        candidates << QDir(folder).filePath(kMeiFolder + QLatin1Char('/') + kDefaultVoiceId +
                                            kVoiceSuffix);
    }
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

// Looks in each voice folder and one level below it, no deeper, so both a loose voice file and one
// in a folder such as mei are found.
std::vector<HtsVoice> installedVoices() {
    std::vector<HtsVoice> voices;
    for (const QString& folder : voiceFolders()) {
        QStringList files;
        const QDir top(folder);
        for (const QFileInfo& f :
             top.entryInfoList({QLatin1Char('*') + kVoiceSuffix}, QDir::Files)) {
            files << f.filePath();
        }
        for (const QString& sub : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir below(top.filePath(sub));
            for (const QFileInfo& f :
                 below.entryInfoList({QLatin1Char('*') + kVoiceSuffix}, QDir::Files)) {
                files << f.filePath();
            }
        }
        for (const QString& path : files) {
            // The file name without its last suffix is the id. A second file with the same id is
            // skipped, so a voice beside the program hides one in the system folders.
            const QString id = QFileInfo(path).completeBaseName();
            if (std::none_of(voices.begin(), voices.end(),
                             [&](const HtsVoice& v) { return v.id == id; })) {
                voices.push_back({id, voiceName(id), path});
            }
        }
    }
    // Puts the default voice first and the others in id order: mei_angry, mei_normal, mei_sad
    // becomes mei_normal, mei_angry, mei_sad.
    std::sort(voices.begin(), voices.end(), [](const HtsVoice& a, const HtsVoice& b) {
        const bool aFirst = a.id == kDefaultVoiceId;
        const bool bFirst = b.id == kDefaultVoiceId;
        return aFirst != bFirst ? aFirst : a.id < b.id;
    });
    return voices;
}

// The voices are looked up once, here; one installed later shows up only in a new synthesizer.
OpenJTalkSynthesizer::OpenJTalkSynthesizer(QString program, QString dictionary,
                                           QString defaultVoice)
    : m_program(std::move(program)), m_dictionary(std::move(dictionary)),
      m_defaultVoice(std::move(defaultVoice)), m_voices(installedVoices()) {}

int OpenJTalkSynthesizer::parallelism() const {
    // One program per text, each on a core of its own, leaving one to the
    // user interface and the audio.
    return std::max(1, QThread::idealThreadCount() - 1);
}

std::vector<VoiceChoice> OpenJTalkSynthesizer::voices() const {
    std::vector<VoiceChoice> choices;
    for (const HtsVoice& v : m_voices) {
        choices.push_back({v.id, v.name});
    }
    return choices;
}

// An id that is not installed, such as one from settings saved elsewhere, falls back to the
// default voice instead of failing.
QString OpenJTalkSynthesizer::voicePath(const QString& id) const {
    auto it = std::find_if(m_voices.begin(), m_voices.end(),
                           [&](const HtsVoice& v) { return v.id == id; });
    return it != m_voices.end() ? it->path : m_defaultVoice;
}

// Returns false on any failure or cancel, and leaves out untouched then. The private folder keeps
// simultaneous runs apart and is deleted on every return; process is declared after it, so the
// program is gone before its files are.
bool OpenJTalkSynthesizer::synthesize(const QString& text, const VoiceSettings& s,
                                      const std::atomic<bool>& cancelled, Utterance& out) {
    QTemporaryDir work;
    QFile input(work.filePath(kTextFile));
    if (!work.isValid() || !input.open(QIODevice::WriteOnly) ||
        input.write(text.toUtf8() + '\n') < 0) {
        return false;
    }
    // Closing flushes the text to disk before the program reads it.
    input.close();
    // Speed is a percentage while the program takes a factor: 125 becomes "1.25". The pitch is
    // passed on unchanged.
    const QStringList arguments = {
        QStringLiteral("-x"),  m_dictionary,
        QStringLiteral("-m"),  voicePath(s.voice),
        QStringLiteral("-ow"), work.filePath(kWaveFile),
        QStringLiteral("-r"),  QString::number(s.speed / kPercent, 'f', 2),
        QStringLiteral("-fm"), QString::number(s.pitch),
        input.fileName(),
    };
    QProcess process;
    // Both output streams go to the null device, so nothing the program prints piles up unread.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(m_program, arguments);
    if (!process.waitForStarted(kStartWaitMs)) {
        return false;
    }
    // Waits in slices of kPollMs to look at the cancel flag in between. Only slices that timed out
    // are counted, so the limit of 60000 ms is passed after about 6000 of them.
    int waited = 0;
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kPollMs)) {
        waited += kPollMs;
        if (cancelled.load() || waited > kMaxRunMs) {
            process.kill();
            // Waits for the killed program to go before the folder is deleted.
            process.waitForFinished(kKillWaitMs);
            return false;
        }
    }
    // A cancel that came just as the program ended still counts, so a finished WAV is then
    // dropped.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        cancelled.load()) {
        return false;
    }
    return readWave(work.filePath(kWaveFile), out);
}

std::unique_ptr<OpenJTalkEngine> OpenJTalkEngine::create() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("open_jtalk"));
    const QString dictionary = QString::fromLatin1(kDictionaryDir);
    const QString voice = findMeiVoice();
    // The file sys.dic stands for the whole dictionary: a folder without it counts as not
    // installed.
    if (program.isEmpty() || voice.isEmpty() ||
        !QFileInfo(QDir(dictionary).filePath(QStringLiteral("sys.dic"))).isFile()) {
        return nullptr;
    }
    return std::make_unique<OpenJTalkEngine>(program, dictionary, voice);
}

OpenJTalkEngine::OpenJTalkEngine(QString program, QString dictionary, QString voice)
    : BackgroundEngine(std::make_shared<OpenJTalkSynthesizer>(
          std::move(program), std::move(dictionary), std::move(voice))) {}

} // namespace speech
