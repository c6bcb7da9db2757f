#pragma once

#include "core/route/FareTable.h"
#include "core/route/Route.h"
#include "core/settings/OptionRecords.h"
#include "core/unit/DisplaySurface.h"
#include "core/unit/UnitModel.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/// The rules of the fare run that need no window: reading the route entry,
/// the keypad, stepping, the step sound and what a stop shows on the display
/// (its StopView). The control panel reads its controls and the options, calls
/// these, and shows the result.
namespace FareRun {

/// Number of fare cells on the panel.
inline constexpr int kFareCells = kModel417.fareCells;
/// Number of data columns of a fare-table row.
using RouteData::kDataColumns;
/// The largest section the route set accepts (the table has one row more).
constexpr int16_t kMaxSection = 300;
/// Digits the keypad's route and section displays hold.
constexpr int kRouteDigits = 5;
constexpr int kSectionDigits = 3;
/// Keypad keys 0 to 9 are digits; these two select a display.
constexpr int kKeyRoute = 10;
constexpr int kKeySection = 11;
/// KeypadTarget value that sends digits to the route display.
constexpr int16_t kTargetRoute = -1;

/// SectionNo from the entered section text: read as a decimal number (empty
/// reads 0), then 0 becomes 1 and anything from 301 up becomes 300.
int16_t sectionFromText(const QString& sectionText);

/// The route as a number, for the ticket preview.
int32_t routeNumber(const QString& routeText);

/// The keypad of the control panel: the two small displays and where digits go.
struct Keypad {
    QString route;      ///< caption of Label2(0)
    QString section;    ///< caption of Label2(2)
    int16_t target = 0; ///< KeypadTarget: kTargetRoute or the section
};

/// One key press on the keypad (after its sound).
void pressKey(Keypad& pad, int key);

/// Moves the current index one row back (forward = false) or forward. Returns
/// false, changing nothing, at the first or the last row; the index stays
/// within 0 to max(recordCount - 1, 0) whatever is asked.
bool step(int16_t& currentIndex, int16_t recordCount, bool forward);

/// Which txtSelectSound box holds the step sound: 7 when the fixed sound is
/// chosen, otherwise 8, 9 or 10 for a column value of 1, 2 or 3, and -1 (no
/// sound) for any other value.
int stepSoundIndex(bool fixedSound, int16_t columnValue);

/// A fare with the late-night rule applied. Doubling is done in 32 bits: a
/// fare whose double no longer fits 16 bits is shown as the wider number (the
/// cell shows its last digits, as with any long value) instead of ending the
/// program; -1 is never doubled.
int32_t lateNightFare(int16_t fare, bool lateNight);

/// The options of the information digits, as read from the options dialog.
struct InfoDigits {
    bool showPosition = false;  ///< Check3(0)
    int positionCell = 1;       ///< Combo4(0) index + 1
    bool countFromZero = false; ///< Check3(4)
    bool showTicketNo = false;  ///< Check3(1)
    int ticketNoCell = 1;       ///< Combo4(1) index + 1
    bool showRoute = false;     ///< Check3(2)
    int routeCell = 1;          ///< Combo4(2) index + 1
    bool showColumn = false;    ///< Check3(3)
    int columnCell = 1;         ///< Combo4(3) index + 1
    int column = 1;             ///< Combo4(4) index + 1
};

/// The information digits as the options' record of the digit cells holds
/// them: a switch counts when its box is checked (1, not the grayed 2), a
/// cell or column is its list index + 1.
InfoDigits infoDigits(const Settings::DegitInfo& degits);

/// The data of one fare-table row that the display uses.
struct RowData {
    int16_t ticketNo = 0;
    std::array<int16_t, kDataColumns> values{}; ///< Values element i at [i - 1]
    QString stopName;
};

/// The display's data of a row of the fare table, or of a stop of a route.
RowData rowData(const RouteData::FareRow& row);
RowData rowData(const RouteData::Stop& stop);

/// The information digits, in the order a row display writes them.
enum class InfoDigit { Position, TicketNo, Route, Column };

/// One information digit a stop shows: which, in which cell, and its value.
struct InfoWrite {
    InfoDigit digit;
    int cell;
    QVariant value;
    bool operator==(const InfoWrite& o) const {
        return digit == o.digit && cell == o.cell && value == o.value;
    }
};

/// Where the run stands and the options that decide what a stop shows.
struct ShowContext {
    int16_t sectionNo = 1;  ///< SectionNo: the lowest fare cell a row writes
    QString routeText;      ///< RouteText, as entered
    bool lateNight = false; ///< "深夜料金" (Check2) on
    InfoDigits info;
    int tsugiwaMode = 0; ///< the "次は" mode of the options (Combo6 index)
};

/// What the ticket preview is handed for a stop, besides the date, the time
/// and the company, which are the control panel's.
struct TicketInputs {
    QString stopName;
    int16_t ticketNo = 0;
    int32_t routeNumber = 0; ///< RouteText as a number
    int16_t row = 0;
    bool operator==(const TicketInputs&) const = default;
};

/// What the display shows for a stop.
struct StopView {
    /// What each fare cell is given, cell i at [i - 1]: its fare from the
    /// section on (doubled late at night, -1 kept), or the information digit
    /// written over it (the later of two on one cell wins). Empty for a cell
    /// the row does not write (below the section): it keeps what it shows.
    /// Cells or columns out of range are skipped.
    std::array<std::optional<QVariant>, kFareCells> cells;
    /// The information digits in the order they are written; where two name
    /// one cell, the later is the one in cells.
    std::vector<InfoWrite> infoDigits;
    /// The name for the strip.
    QString stripName;
    /// The strip's "次は" mode, which it keeps for the names after this one.
    int tsugiwaMode = 0;
    /// Whether this name is drawn with that mode: the first row of the data
    /// never is, every later row is (a run's start row after the first too).
    bool withTsugiwa = false;
    TicketInputs ticket;

    /// What fare cell 1..kFareCells is given.
    const std::optional<QVariant>& cell(int n) const {
        return cells[static_cast<std::size_t>(n - 1)];
    }
};

/// What showing row n of the data shows.
StopView stopView(const RowData& row, int n, const ShowContext& context);

/// The view's fare cells on the display, each cell it writes once, in
/// ascending order; the others keep what they show.
void showFares(const StopView& view, DisplaySurface& display);
/// The view's name on the display's strip, with or without "次は" as the
/// view says, the strip keeping the view's mode afterwards.
void showStopName(const StopView& view, DisplaySurface& display);

} // namespace FareRun
