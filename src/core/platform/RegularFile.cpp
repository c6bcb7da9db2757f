#include "core/platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

/// Bytes asked of the file in one read.
constexpr qsizetype kChunk = 64 * 1024;

FileBytes failed(FileRead status, int error) {
    FileBytes result;
    result.status = status;
    result.error = error;
    return result;
}

FileBytes classify(const struct stat& st) {
    return S_ISREG(st.st_mode) ? FileBytes{FileRead::Ok, {}, false, 0}
                               : failed(FileRead::NotRegular, 0);
}

} // namespace

FileBytes readRegularFile(const QString& path, qsizetype limit) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: opening a device can have effects of its
    // own.
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        const int error = name.isEmpty() ? ENOENT : errno;
        return failed(
            error == ENOENT || error == ENOTDIR ? FileRead::Missing : FileRead::Unreadable, error);
    }
    if (FileBytes kind = classify(st); kind.status != FileRead::Ok) {
        return kind;
    }
    // Not blocking, in case the name was given to a FIFO since.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return failed(error == ENOENT ? FileRead::Missing : FileRead::Unreadable, error);
    }
    FileBytes result;
    if (::fstat(fd, &st) != 0) {
        result = failed(FileRead::Unreadable, errno);
    } else {
        result = classify(st);
    }
    // One byte beyond the limit tells whether there is more.
    const qsizetype wanted = limit + 1;
    QByteArray bytes;
    while (result.status == FileRead::Ok && bytes.size() < wanted) {
        const qsizetype at = bytes.size();
        const qsizetype ask = std::min(kChunk, wanted - at);
        bytes.resize(at + ask);
        const ssize_t got = ::read(fd, bytes.data() + at, static_cast<size_t>(ask));
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            result = failed(FileRead::ReadFailed, errno);
            break;
        }
        bytes.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    ::close(fd);
    if (result.status != FileRead::Ok) {
        return result;
    }
    result.truncated = bytes.size() > limit;
    bytes.truncate(limit);
    result.bytes = bytes;
    return result;
}

int16_t FileExists(const QString& path) {
    // An empty path names no file (the lookup would otherwise match the
    // current folder).
    if (path.isEmpty()) {
        return 0;
    }
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden() ? -1 : 0;
}

} // namespace platform
