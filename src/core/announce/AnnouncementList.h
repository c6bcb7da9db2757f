#pragma once

#include "core/announce/Readings.h"
#include "core/platform/Findings.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

/// The announcement list of a route (<route>tp.csv): one announcement a
/// record, three fields: text, step flag, sound flag.
namespace Announcements {

/// One line of an announcement file.
struct TapeEntry {
    QString SpeakText;
    int16_t StepFlag = 0;  ///< 1: reaching this entry also steps the fare display
    int16_t SoundFlag = 0; ///< 1 to 3: the sound before it in the flag mode
    bool operator==(const TapeEntry&) const = default;
};

/// What the reading of an announcement file gave.
struct TapeRead {
    std::vector<TapeEntry> entries; ///< the records that could be read
    /// Every line left out, in order, as an error with its line and why; line
    /// 0 when the file itself could not be read. Empty when nothing was.
    platform::Findings findings;
};

/// No real list comes near these; a longer one is read up to them.
inline constexpr qsizetype kMaxTapeBytes = 64 * 1024;
inline constexpr int kMaxTapeLines = 10000;

/// Reads the text of an announcement file (CP932, or UTF-8 when it starts
/// with a byte order mark), at most kMaxTapeBytes and kMaxTapeLines.
///
/// How the loose forms that hand-written files and spreadsheet exports have
/// are read:
/// - blank lines (nothing but spaces, tabs and commas) are skipped and make no
///   entry; empty fields at the end of a line are ignored;
/// - spaces and tabs around a field are dropped; inside quotes they stay;
/// - the text may be quoted, so that it holds commas and line breaks; a
///   doubled quote inside it is one quote, as spreadsheets write it;
/// - a line with fewer than three fields reads the missing flags as 0 (an
///   announcement without step and sound), as does an empty flag field;
/// - a line with more fields whose text is unquoted keeps the last two as the
///   flags and the rest, commas included, as the text (a text with commas
///   that was not quoted); after a quoted text more than two flags are faulty;
/// - a flag is a decimal integer within 16 bits, also written with a
///   fraction of zeros (1.0), as spreadsheets may save it.
/// A line that cannot be read is left out and named in findings; the others
/// are read all the same.
TapeRead ReadTapeText(const QByteArray& bytes);

/// The bytes of an announcement list holding entries in order, in CP932, in
/// the form ReadTapeText reads back as the same entries: a line each, ended by
/// CR LF, the text in quotes (a quote in it doubled, so that commas, quotes,
/// line breaks and blanks at its ends stay text), then the step and the sound
/// flag in decimal. Quoting every text is also how the lists the import makes
/// and the sample lists are written, so such a list comes back byte for byte.
/// Fails, naming the entry, on a text CP932 cannot hold or that holds the
/// end-of-file mark, and on a list longer than the reader takes
/// (kMaxTapeBytes, kMaxTapeLines).
bool WriteTapeText(const std::vector<TapeEntry>& entries, QByteArray* out, QString* error);

/// Reads the announcement file at path: only a regular file, and no more of
/// it than ReadTapeText takes. The findings name path as their file.
TapeRead ReadTapeFile(const QString& path);

/// The list as UTF-8 with a byte order mark, which spreadsheets and editors
/// recognise and the simulator reads as well. A list that already starts
/// with the mark is returned as it is. Fails on bytes that are no CP932 text,
/// naming the line.
bool TapeToUtf8(const QByteArray& cp932, QByteArray* out, QString* error);

/// The list as CP932, from UTF-8 (with or without the mark), or from CP932
/// itself, kept byte for byte, when the text is not UTF-8 (as a spreadsheet
/// on a Japanese system saves CSV); wasCp932, when given, tells which. Fails,
/// naming the line, on text that is neither, or holds characters CP932
/// cannot hold.
bool TapeToCp932(const QByteArray& list, QByteArray* out, QString* error, bool* wasCp932 = nullptr);

/// A file of folder named name, matched without regard to case; empty when
/// there is none. folder ends in a separator, or is empty for the current one.
QString FindNoCase(const QString& folder, const QString& name);

/// The announcement file of route in folder (which already ends in a
/// separator, or is empty for the current folder): folder + route + "tp.csv",
/// the file name matched without regard to case. Empty when there is none or
/// the route is not a plain number.
QString FindTapeFile(const QString& folder, const QString& route);

/// The readings of the announcements in folder: the standard ones and the
/// operator's file (speech::kReadingsFile, matched without regard to case)
/// over them.
speech::Readings ReadingsOf(const QString& folder);

} // namespace Announcements
