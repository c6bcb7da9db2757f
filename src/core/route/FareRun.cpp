#include "core/route/FareRun.h"

#include <algorithm>

#include <QDate>
#include <QDir>

namespace FareRun {

namespace {

/// The leading decimal digits of text as a number; text without any reads 0.
int64_t leadingNumber(const QString& text) {
    int64_t v = 0;
    for (const QChar c : text.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        v = v * 10 + (c.unicode() - '0');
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
    return static_cast<int16_t>(std::min<int64_t>(v, kMaxSection));
}

int32_t routeNumber(const QString& routeText) {
    return static_cast<int32_t>(leadingNumber(routeText));
}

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
    const int target = currentIndex + (forward ? 1 : -1);
    if (target < 0 || target > last) {
        return false;
    }
    currentIndex = static_cast<int16_t>(target);
    return true;
}

bool prefixBeforeName(int n) {
    return n >= 2;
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

std::vector<CellWrite> rowCellWrites(const RowData& row, int n, int16_t sectionNo,
                                     const QString& routeText, bool lateNight,
                                     const InfoDigits& info) {
    std::vector<CellWrite> writes;
    const auto validCell = [](int cell) { return cell >= 1 && cell <= kFareCells; };
    for (int i = std::max<int>(sectionNo, 1); i <= kFareCells; ++i) {
        const int32_t v = lateNightFare(row.values[static_cast<size_t>(i - 1)], lateNight);
        writes.push_back({i, QVariant(static_cast<int>(v))});
    }
    if (info.showPosition && validCell(info.positionCell)) {
        writes.push_back({info.positionCell, info.countFromZero ? n - 1 : n});
    }
    if (info.showTicketNo && validCell(info.ticketNoCell)) {
        writes.push_back({info.ticketNoCell, QVariant(static_cast<int>(row.ticketNo))});
    }
    if (info.showRoute && validCell(info.routeCell)) {
        writes.push_back({info.routeCell, routeText});
    }
    if (info.showColumn && validCell(info.columnCell) && info.column >= 1 &&
        info.column <= kDataColumns) {
        writes.push_back({info.columnCell, QVariant(static_cast<int>(
                                               row.values[static_cast<size_t>(info.column - 1)]))});
    }
    return writes;
}

InfoDigits infoDigits(const Settings::DegitInfo& d) {
    using Settings::isChecked;
    InfoDigits info;
    info.showPosition = isChecked(d.showPosition);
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
