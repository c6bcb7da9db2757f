// The program's MediaWriter: each call goes to the writer of the video
// module (VideoModule.h), opened with the first recording that opens a file,
// not with the first writer made: every start makes one.

#include "audio/record/MediaWriter.h"
#include "audio/record/VideoModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <mutex>

namespace record {
namespace {

struct Loaded {
    const VideoModuleTable* table = nullptr;
    QString why; ///< when table is null: what was tried and what failed
};

/// Where the module is: beside the program (the build tree), in the
/// library folder of the prefix the program is installed in, and in the
/// build tree the program was built in (for tests run from elsewhere in it).
QStringList moduleCandidates() {
    const QString dir = QCoreApplication::instance() != nullptr
                            ? QCoreApplication::applicationDirPath()
                            : QString();
    QStringList paths;
    if (!dir.isEmpty()) {
        paths << QDir(dir).filePath(QLatin1String(kVideoModuleFile))
              << QDir::cleanPath(QDir(dir).filePath(QStringLiteral(FARE417_VIDEO_MODULE_FROM_BIN)) +
                                 QLatin1Char('/') + QLatin1String(kVideoModuleFile));
    }
    paths << QStringLiteral(FARE417_VIDEO_MODULE_BUILD_DIR "/") + QLatin1String(kVideoModuleFile);
    paths.removeDuplicates();
    return paths;
}

Loaded loadModule() {
    QStringList tried;
    for (const QString& path : moduleCandidates()) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            tried << QString::fromLocal8Bit(::dlerror());
            continue;
        }
        const auto entry = reinterpret_cast<VideoModuleEntry>(::dlsym(handle, kVideoModuleEntry));
        const VideoModuleTable* table = entry != nullptr ? entry() : nullptr;
        if (table == nullptr || table->version != kVideoModuleVersion) {
            tried << path + QStringLiteral("：版が合いません");
            ::dlclose(handle);
            continue;
        }
        // Kept open for the rest of the run: writers may come and go.
        return {table, QString()};
    }
    if (tried.isEmpty()) {
        tried << QStringLiteral("%1 が見つかりません（%2）")
                     .arg(QLatin1String(kVideoModuleFile),
                          moduleCandidates().join(QStringLiteral("、")));
    }
    return {nullptr, tried.join(QStringLiteral("；"))};
}

const Loaded& module() {
    static const Loaded loaded = loadModule();
    return loaded;
}

} // namespace

struct MediaWriter::State {
    void* writer = nullptr;
    bool opened = false; ///< open was called: the module was looked for
};

Container containerFor(const QString& path) {
    const VideoModuleTable* t = module().table;
    return t != nullptr
               ? t->containerFor(path)
               : (path.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive) ? Container::WebM
                                                                             : Container::Mp4);
}

const char* MediaWriter::videoEncoderName(Container container) {
    const VideoModuleTable* t = module().table;
    return t != nullptr ? t->videoEncoderName(container) : "";
}

const char* MediaWriter::audioEncoderName(Container container) {
    const VideoModuleTable* t = module().table;
    return t != nullptr ? t->audioEncoderName(container) : "";
}

MediaWriter::MediaWriter() : m(std::make_unique<State>()) {}

MediaWriter::~MediaWriter() {
    if (m->writer != nullptr) {
        module().table->destroy(m->writer);
    }
}

bool MediaWriter::open(const QString& path, const MediaFormat& format) {
    m->opened = true;
    if (m->writer == nullptr) {
        if (const VideoModuleTable* t = module().table) {
            m->writer = t->create();
        }
    }
    return m->writer != nullptr && module().table->open(m->writer, path, format);
}

bool MediaWriter::writeVideo(const QImage& picture, const QRegion* changed) {
    return m->writer != nullptr && module().table->writeVideo(m->writer, picture, changed);
}

bool MediaWriter::writeAudio(const float* interleaved, int frames) {
    return m->writer != nullptr && module().table->writeAudio(m->writer, interleaved, frames);
}

bool MediaWriter::finish() {
    return m->writer != nullptr && module().table->finish(m->writer);
}

bool MediaWriter::isOpen() const {
    return m->writer != nullptr && module().table->isOpen(m->writer);
}

int64_t MediaWriter::videoFrames() const {
    return m->writer != nullptr ? module().table->videoFrames(m->writer) : 0;
}

int64_t MediaWriter::wholeFrames() const {
    return m->writer != nullptr ? module().table->wholeFrames(m->writer) : 0;
}

bool MediaWriter::diskFull() const {
    return m->writer != nullptr && module().table->diskFull(m->writer);
}

QString MediaWriter::error() const {
    if (m->writer == nullptr) {
        if (!m->opened) {
            return QString();
        }
        return QStringLiteral("録画に使う FFmpeg のモジュールを読み込めません：") + module().why;
    }
    return module().table->error(m->writer);
}

} // namespace record
