#pragma once

#include "settings/OptionRecords.h"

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

/// The CP932 bytes a text is stored with. A text longer than kMaxTextBytes is
/// cut after the last whole character that fits, so that the file stays
/// readable and no half of a double-byte character is left at its end.
QByteArray textBytes(const QString& text);

/// The file's bytes for the buffer; record 10 is always 30.
QByteArray encode(const mdlIniIoEx::SettingsBuffer& buffer);

/// The buffer the bytes hold. Nothing is checked: a field beyond the end
/// reads as zero, a text as empty (a text cut by the end keeps the bytes that
/// are there), and record 10 is skipped, thirty cell entries follow whatever
/// it says.
mdlIniIoEx::SettingsBuffer decode(const QByteArray& bytes);

} // namespace SettingsFile
