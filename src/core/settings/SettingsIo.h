#pragma once

#include "core/platform/FileSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

/// The settings file on the disk: reading it within a bound, replacing it in
/// one step, and what is left when either goes wrong. Failures are
/// platform::RunError with the number the error box shows.
namespace SettingsIo {

/// The content of the settings file, at most maxBytes of it. Throws 52 for an
/// empty name; 53 when there is no file or an empty one (both are a start
/// without settings); 75 for anything but a regular file (a folder, a FIFO, a
/// device; links are followed) and for one that cannot be opened; 57 when
/// reading fails part way; 321 when the file is longer than maxBytes, which
/// no settings file can be.
QByteArray readFile(const QString& path, qsizetype maxBytes);

/// What a settings file is, for telling one apart from other files.
struct Format {
    /// No settings file is longer.
    qsizetype maxBytes = 0;
    /// The bytes are a whole settings file.
    std::function<bool(const QByteArray& bytes)> reads;
};

/// Puts bytes in place of the settings file at path in one step, through
/// the project's writer (platform::FileSet): the new content is written and
/// flushed to the disk beside the old file first, so a save that fails part
/// way leaves the old file as it was and nothing else. A link to a regular
/// file is followed; any other file under the name is replaced. Before that,
/// the leftovers of older saves (see leftovers()) are removed. Throws 76
/// when the folder is missing, 70 when the file or the folder may not be
/// written, 75 when the name belongs to a folder, 61 when the disk or the
/// file-size limit takes no more, 57 for other write errors.
void writeFile(const QString& path, const QByteArray& bytes, const Format& format);

/// Files beside path named like the temporary files of its saves that are
/// regular files holding a whole settings file: the writer's
/// (".417.in4.417-AbC123.tmp") and those of older saves ("417.in4.AbC123").
/// A save names its file so only once all of it is written, just before
/// the name takes the old file's place, so such a file is what a save cut
/// off at that moment leaves behind. The next save removes both kinds.
QStringList leftovers(const QString& path, const Format& format);

/// Moves the file at path out of the way of the next save, to path + ".bad",
/// or path + ".bad2", ".bad3"... when that is taken, so that nothing is lost.
/// Returns where it went; empty when it could not be moved.
QString moveAside(const QString& path);

/// The error number of a failed write of the project's writer, as the error
/// box of the settings shows it (61 for a full disk, 70 for a folder that may
/// not be written, ...).
int failureNumber(const platform::WriteResult& result);

/// The error number of a failed create or open for the save, by errno.
int openFailure(int error);
/// The error number of a failed write, flush or close of the new content.
int writeFailure(int error);

} // namespace SettingsIo
