#include "audio/speech/SpeechOpenJTalk.h"

#include "audio/output/Decoders.h"
#include "core/platform/InstalledData.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace speech {

namespace {

const QString kMeiFolder = QStringLiteral("mei");
const QString kDefaultVoiceId = QStringLiteral("mei_normal");
const QString kVoiceSuffix = QStringLiteral(".htsvoice");
constexpr int kProjectLevels = 3; // build/417, build-asan/tests417, ...
constexpr int kPollMs = 5;        // how soon a cancel reaches a running program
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

/// The larger a synthesised wave may grow: minutes of speech, far beyond
/// any announcement; a program writing more is stopped.
constexpr qsizetype kMaxWaveBytes = qsizetype{64} << 20;

/// A channel whose ends close with it: a pipe, or a pair of sockets for what
/// is written to a program, which may stop reading without the write
/// raising SIGPIPE.
struct Channel {
    int ends[2] = {-1, -1};
    explicit Channel(bool socket) {
        const int made = socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                                : ::pipe2(ends, O_CLOEXEC);
        if (made != 0) {
            ends[0] = ends[1] = -1;
        }
    }
    ~Channel() {
        closeEnd(0);
        closeEnd(1);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    bool ok() const { return ends[0] >= 0; }
    void closeEnd(int which) {
        if (ends[which] >= 0) {
            ::close(ends[which]);
            ends[which] = -1;
        }
    }
};

/// Runs program with arguments (no shell), input on its standard input and
/// its standard output into output, and waits for it; kills it when
/// cancelled turns true, when it runs past kMaxRunMs or writes more than
/// kMaxWaveBytes. True when it ended with status 0. Through pipes rather
/// than files, so that nothing is left in the temporary folder when the run
/// is killed, and a full disk costs no speech. Spawned rather than forked
/// through Qt: it runs on a worker thread, and nothing of Qt's event
/// machinery is needed to wait for it.
bool runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                QByteArray& output, const std::atomic<bool>& cancelled) {
    output.clear();
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments) {
        words.push_back(QFile::encodeName(a));
    }
    std::vector<char*> argv;
    for (QByteArray& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    Channel toChild(true);
    Channel fromChild(false);
    if (!toChild.ok() || !fromChild.ok()) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    toChild.closeEnd(0);
    fromChild.closeEnd(1);
    if (spawned != 0) {
        return false;
    }
    // The parent's ends never block: the text goes in and the wave comes
    // out as the program takes and gives them.
    fcntl(toChild.ends[1], F_SETFL, O_NONBLOCK);
    fcntl(fromChild.ends[0], F_SETFL, O_NONBLOCK);
    const auto start = std::chrono::steady_clock::now();
    const auto overdue = [&start] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kMaxRunMs);
    };
    qsizetype written = 0;
    bool stopped = false;
    int status = 0;
    bool ended = false;
    while (!ended) {
        if (written == input.size()) {
            toChild.closeEnd(1); // the end of the text
        }
        pollfd fds[2] = {{fromChild.ends[0], POLLIN, 0}, {toChild.ends[1], POLLOUT, 0}};
        // Once the wave is in, only the program's end is waited for.
        const int ready = ::poll(fds, toChild.ends[1] >= 0 ? 2 : 1, kPollMs);
        if (ready < 0 && errno != EINTR) {
            stopped = true;
        }
        if (ready > 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = ::send(toChild.ends[1], input.constData() + written,
                                     static_cast<size_t>(input.size() - written), MSG_NOSIGNAL);
            if (n > 0) {
                written += n;
            } else if (errno != EAGAIN && errno != EINTR) {
                written = input.size(); // the program stopped reading: its status tells
            }
        }
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            char chunk[1 << 16];
            const ssize_t n = ::read(fromChild.ends[0], chunk, sizeof chunk);
            if (n > 0) {
                output.append(chunk, n);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                fromChild.closeEnd(0); // the whole wave is in
            }
        }
        if (fromChild.ends[0] < 0) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done < 0 && errno != EINTR) {
                return false; // no status to tell how it ended
            }
            ended = done == pid;
        }
        if (!ended && (stopped || cancelled.load() || overdue() || output.size() > kMaxWaveBytes)) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
    }
    return !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

QStringList voiceFolders() {
    return voiceFolders(QCoreApplication::applicationDirPath());
}

QStringList voiceFolders(const QString& programFolder) {
    QStringList folders;
    QDir dir(programFolder);
    for (int level = 0; level <= kProjectLevels; ++level) {
        folders << dir.filePath(QStringLiteral(".deps/voice"));
        if (!dir.cdUp()) {
            break;
        }
    }
    folders << platform::installedVoiceFolder(programFolder);
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(QStringLiteral("hts-voice"));
    }
    folders << QStringLiteral("/usr/share/hts-voice");
    folders.removeDuplicates();
    return folders;
}

