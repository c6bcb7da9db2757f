#pragma once

#include "core/platform/RunError.h"
#include "core/settings/OptionRecords.h"
#include "core/settings/SettingsIo.h"

#include <QByteArray>
#include <QString>

/// The byte layout of the settings file: eleven records back to back,
/// little-endian, no header and no padding. Plain code, apart from the file
/// itself, so that the bytes can be checked directly.
namespace SettingsFile {

/// Longest text a record holds, in CP932 bytes: the count is a signed 16-bit
/// number.
inline constexpr int kMaxTextBytes = 32767;
/// Size of a file whose seventeen texts are all empty.
inline constexpr qsizetype kEmptyTextsSize = 428;
/// Texts in a file.
inline constexpr int kTextCount = 17;
/// The largest file the records can make: every text as long as its count
/// can say, read as an unsigned number. Nothing beyond it can matter.
inline constexpr qsizetype kMaxFileSize = kEmptyTextsSize + kTextCount * qsizetype{0xFFFF};

/// Error numbers of a file that does not read as a whole.
inline constexpr int kErrCutShort = platform::err::kInputPastEnd;
inline constexpr int kErrBadFormat = platform::err::kBadFileFormat;

/// The CP932 bytes a text is stored with. A text longer than kMaxTextBytes is
/// cut after the last whole character that fits, so that the file stays
/// readable and no half of a double-byte character is left at its end.
QByteArray textBytes(const QString& text);

/// The file's bytes for the buffer; record 10 is always 30.
QByteArray encode(const Settings::SettingsBuffer& buffer);

/// The buffer the bytes hold, read and checked as a whole before anyone uses
/// it. Throws platform::RunError kErrCutShort when the bytes end before the
/// last field, kErrBadFormat when bytes follow it or a field holds what its
/// encoding never does (a check other than 0, 1 or 2, an option value other
/// than 0 or -1, a list index below -1). Whether a list or a scroll bar can
/// take a value is for its control to say. Record 10 is skipped: thirty cell
/// entries follow whatever it says.
Settings::SettingsBuffer decode(const QByteArray& bytes);

/// What a settings file is, for the save: its largest size and whether bytes
/// read as one (the save tells its own leftovers by it).
SettingsIo::Format fileFormat();

} // namespace SettingsFile
