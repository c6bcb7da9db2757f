#pragma once

#include "core/route/FareFile.h"

#include <QString>
#include <vector>

/// What a fare file holds that the display cannot show as meant, beyond what
/// makes the loader refuse it: fares wider than their cells, negative values,
/// ticket numbers that do not match their rows, names that scroll.
namespace FareCheck {

/// Digits of a fare cell; the cell shows the last ones of a wider number.
inline constexpr int kCellDigits = 3;
/// Two-byte cells of the stop-name strip; a longer name scrolls, and
/// "次は" takes two of them.
inline constexpr int kStripCells = 8;
inline constexpr int kPrefixCells = 2;

enum class Severity {
    Note,    ///< worth knowing, nothing wrong
    Warning, ///< the file loads and runs, but something may not show as meant
    Error,   ///< the file is refused, or shows something else than it holds
};

struct Finding {
    Severity severity = Severity::Error;
    int row = 0;          ///< row from 1; 0 for the whole file
    int column = 0;       ///< table column: 1 stop name, 2 ticket number, 3.. data column 1..
    qsizetype offset = 0; ///< byte offset, for findings of the whole file
    QString text;
};

/// Everything found in a parsed fare file, in the order of the file; the
/// fares that "深夜料金" doubles too wide are one warning, at the end.
std::vector<Finding> check(const FareFile::Parsed& parsed);

/// "row 4, column 5 (c3): error: ...", or "offset 2: error: ..." for the
/// whole file.
QString describe(const Finding& finding);

/// The name of a table column: "stop name", "ticket number", "c1" to "c150".
QString columnName(int column);

} // namespace FareCheck
