#pragma once

#include "core/route/FareTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class QIODevice;

/// Fare data as CSV for editing in a spreadsheet: UTF-8 (or code page 932,
/// which a spreadsheet on a Japanese system saves), one header line
/// "stop name,ticket number,c1,...,cK" and one line per stop in the order of
/// travel. The header may stop at any column K up to 150; the columns it leaves
/// out are 0. Empty number fields are 0, and empty fields after the last
/// column of the header (spreadsheets add them) are ignored.
///
/// A stop name is the text of its code page 932 bytes, with two escapes so
/// that every byte comes back as it was: a backslash stands as "\\", and a
/// code that has a twin the encoder would write instead (the NEC and IBM
/// extensions hold some characters twice) stands as "\" and its four
/// hexadecimal digits, "\FA68". Any two-byte code may be written so.
namespace FareCsv {

/// How the text of a CSV is written.
enum class Encoding { Utf8, Cp932 };

/// Data columns and rows of a CSV as read.
struct Table {
    std::vector<RouteData::FareRow> rows;
    std::vector<QByteArray> names;      ///< the code page 932 bytes of each stop name
    std::vector<int> lines;             ///< the line of the CSV on which each row starts, from 1
    Encoding encoding = Encoding::Utf8; ///< how the text was read
};

/// Longest line (in characters) of a CSV that a fare file can come from.
/// A stop name of the longest length in escapes, quoted, and 151 numbers
/// with room for blanks.
inline constexpr qsizetype kMaxNumberChars = 64;
inline constexpr qsizetype kMaxNameChars = 65535 / 2 * 5 + 4;

/// The header of a CSV that names the first columns data columns.
QString header(int columns = RouteData::kDataColumns);

/// The number of data columns toCsv writes: up to the last one that is not
/// 0 in some row (at least one).
int usedColumns(const std::vector<RouteData::FareRow>& rows);

/// The CSV of rows; fields are quoted where needed. The names are encoded
/// from their text. Trailing columns that are 0 in every row are left out
/// unless allColumns is set.
QByteArray toCsv(const std::vector<RouteData::FareRow>& rows, bool allColumns = false);

/// As toCsv, with the name of row i taken from the bytes names[i], escaped
/// where the text alone would lose a code.
QByteArray toCsv(const std::vector<RouteData::FareRow>& rows, const std::vector<QByteArray>& names,
                 bool allColumns = false);

/// The CSV (as toCsv gives it) in code page 932. Fails, naming the line, on
/// a character that code page 932 cannot hold (a name whose bytes were no
/// text reads as U+FFFD).
bool toCp932(QByteArrayView utf8, QByteArray* out, QString* error);

/// The CSV field text (before quoting) of a stop name stored as bytes.
QString nameText(const QByteArray& name);

/// Reads a CSV written by toCsv or by hand, at most one record past the 301
/// rows of a fare table and no line longer than a fare file can hold. The
/// text is UTF-8, or code page 932 when the first bytes that are not ASCII
/// are no UTF-8 (table->encoding tells which). On a
/// fault returns false with error naming the line ("line 7, column 3: ...")
/// and leaves table untouched.
bool read(QIODevice& in, Table* table, QString* error);

/// As read, from bytes.
bool fromCsv(QByteArrayView utf8, std::vector<RouteData::FareRow>* rows, QString* error);
bool fromCsv(QByteArrayView utf8, Table* table, QString* error);

} // namespace FareCsv
