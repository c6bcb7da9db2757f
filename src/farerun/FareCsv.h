#pragma once

#include "farerun/FareTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

/// Fare data as CSV for editing in a spreadsheet: UTF-8, one header line
/// "stop name,ticket number,c1,...,cK" and one line per stop in the order of
/// travel. The header may stop at any column K up to 150; the columns it leaves
/// out are 0. Empty number fields are 0.
namespace FareCsv {

/// The header of a CSV that names all 150 data columns.
QString header(int columns = DataIo::kDataColumns);

/// The CSV of rows, with all 150 data columns; fields are quoted where needed.
QByteArray toCsv(const std::vector<DataIo::FareRow>& rows);

/// Reads a CSV written by toCsv or by hand. On a fault returns false with
/// error naming the line ("line 7: ...") and leaves rows untouched.
bool fromCsv(QByteArrayView utf8, std::vector<DataIo::FareRow>* rows, QString* error);

} // namespace FareCsv
