#pragma once

#include "core/route/FareTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

/// The binary fare file of one route (NN.hy3): a 16-bit record count, then the
/// records, each a 16-bit name length, the name in code page 932, the ticket
/// number and 150 data columns, all little-endian, no gaps.
namespace FareFile {

inline constexpr qsizetype kCountBytes = 2;
inline constexpr qsizetype kNameLengthBytes = 2;
inline constexpr qsizetype kTicketBytes = 2;
inline constexpr qsizetype kValuesBytes = RouteData::kDataColumns * 2;
/// A record without its name.
inline constexpr qsizetype kRecordFixedBytes = kNameLengthBytes + kTicketBytes + kValuesBytes;
inline constexpr int kMaxNameBytes = 0xFFFF;
/// The most of a file that loading the largest table can read.
inline constexpr qsizetype kMaxLoadedBytes =
    kCountBytes + RouteData::kFareRows * (kRecordFixedBytes + kMaxNameBytes);
/// The smallest count the program accepts: a run never starts on the last stop.
inline constexpr int kMinUsableCount = 2;

enum class Problem {
    CountMissing,    ///< the file ends before its count is complete
    CountZero,       ///< no records: the program refuses it
    CountNegative,   ///< the program refuses it
    CountOne,        ///< one record: the program refuses it for every section
    CountTooLarge,   ///< more records than the table has rows
    NameRunsPastEnd, ///< a name length reaching past the end of the file
    RecordCutShort,  ///< the file ends inside the fixed part of a record
    RecordsMissing,  ///< the file ends before the counted records
    TrailingBytes,   ///< bytes after the last record, which are ignored
    NameNotCp932,    ///< a name whose bytes are no code page 932 text
};

struct Issue {
    Problem problem;
    qsizetype offset = 0; ///< byte offset in the file where it shows
    int record = 0;       ///< record number from 1, 0 when it concerns the whole file
    QString text;         ///< what is wrong, in plain words
};

struct Parsed {
    int16_t count = 0;                       ///< the count field as stored
    std::vector<RouteData::FareRow> records; ///< the records read, missing bytes as zero
    std::vector<QByteArray> names;           ///< the name bytes of those records, as stored
    std::vector<Issue> issues;
    qsizetype endOffset = 0; ///< where the counted records end (may pass the file's end)
};

/// Reads a fare file. Bytes the file lacks read as zero, so a short file gives
/// blank names and zero values and a name cut off by the end of the file keeps
/// the bytes that are there. At most maxRecords records are kept; the rest are
/// only walked so that the issues cover the whole file.
Parsed parse(QByteArrayView bytes, int maxRecords = RouteData::kFareRows);

/// The bytes of a fare file holding the rows in order. Fails (false, with the
/// reason in error) on a name that code page 932 cannot hold or that is longer
/// than a name length can say, or on more rows than a count can say.
bool write(const std::vector<RouteData::FareRow>& rows, QByteArray* out, QString* error);

/// As write, with the name of row i written as the bytes names[i] (which
/// keep codes that encoding the text would change); names must be as long as
/// rows.
bool write(const std::vector<RouteData::FareRow>& rows, const std::vector<QByteArray>& names,
           QByteArray* out, QString* error);

} // namespace FareFile
