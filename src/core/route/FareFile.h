#pragma once

#include "core/platform/Findings.h"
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

struct Parsed {
    int16_t count = 0;                       ///< the count field as stored
    std::vector<RouteData::FareRow> records; ///< the records read, missing bytes as zero
    std::vector<QByteArray> names;           ///< the name bytes of those records, as stored
    /// What is wrong with the file, in the order of the file: line is the
    /// record from 1 (0 for the whole file), offset the byte where it shows.
    /// Bytes after the last record, which are ignored, are a warning; the
    /// rest are errors.
    platform::Findings findings;
    qsizetype endOffset = 0; ///< where the counted records end (may pass the file's end)
};

/// Reads a fare file. Bytes the file lacks read as zero, so a short file gives
/// blank names and zero values and a name cut off by the end of the file keeps
/// the bytes that are there. At most maxRecords records are kept; the rest are
/// only walked so that the findings cover the whole file.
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
