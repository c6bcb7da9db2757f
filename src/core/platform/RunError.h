#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

/// Run-time error numbers of the original platform that the system can meet;
/// the operator sees them in error boxes.
namespace err {
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscript = 9;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kOutOfStack = 28;
inline constexpr int kInternal = 51;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kObjectNotSet = 91;
inline constexpr int kBadFileFormat = 321;
inline constexpr int kNoSuchElement = 340;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kInvalidPicture = 481;
} // namespace err

/// The platform's Japanese description of an error number; a general text
/// for a number without one of its own.
QString errorDescription(int number);

/// The box of a run-time error that no routine handled: its number and
/// description, as the platform words it.
QString unhandledErrorText(int number, const QString& description);

/// A failure with the error number and the description an error box shows.
class RunError : public std::runtime_error {
public:
    /// An empty description takes the platform's text for the number.
    explicit RunError(int number, const QString& description = QString());
    int number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

} // namespace platform
