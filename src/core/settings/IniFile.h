#pragma once

#include "core/platform/FileSet.h"

#include <QByteArray>
#include <QString>
#include <map>

/// The extra settings file ("417.ini") in the INI form that QSettings reads
/// and writes: "[Group]" lines, each followed by its "Name=value" lines.
///
/// Written here rather than by QSettings, whose save (through QSaveFile)
/// puts a file cut short by a full disk in place of the old one and reports
/// success; here the file goes through the project's writer, whole or not at
/// all. Read here too: QSettings keeps the files it has read in a cache of
/// its own, which a write from elsewhere within the same millisecond leaves
/// stale.
namespace IniFile {

/// Values by key, "Group/Name"; a key of no group is its name alone. Group
/// and name are letters, digits and '_', as every key of the program is.
using Values = std::map<QString, QString>;

/// No extra settings file of the program comes near this; a longer file is
/// not read, and not written over.
inline constexpr qsizetype kMaxBytes = qsizetype{1} << 20;

/// The values text holds. A value QSettings reads as something other than a
/// text (a list, "@ByteArray(...)") is not among them.
Values parse(const QByteArray& text);

/// The values of the file at path; none when there is no file or it cannot
/// be read.
Values read(const QString& path);

/// text with each of values set: the line of a key the text has is
/// replaced (a second line of the same key goes), a new key follows the
/// last line of its group, and a new group goes at the end. Every other
/// line stays byte for byte.
QByteArray update(const QByteArray& text, const Values& values);

/// Sets values in the file at path, keeping what else it holds, through
/// platform::FileSet: on failure the old file stays as it was. The folder is
/// made when it is missing. A file that is there but cannot be read, or is
/// longer than kMaxBytes, is left alone and is a failure.
platform::WriteResult write(const QString& path, const Values& values);

/// value as QSettings reads a flag: false for "", "0" and "false" in any
/// case, true for anything else.
bool toBool(const QString& value);

} // namespace IniFile
