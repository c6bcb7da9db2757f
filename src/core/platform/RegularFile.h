#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

/// How reading a file went.
enum class FileRead {
    Ok,
    Missing,    ///< nothing of that name, or its folder is missing
    NotRegular, ///< a folder, a FIFO, a device, a socket (links are followed)
    Unreadable, ///< there, but it cannot be opened (see error)
    ReadFailed, ///< opened, but reading it failed part way
};

struct FileBytes {
    FileRead status = FileRead::Missing;
    QByteArray bytes;
    /// The file holds more than the bytes read.
    bool truncated = false;
    /// errno of the failure, 0 on success.
    int error = 0;
};

/// The first limit bytes of the regular file at path. Only a regular file is
/// read at all, so that a FIFO can never block the caller and a link to an
/// endless device never fills the memory; the open never waits either.
FileBytes readRegularFile(const QString& path, qsizetype limit);

/// -1 when path names an existing normal file (not a folder, not hidden),
/// else 0.
int16_t FileExists(const QString& path);

} // namespace platform
