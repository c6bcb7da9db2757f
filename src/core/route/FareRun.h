#pragma once

#include "core/route/FareTable.h"
#include "core/settings/OptionRecords.h"
#include "core/unit/UnitModel.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

/// The rules of the fare run that need no window: reading the route entry,
/// the keypad, stepping, the step sound and what a row display writes into the
/// fare cells. The control panel reads its controls and the options, calls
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

/// One write of a row display: cell (1..30) gets value.
struct CellWrite {
    int cell;
    QVariant value;
    bool operator==(const CellWrite& o) const { return cell == o.cell && value == o.value; }
};

/// The data of one fare-table row that the display uses.
struct RowData {
    int16_t ticketNo = 0;
    std::array<int16_t, kDataColumns> values{}; ///< Values element i at [i - 1]
};

/// The fare cell writes of showing row n, in the order they happen: fares of
/// cells sectionNo..30, then the information digits, which overwrite fares
/// (and the later of two on one cell wins). Cells or columns out of range are
/// skipped.
std::vector<CellWrite> rowCellWrites(const RowData& row, int n, int16_t sectionNo,
                                     const QString& routeText, bool lateNight,
                                     const InfoDigits& info);

} // namespace FareRun
