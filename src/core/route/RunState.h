#pragma once

#include "core/platform/Findings.h"
#include "core/platform/RunError.h"
#include "core/route/FareTable.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <stdexcept>

/// The fare table of the loaded route and the state of the run beside it.
namespace RouteData {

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

/// What a fare file's load came to: loaded, or why not.
struct LoadResult {
    bool loaded = false;
    /// Empty when loaded; otherwise the one error, naming the fare file, whose
    /// message is the text the operator is shown.
    platform::Findings findings;

    bool operator==(const LoadResult&) const = default;
};

/// The state of the run: the loaded route's fare table and where the run
/// stands in it. Blank and zero until a route is set; the control panel owns
/// the one of the program.
struct RunState {
    FareRows FareTable;
    /// The route digits as entered, leading zeros included, possibly empty.
    QString RouteText;
    /// The section entered at route set: the start row and the lowest fare cell written.
    int16_t SectionNo = 0;
    /// Records of the loaded file: the upper bound of stepping.
    int16_t RecordCount = 0;
    /// Position of the run from 0: the current row is CurrentIndex + 1.
    int16_t CurrentIndex = 0;

    /// Column 1 takes the value as text, column 2 and the data columns as a
    /// 16-bit integer. Raises RunError: subscript for a row or column outside
    /// the table, overflow or type mismatch for a value that is no 16-bit
    /// integer.
    void SetFareCell(int row, int column, const QVariant& value);

    /// Every row blank: empty name, ticket number 0, all data columns 0.
    void ClearFareTable();

    /// Loads the fare file of a route: folder (with its separator), route
    /// number text, section. When it is accepted the table, RecordCount and
    /// CurrentIndex describe the new route. Otherwise the result holds the
    /// error with the message to show (the count messages, or the failure
    /// path's text for a missing or unreadable file) and the table,
    /// RecordCount and CurrentIndex are as they were.
    LoadResult LoadFareFile(const QString& folder, const QString& routeNumber, int16_t section);
};

/// The folder option as the start of a path: the platform's separator appended
/// when the text is not empty and does not end in one.
QString FolderWithSeparator(const QString& folder);

/// The route as the files name it: its leading digits read as a decimal number
/// and written back without leading zeros ("00123" gives "123", "" gives "0").
QString RouteNumberText(const QString& routeText);

/// Messages of the refused counts.
QString countZeroMessage();
QString sectionTooLargeMessage();
QString countTooLargeMessage();

} // namespace RouteData
