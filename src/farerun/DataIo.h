#pragma once

#include "farerun/FareTable.h"
#include "platform/RunError.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <stdexcept>

/// The fare table of the loaded route and the state of the run beside it.
namespace DataIo {

/// Table columns addressed by SetFareCell: the name, the ticket number, the data columns.
inline constexpr int kNameColumn = 1;
inline constexpr int kTicketColumn = 2;
inline constexpr int kFirstValueColumn = 3;
inline constexpr int kTableColumns = kDataColumns + 2;

/// A failure raised by a fare-run operation, for the failure path of the route set.
using RunError = platform::RunError;

/// The message of the route set's failure path: a missing file has its own words,
/// every other failure shows the platform's description.
QString failureMessage(const RunError& error);

// Module state for the whole run; blank and zero at start.
extern FareRows FareTable;
/// The route digits as entered, leading zeros included, possibly empty.
extern QString RouteText;
/// The section entered at route set: the start row and the lowest fare cell written.
extern int16_t SectionNo;
/// Records of the loaded file: the upper bound of stepping.
extern int16_t RecordCount;
/// Position of the run from 0: the current row is CurrentIndex + 1.
extern int16_t CurrentIndex;

/// Column 1 takes the value as text, column 2 and the data columns as a 16-bit
/// integer. Raises RunError: subscript for a row or column outside the table,
/// overflow or type mismatch for a value that is no 16-bit integer.
void SetFareCell(int row, int column, const QVariant& value);

/// Every row blank: empty name, ticket number 0, all data columns 0.
void ClearFareTable();

/// The folder option as the start of a path: the platform's separator appended
/// when the text is not empty and does not end in one.
QString FolderWithSeparator(const QString& folder);

/// The route as the files name it: its leading digits read as a decimal number
/// and written back without leading zeros ("00123" gives "123", "" gives "0").
QString RouteNumberText(const QString& routeText);

/// Loads the fare file of a route: folder (with its separator), route number
/// text, section. On acceptance the table, RecordCount and CurrentIndex describe
/// the new route and true is returned. Otherwise a message box has been shown
/// (the count messages, or the failure path's text for a missing or unreadable
/// file), false is returned and the table, RecordCount and CurrentIndex are as
/// they were.
bool LoadFareFile(const QString& folder, const QString& routeNumber, int16_t section);

/// Messages of the refused counts.
QString countZeroMessage();
QString sectionTooLargeMessage();
QString countTooLargeMessage();

} // namespace DataIo