namespace {

QStringList meiVoiceCandidatesIn(const QStringList& folders) {
    QStringList candidates;
    for (const QString& folder : folders) {
        candidates << QDir(folder).filePath(kMeiFolder + QLatin1Char('/') + kDefaultVoiceId +
                                            kVoiceSuffix);
    }
    return candidates;
}

QString firstFile(const QStringList& paths) {
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

} // namespace

QStringList meiVoiceCandidates() {
    return meiVoiceCandidatesIn(voiceFolders());
}

QString findMeiVoice() {
    return firstFile(meiVoiceCandidates());
}

QString findMeiVoice(const QString& programFolder) {
    return firstFile(meiVoiceCandidatesIn(voiceFolders(programFolder)));
}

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
            const QString id = QFileInfo(path).completeBaseName();
            if (std::none_of(voices.begin(), voices.end(),
                             [&](const HtsVoice& v) { return v.id == id; })) {
                voices.push_back({id, voiceName(id), path});
            }
        }
    }
    std::sort(voices.begin(), voices.end(), [](const HtsVoice& a, const HtsVoice& b) {
        const bool aFirst = a.id == kDefaultVoiceId;
        const bool bFirst = b.id == kDefaultVoiceId;
        return aFirst != bFirst ? aFirst : a.id < b.id;
    });
    return voices;
}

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

QString OpenJTalkSynthesizer::voicePath(const QString& id) const {
    auto it = std::find_if(m_voices.begin(), m_voices.end(),
                           [&](const HtsVoice& v) { return v.id == id; });
    // A copy of its own for the worker thread that asks.
    const QString& path = it != m_voices.end() ? it->path : m_defaultVoice;
    return QString(path.constData(), path.size());
}

QStringList sentencesOf(const QString& text) {
    static const QString kEnds = QStringLiteral("。！？!?");
    static const QString kClosers = QStringLiteral("」』）)\"'");
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!kEnds.contains(text[i])) {
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && (kEnds.contains(text[end]) || kClosers.contains(text[end]))) {
            ++end;
        }
        if (!text.mid(end).trimmed().isEmpty()) {
            pieces << text.mid(from, end - from);
            from = end;
        }
        i = end - 1;
    }
    pieces << text.mid(from);
    return pieces;
}

std::vector<SpeechPiece> speechPieces(const QString& text) {
    // The pauses Open JTalk makes within one text after 、 and after 。.
    constexpr int kClausePauseMs = 440;
    constexpr int kSentencePauseMs = 500;
    std::vector<SpeechPiece> pieces;
    const QStringList sentences = sentencesOf(text);
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const QString& sentence = sentences[i];
        const qsizetype comma = i == 0 ? sentence.indexOf(QChar(u'、')) : -1;
        if (comma >= 0 && !sentence.mid(comma + 1).trimmed().isEmpty() &&
            !sentence.left(comma).trimmed().isEmpty()) {
            pieces.push_back({sentence.left(comma + 1), kClausePauseMs});
            pieces.push_back({sentence.mid(comma + 1), kSentencePauseMs});
        } else {
            pieces.push_back({sentence, kSentencePauseMs});
        }
    }
    pieces.back().pauseAfterMs = 0;
    return pieces;
}

void trimForJoin(Utterance& piece, int keepLeadMs, int keepTailMs) {
    // Below this level the program's output is only its noise floor.
    constexpr int kQuietLevel = 64;
    constexpr int kMsPerSecond = 1000;
    const auto frames = [&](int ms) { return static_cast<size_t>(piece.rate) * ms / kMsPerSecond; };
    std::vector<int16_t>& x = piece.samples;
    const auto loud = [](int16_t v) { return std::abs(int{v}) >= kQuietLevel; };
    const auto firstLoud = std::find_if(x.begin(), x.end(), loud);
    if (firstLoud == x.end()) {
        return; // all quiet: nothing to line up
    }
    if (keepTailMs >= 0) {
        const size_t tail =
            static_cast<size_t>(std::find_if(x.rbegin(), x.rend(), loud) - x.rbegin());
        if (tail > frames(keepTailMs)) {
            x.resize(x.size() - (tail - frames(keepTailMs)));
        }
    }
    if (keepLeadMs >= 0) {
        const size_t lead = static_cast<size_t>(firstLoud - x.begin());
        if (lead > frames(keepLeadMs)) {
            x.erase(x.begin(), x.begin() + static_cast<ptrdiff_t>(lead - frames(keepLeadMs)));
        }
    }
}

