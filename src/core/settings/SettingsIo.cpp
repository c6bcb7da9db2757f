/*
 * Reads the settings file within a size bound and replaces it through platform::FileSet. Reading
 * and saving report failure by throwing platform::RunError, while moveAside returns an empty
 * string. A save first deletes what older saves left beside the file, then commits the new bytes.
 * leftovers tests name, file type and content in that order, so only regular files with a fitting
 * name are opened. failureNumber chooses between the two errno tables by the step that failed.
 */
#include "core/settings/SettingsIo.h"

#include "core/platform/FileSet.h"
#include "core/platform/RegularFile.h"
#include "core/platform/RunError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace SettingsIo {

namespace {

namespace err = platform::err;

/// The random part of the temporary names of older saves.
constexpr int kTempSuffixLength = 6;

const QString kAsideSuffix = QStringLiteral(".bad");
// Two digits at most keep the part after the last dot to five characters ("bad99"), so
// isOlderTemporaryName, which wants six, cannot take a file set aside for a temporary one.
constexpr int kAsideTries = 99;

[[noreturn]] void fail(int number) {
    throw platform::RunError(number);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Returns false on any stat error, not just for a missing file. With followLinks false a link is
// described itself, so a dangling one still counts as present.
bool statOf(const QString& path, struct stat& st, bool followLinks) {
    const QByteArray name = native(path);
    return (followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0;
}

bool isTempSuffix(QStringView suffix) {
    if (suffix.size() != kTempSuffixLength) {
        return false;
    }
    for (const QChar c : suffix) {
        // The range test must come before the cast, which keeps only the low byte: U+0141 would
        // otherwise pass as 0x41, the letter A.
        if (c.unicode() > 0x7F || !std::isalnum(static_cast<unsigned char>(c.unicode()))) {
            return false;
        }
    }
    return true;
}

/// The temporary files of saves made before the project's writer: the
/// file's name, a dot and the random part ("417.in4.AbC123").
bool isOlderTemporaryName(const QString& name, const QString& prefix) {
    return name.startsWith(prefix) && isTempSuffix(QStringView(name).mid(prefix.size()));
}

} // namespace

QByteArray readFile(const QString& path, qsizetype maxBytes) {
    if (path.isEmpty()) {
        fail(err::kBadFileName);
    }
    const platform::FileBytes file = platform::readRegularFile(path, maxBytes);
    // fail() is [[noreturn]], so a case ending in it cannot run on into the next.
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
    // The writer tidies its own temporary files; those of older saves are
    // told by their content.
    const QString prefix = QFileInfo(path).fileName() + QLatin1Char('.');
    for (const QString& leftover : leftovers(platform::writeTarget(path), format)) {
        if (isOlderTemporaryName(QFileInfo(leftover).fileName(), prefix)) {
            // The result is not checked: a leftover that cannot be deleted does not stop the save.
            QFile::remove(leftover);
        }
    }
    platform::FileSet save;
    save.add(path, bytes);
    if (const platform::WriteResult result = save.commit(); !result.ok()) {
        fail(failureNumber(result));
    }
}

QStringList leftovers(const QString& path, const Format& format) {
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QString hiddenPrefix = QLatin1Char('.') + prefix;
    const QDir folder = info.absoluteDir();
    QStringList found;
    // The writer's temporary names start with a dot, and entryList leaves such names out unless
    // QDir::Hidden is given.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const bool writers = platform::isTemporaryName(name) && name.startsWith(hiddenPrefix);
        if (!writers && !isOlderTemporaryName(name, prefix)) {
            continue;
        }
        const QString file = folder.filePath(name);
        struct stat st {};
        // The type is checked before anything is opened. As links are not followed here, a link to
        // a settings file is skipped and never listed as a leftover.
        if (!statOf(file, st, false) || !S_ISREG(st.st_mode)) {
            continue;
        }
        const platform::FileBytes content = platform::readRegularFile(file, format.maxBytes);
        // The order matters: format.reads sees only bytes that were read in full and within
        // maxBytes. It must hold a function, since calling an empty std::function throws.
        if (content.status == platform::FileRead::Ok && !content.truncated &&
            format.reads(content.bytes)) {
            found << file;
        }
    }
    return found;
}

// Takes the first free name (n = 1 gives ".bad", n = 2 gives ".bad2") and tries the rename just
// once; a failure there does not go on to the next number. The result is also empty when all the
// names are taken.
QString moveAside(const QString& path) {
    for (int n = 1; n <= kAsideTries; ++n) {
        const QString aside = path + kAsideSuffix + (n == 1 ? QString() : QString::number(n));
        struct stat st {};
        // rename() replaces an existing file without asking, so a name in use, even by a dangling
        // link, has to be passed over first.
        if (statOf(aside, st, false)) {
            continue;
        }
        return ::rename(native(path).constData(), native(aside).constData()) == 0 ? aside
                                                                                  : QString();
    }
    return QString();
}

int failureNumber(const platform::WriteResult& result) {
    const int error = result.error;
    switch (result.step) {
    case platform::WriteStep::Prepare:
        if (error == EISDIR) {
            return err::kPathFileAccess;
        }
        return openFailure(error);
    // From here on the file is already open, so an error concerns the device or its space rather
    // than the path.
    case platform::WriteStep::Write:
    case platform::WriteStep::Sync:
    case platform::WriteStep::Close:
        return writeFailure(error);
    case platform::WriteStep::Rename:
        return error == EISDIR || error == ENOTEMPTY || error == EEXIST ? err::kPathFileAccess
                                                                        : openFailure(error);
    // These steps are listed instead of using a default label, so that a compiler checking enum
    // switches can point out a step added later.
    case platform::WriteStep::Create:
    case platform::WriteStep::Keep:
    case platform::WriteStep::Record:
    case platform::WriteStep::Recover:
        break;
    }
    return openFailure(error);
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

// Differs from openFailure in its fallback: EIO gives kDeviceIo here but kPathFileAccess there.
// The three errors for lack of space give kDiskFull in both.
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
