#include "core/settings/SettingsIo.h"

#include "core/platform/RegularFile.h"
#include "core/platform/RunError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsIo {

namespace {

namespace err = platform::err;

/// The random part of a temporary name: as many letters and digits as the
/// temporary files of Qt's own saves carry.
constexpr int kTempSuffixLength = 6;
constexpr int kTempNameTries = 100;
const char kTempChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

const QString kAsideSuffix = QStringLiteral(".bad");
constexpr int kAsideTries = 99;

[[noreturn]] void fail(int number) {
    throw platform::RunError(number);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool statOf(const QString& path, struct stat& st, bool followLinks) {
    const QByteArray name = native(path);
    return (followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0;
}

bool isTempSuffix(QStringView suffix) {
    if (suffix.size() != kTempSuffixLength) {
        return false;
    }
    for (const QChar c : suffix) {
        if (c.unicode() > 0x7F || !std::isalnum(static_cast<unsigned char>(c.unicode()))) {
            return false;
        }
    }
    return true;
}

QString tempName(const QString& target) {
    QString name = target + QLatin1Char('.');
    for (int i = 0; i < kTempSuffixLength; ++i) {
        name += QLatin1Char(kTempChars[QRandomGenerator::global()->bounded(
            static_cast<int>(sizeof(kTempChars) - 1))]);
    }
    return name;
}

/// The file the save replaces: the regular file a link leads to, otherwise
/// whatever has the name (a link to a device is replaced, not the device).
QString targetOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) {
        return path;
    }
    const QString resolved = info.canonicalFilePath();
    struct stat st {};
    if (!resolved.isEmpty() && statOf(resolved, st, true) && S_ISREG(st.st_mode)) {
        return resolved;
    }
    return path;
}

/// A file-size limit is a full disk for the save: without this its signal
/// would end the program before the error box could say so.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &m_previous);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &m_previous, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction m_previous {};
};

/// The new content while it is written: a file without a name where the
/// file system has them, so that nothing is left if the program is killed;
/// else a file under a temporary name that a failure removes.
class NewContent {
public:
    NewContent(const QString& target, const QString& folder) : m_target(target) {
        m_fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            return;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            fail(openFailure(errno));
        }
        for (int i = 0; i < kTempNameTries && m_fd < 0; ++i) {
            m_name = tempName(target);
            m_fd =
                ::open(native(m_name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST) {
                const int error = errno;
                m_name.clear();
                fail(openFailure(error));
            }
        }
        if (m_fd < 0) {
            m_name.clear();
            fail(err::kPathFileAccess);
        }
    }
    ~NewContent() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_name.isEmpty()) {
            ::unlink(native(m_name).constData());
        }
    }
    NewContent(const NewContent&) = delete;
    NewContent& operator=(const NewContent&) = delete;

    void write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // A write that takes nothing without an error is a full disk.
                fail(writeFailure(n < 0 ? errno : ENOSPC));
            }
            done += n;
        }
    }

    void keepMode(mode_t mode) {
        // The new file may carry the old one's permissions; a failure here
        // leaves the usual ones and is no reason to lose the save.
        (void)::fchmod(m_fd, mode);
    }

    /// Flushed to the disk, named, closed, then put in the target's place.
    void commit() {
        if (::fsync(m_fd) != 0) {
            fail(writeFailure(errno));
        }
        if (m_name.isEmpty()) {
            link();
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            fail(writeFailure(errno));
        }
        if (::rename(native(m_name).constData(), native(m_target).constData()) != 0) {
            const int error = errno;
            fail(error == EISDIR || error == ENOTEMPTY || error == EEXIST ? err::kPathFileAccess
                                                                          : openFailure(error));
        }
        m_name.clear();
    }

private:
    void link() {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int i = 0; i < kTempNameTries; ++i) {
            const QString name = tempName(m_target);
            const QByteArray to = native(name);
            if (::linkat(m_fd, "", AT_FDCWD, to.constData(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) ==
                    0) {
                m_name = name;
                return;
            }
            if (errno != EEXIST) {
                fail(openFailure(errno));
            }
        }
        fail(err::kPathFileAccess);
    }

    QString m_target;
    QString m_name;
    int m_fd = -1;
};

void syncFolder(const QString& folder) {
    // The new name is on the disk too; a folder that cannot be synced still
    // holds the new file.
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QByteArray readFile(const QString& path, qsizetype maxBytes) {
    if (path.isEmpty()) {
        fail(err::kBadFileName);
    }
    const platform::FileBytes file = platform::readRegularFile(path, maxBytes);
    switch (file.status) {
    case platform::FileRead::Ok:
        break;
    case platform::FileRead::Missing:
        fail(err::kFileNotFound);
    case platform::FileRead::NotRegular:
    case platform::FileRead::Unreadable:
        fail(err::kPathFileAccess);
    case platform::FileRead::ReadFailed:
        fail(err::kDeviceIo);
    }
    if (file.truncated) {
        fail(err::kBadFileFormat);
    }
    if (file.bytes.isEmpty()) {
        fail(err::kFileNotFound);
    }
    return file.bytes;
}

void writeFile(const QString& path, const QByteArray& bytes, const Format& format) {
    if (path.isEmpty()) {
        fail(err::kBadFileName);
    }
    const QString target = targetOf(path);
    const QString folder = QFileInfo(target).absolutePath();
    struct stat st {};
    if (!statOf(folder, st, true) || !S_ISDIR(st.st_mode)) {
        fail(err::kPathNotFound);
    }
    const bool exists = statOf(target, st, false);
    if (exists && S_ISDIR(st.st_mode)) {
        fail(err::kPathFileAccess);
    }
    // A settings file the operator made read-only stays as it is.
    if (exists && S_ISREG(st.st_mode) && ::access(native(target).constData(), W_OK) != 0) {
        fail(err::kPermissionDenied);
    }
    for (const QString& leftover : leftovers(target, format)) {
        QFile::remove(leftover);
    }

    const FileSizeSignalIgnored quiet;
    NewContent content(target, folder);
    content.write(bytes);
    if (exists && S_ISREG(st.st_mode)) {
        content.keepMode(st.st_mode & 07777);
    }
    content.commit();
    syncFolder(folder);
}

QStringList leftovers(const QString& path, const Format& format) {
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QDir folder = info.absoluteDir();
    QStringList found;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !isTempSuffix(QStringView(name).mid(prefix.size()))) {
            continue;
        }
        const QString file = folder.filePath(name);
        struct stat st {};
        if (!statOf(file, st, false) || !S_ISREG(st.st_mode)) {
            continue;
        }
        const platform::FileBytes content = platform::readRegularFile(file, format.maxBytes);
        if (content.status == platform::FileRead::Ok && !content.truncated &&
            format.reads(content.bytes)) {
            found << file;
        }
    }
    return found;
}

QString moveAside(const QString& path) {
    for (int n = 1; n <= kAsideTries; ++n) {
        const QString aside = path + kAsideSuffix + (n == 1 ? QString() : QString::number(n));
        struct stat st {};
        if (statOf(aside, st, false)) {
            continue;
        }
        return ::rename(native(path).constData(), native(aside).constData()) == 0 ? aside
                                                                                  : QString();
    }
    return QString();
}

int openFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return err::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::kDiskFull;
    default:
        return err::kPathFileAccess;
    }
}

int writeFailure(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::kDiskFull;
    default:
        return err::kDeviceIo;
    }
}

} // namespace SettingsIo