bool OpenJTalkSynthesizer::synthesize(const QString& text, const VoiceSettings& s,
                                      const std::atomic<bool>& cancelled, Utterance& out) {
    return run(text, s, cancelled, out);
}

bool OpenJTalkSynthesizer::synthesizeInPieces(const QString& text, const VoiceSettings& s,
                                              const std::atomic<bool>& cancelled, Utterance& out,
                                              const PieceSink& sink) {
    const std::vector<SpeechPiece> pieces = speechPieces(text);
    if (pieces.size() < 2) {
        if (!run(text, s, cancelled, out)) {
            return false;
        }
        sink(out);
        return true;
    }
    out.samples.clear();
    out.rate = 0;
    int pauseBefore = -1; // the start of the text keeps its quiet
    for (const SpeechPiece& p : pieces) {
        Utterance piece;
        if (!run(p.text, s, cancelled, piece) || (out.rate != 0 && piece.rate != out.rate)) {
            return false;
        }
        trimForJoin(piece, pauseBefore < 0 ? -1 : pauseBefore / 2,
                    p.pauseAfterMs == 0 ? -1 : p.pauseAfterMs / 2);
        pauseBefore = p.pauseAfterMs;
        out.rate = piece.rate;
        out.samples.insert(out.samples.end(), piece.samples.begin(), piece.samples.end());
        sink(piece);
    }
    return true;
}

bool OpenJTalkSynthesizer::run(const QString& text, const VoiceSettings& s,
                               const std::atomic<bool>& cancelled, Utterance& out) const {
    // The text on standard input and the wave on standard output: Open
    // JTalk reads the one and writes the other whole, byte for byte as it
    // would its files.
    const QStringList arguments = {
        QStringLiteral("-x"),  m_dictionary,
        QStringLiteral("-m"),  voicePath(s.voice),
        QStringLiteral("-ow"), QStringLiteral("/dev/stdout"),
        QStringLiteral("-r"),  QString::number(s.speed / kPercent, 'f', 2),
        QStringLiteral("-fm"), QString::number(s.pitch),
    };
    QByteArray wave;
    if (!runProgram(m_program, arguments, text.toUtf8() + '\n', wave, cancelled) ||
        cancelled.load()) {
        return false;
    }
    return sound::decodeMono16(wave, out.samples, out.rate);
}

OpenJTalkParts findOpenJTalkParts() {
    OpenJTalkParts parts;
    parts.program = QStandardPaths::findExecutable(QStringLiteral("open_jtalk"));
    parts.dictionary = QString::fromLatin1(OpenJTalkEngine::kDictionaryDir);
    parts.dictionaryFound =
        QFileInfo(QDir(parts.dictionary).filePath(QStringLiteral("sys.dic"))).isFile();
    parts.voice = findMeiVoice();
    parts.voiceFolders = voiceFolders();
    return parts;
}

QString missingSpeechText(const OpenJTalkParts& parts) {
    QStringList missing;
    if (parts.program.isEmpty()) {
        missing << QStringLiteral("Open JTalk（open_jtalk）がありません。"
                                  "Debian のパッケージ open-jtalk を入れてください。");
    }
    if (!parts.dictionaryFound) {
        missing << QStringLiteral("Open JTalk の辞書（%1）がありません。"
                                  "パッケージ open-jtalk-mecab-naist-jdic を入れてください。")
                       .arg(QDir::toNativeSeparators(parts.dictionary));
    }
    if (parts.voice.isEmpty()) {
        QStringList folders;
        for (const QString& folder : parts.voiceFolders) {
            folders << QStringLiteral("　") + QDir::toNativeSeparators(folder);
        }
        missing << QStringLiteral("声「mei」（%1/%2%3）が次のフォルダのどれにもありません。"
                                  "scripts/install-deps.sh で入れるか、"
                                  "インストールし直してください。\n%4")
                       .arg(kMeiFolder, kDefaultVoiceId, kVoiceSuffix, folders.join(u'\n'));
    }
    if (missing.isEmpty()) {
        return {};
    }
    return missing.join(u'\n') +
           QStringLiteral(
               "\nそのため放送は eSpeak NG の声で読み上げます（声の選択はできません）。");
}

std::unique_ptr<OpenJTalkEngine> OpenJTalkEngine::create() {
    const OpenJTalkParts parts = findOpenJTalkParts();
    if (parts.program.isEmpty() || !parts.dictionaryFound || parts.voice.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<OpenJTalkEngine>(parts.program, parts.dictionary, parts.voice);
}

OpenJTalkEngine::OpenJTalkEngine(QString program, QString dictionary, QString voice)
    : BackgroundEngine(std::make_shared<OpenJTalkSynthesizer>(
          std::move(program), std::move(dictionary), std::move(voice))) {}

} // namespace speech
