/*
 * Turns what the operator enters and one row of fare data into what the display shows. Typed text
 * becomes a section and a route number, and an index is stepped within the loaded rows. stopView
 * then combines a RowData and a ShowContext into a StopView, which showFares and showStopName pass
 * on to a DisplaySurface. Nothing is kept between calls: the Keypad and the current index belong
 * to the caller and are changed through references.
 */
#include "core/route/FareRun.h"
#include "core/strip/StripLayout.h"

#include <algorithm>

#include <QDate>
#include <QDir>

namespace FareRun {

namespace {

/// The leading decimal digits of text as a number; text without any reads 0.
int64_t leadingNumber(const QString& text) {
    int64_t v = 0;
    for (const QChar c : text.trimmed()) {
        // A sign is not a digit either, so "-5" reads 0, while "12a3" reads 12.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        v = v * 10 + (c.unicode() - '0');
        // Leaving once the value passes 1000000000 keeps v far from overflowing 64 bits, however
        // long the text is.
        if (v > 1000000000) {
            break;
        }
    }
    return v;
}

} // namespace

int16_t sectionFromText(const QString& sectionText) {
    const int64_t v = leadingNumber(sectionText);
    if (v == 0) {
        return 1;
    }
    // The limit is applied before narrowing: 65541 cast to 16 bits first would wrap to section 5,
    // this way it gives 300.
    return static_cast<int16_t>(std::min<int64_t>(v, kMaxSection));
}

int32_t routeNumber(const QString& routeText) {
    return static_cast<int32_t>(leadingNumber(routeText));
}

// A full display ignores further digits. Here only its select key empties it, so changing an entry
// means pressing that key and typing again. Keys outside 0 to 11 do nothing.
void pressKey(Keypad& pad, int key) {
    if (key >= 0 && key <= 9) {
        const bool toRoute = pad.target == kTargetRoute;
        QString& display = toRoute ? pad.route : pad.section;
        const int full = toRoute ? kRouteDigits : kSectionDigits;
        if (display.size() != full) {
            display += QString::number(key);
        }
    } else if (key == kKeyRoute) {
        pad.target = kTargetRoute;
        pad.route.clear();
    } else if (key == kKeySection) {
        pad.target = 0;
        pad.section.clear();
    }
}

bool step(int16_t& currentIndex, int16_t recordCount, bool forward) {
    // The run never leaves the rows of the loaded route; without one (a count
    // of 0, or a refused first route) it stays on the first row.
    const int last = std::max(recordCount - 1, 0);
    // Worked out in int, so the sum cannot wrap before the bounds test. With 3 records, forward
    // from index 2 gives 3 and is refused.
    const int target = currentIndex + (forward ? 1 : -1);
    if (target < 0 || target > last) {
        return false;
    }
    currentIndex = static_cast<int16_t>(target);
    return true;
}

int stepSoundIndex(bool fixedSound, int16_t columnValue) {
    if (fixedSound) {
        return 7;
    }
    if (columnValue >= 1 && columnValue <= 3) {
        return 7 + columnValue;
    }
    return -1;
}

int32_t lateNightFare(int16_t fare, bool lateNight) {
    if (!lateNight || fare == -1) {
        return fare;
    }
    return 2 * static_cast<int32_t>(fare);
}

namespace {

/// The information digits a row shows, in the order they are written.
std::vector<InfoWrite> infoWrites(const RowData& row, int n, const QString& routeText,
                                  const InfoDigits& info) {
    std::vector<InfoWrite> writes;
    // The cells come from the options, and stopView uses them as array indexes without a further
    // test, so a cell out of range must be dropped here.
    const auto validCell = [](int cell) { return cell >= 1 && cell <= kFareCells; };
    if (info.showPosition && validCell(info.positionCell)) {
        writes.push_back({InfoDigit::Position, info.positionCell, info.countFromZero ? n - 1 : n});
    }
    if (info.showTicketNo && validCell(info.ticketNoCell)) {
        writes.push_back(
            {InfoDigit::TicketNo, info.ticketNoCell, QVariant(static_cast<int>(row.ticketNo))});
    }
    // The route goes out as the text entered: "007" keeps its zeros here, while the ticket inputs
    // get the number 7.
    if (info.showRoute && validCell(info.routeCell)) {
        writes.push_back({InfoDigit::Route, info.routeCell, routeText});
    }
    if (info.showColumn && validCell(info.columnCell) && info.column >= 1 &&
        info.column <= kDataColumns) {
        writes.push_back(
            {InfoDigit::Column, info.columnCell,
             QVariant(static_cast<int>(row.values[static_cast<size_t>(info.column - 1)]))});
    }
    return writes;
}

} // namespace

RowData rowData(const RouteData::FareRow& row) {
    RowData data;
    data.ticketNo = row.TicketNo;
    for (int i = 1; i <= kDataColumns; ++i) {
        // Values counts from 1 and the array in RowData from 0, so column 31 lands at [30].
        data.values[static_cast<size_t>(i - 1)] = row.Values[i];
    }
    data.stopName = row.StopName;
    return data;
}

RowData rowData(const RouteData::Stop& stop) {
    return rowData(stop.row());
}

StopView stopView(const RowData& row, int n, const ShowContext& context) {
    StopView view;
    // With section 5, cells 1 to 4 stay empty; a section above kFareCells yields no fares at all.
    // The lower limit of 1 keeps a section of 0 or less from indexing before the array.
    for (int i = std::max<int>(context.sectionNo, 1); i <= kFareCells; ++i) {
        const int32_t v = lateNightFare(row.values[static_cast<size_t>(i - 1)], context.lateNight);
        view.cells[static_cast<size_t>(i - 1)] = QVariant(static_cast<int>(v));
    }
    // The information digits go over the fares, in their order.
    view.infoDigits = infoWrites(row, n, context.routeText, context.info);
    // These writes do not look at the section, so a digit can also fill a cell below it that got
    // no fare.
    for (const InfoWrite& w : view.infoDigits) {
        view.cells[static_cast<size_t>(w.cell - 1)] = w.value;
    }
    view.stripName = row.stopName;
    view.tsugiwaMode = context.tsugiwaMode;
    view.withTsugiwa = strip::prefixBeforeName(n);
    view.ticket = TicketInputs{row.stopName, row.ticketNo, routeNumber(context.routeText),
                               static_cast<int16_t>(n)};
    return view;
}

void showFares(const StopView& view, DisplaySurface& display) {
    for (int i = 1; i <= kFareCells; ++i) {
        if (const std::optional<QVariant>& value = view.cell(i)) {
            display.setCell(i, *value);
        }
    }
}

void showStopName(const StopView& view, DisplaySurface& display) {
    // The mode is handed over before the name, since the name may be drawn with it.
    display.setTsugiwaMode(view.tsugiwaMode);
    display.setStopName(view.stripName, view.withTsugiwa);
}

InfoDigits infoDigits(const Settings::DegitInfo& d) {
    using Settings::isChecked;
    InfoDigits info;
    info.showPosition = isChecked(d.showPosition);
    // List indexes count from 0, cells and columns from 1. An index of -1 becomes 0, which
    // infoWrites skips.
    info.positionCell = d.positionCell + 1;
    info.countFromZero = isChecked(d.countFromZero);
    info.showTicketNo = isChecked(d.showTicketNo);
    info.ticketNoCell = d.ticketNoCell + 1;
    info.showRoute = isChecked(d.showRoute);
    info.routeCell = d.routeCell + 1;
    info.showColumn = isChecked(d.showColumn);
    info.columnCell = d.columnCell + 1;
    info.column = d.column + 1;
    return info;
}

} // namespace FareRun
