#pragma once

#include "core/platform/Findings.h"
#include "core/route/FareFile.h"

#include <QString>

/// What a fare file holds that the display cannot show as meant, beyond what
/// makes the loader refuse it: fares wider than their cells, negative values,
/// ticket numbers that do not match their rows, names that scroll.
namespace FareCheck {

/// Digits of a fare cell; the cell shows the last ones of a wider number.
inline constexpr int kCellDigits = 3;

/// Everything found in a parsed fare file, in the order of the file: first
/// the loader's findings (by byte offset), then those of the rows (line the
/// row from 1, field the table column as a number: 1 the stop name, 2 the
/// ticket number, 3.. data columns 1..); the fares that "深夜料金" doubles
/// too wide are one warning, at the end.
platform::Findings check(const FareFile::Parsed& parsed);

/// The name of a table column: "stop name", "ticket number", "c1" to "c150".
QString columnName(int column);

} // namespace FareCheck
