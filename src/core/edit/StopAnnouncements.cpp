#include "core/edit/StopAnnouncements.h"

#include <algorithm>

namespace RouteEdit {

using Announcements::TapeEntry;

StopAnnouncements::StopAnnouncements(const std::vector<TapeEntry>& entries) {
    rowOfLine_.reserve(entries.size());
    int row = 1;
    for (const TapeEntry& e : entries) {
        row += e.StepFlag == kStepsDisplay ? 1 : 0;
        rowOfLine_.push_back(row);
    }
    lastRow_ = entries.empty() ? 0 : row;
    first_.assign(static_cast<std::size_t>(lastRow_) + 1, -1);
    count_.assign(static_cast<std::size_t>(lastRow_) + 1, 0);
    for (std::size_t i = 0; i < rowOfLine_.size(); ++i) {
        const auto r = static_cast<std::size_t>(rowOfLine_[i]);
        if (first_[r] < 0) {
            first_[r] = static_cast<int>(i);
        }
        ++count_[r];
    }
}

int StopAnnouncements::rowOf(int index) const {
    if (index < 0 || index >= static_cast<int>(rowOfLine_.size())) {
        return 0;
    }
    return rowOfLine_[static_cast<std::size_t>(index)];
}

int StopAnnouncements::firstOf(int row) const {
    return row >= 1 && row <= lastRow_ ? first_[static_cast<std::size_t>(row)] : -1;
}

int StopAnnouncements::countOf(int row) const {
    return row >= 1 && row <= lastRow_ ? count_[static_cast<std::size_t>(row)] : 0;
}

int StopAnnouncements::lineOf(int row) const {
    return firstOf(row);
}

std::vector<TapeEntry> reorderAnnouncements(const std::vector<TapeEntry>& entries, int stopCount,
                                            const StopOrder& order) {
    if (entries.empty()) {
        return entries;
    }
    const StopAnnouncements lines(entries);
    const auto linesOf = [&](int row) {
        const int first = lines.firstOf(row);
        std::vector<TapeEntry> out;
        if (first >= 0) {
            out.assign(entries.begin() + first, entries.begin() + first + lines.countOf(row));
        }
        return out;
    };

    std::vector<TapeEntry> opening = linesOf(1);
    // The lines of each new row from 2 on, and whether the row needs a
    // stepping line made for it.
    const int rows = static_cast<int>(order.size());
    std::vector<std::vector<TapeEntry>> groups(static_cast<std::size_t>(std::max(rows, 1)) + 1);
    std::vector<bool> wantsLine(groups.size(), false);
    for (int r = 1; r <= rows; ++r) {
        const int from = order[static_cast<std::size_t>(r - 1)];
        const int oldRow = from == kNewStop ? 0 : from + 1;
        if (r == 1) {
            if (oldRow > 1) {
                std::vector<TapeEntry> moved = linesOf(oldRow);
                if (!moved.empty()) {
                    moved.front().StepFlag = 0;
                }
                opening.insert(opening.end(), moved.begin(), moved.end());
            }
            continue;
        }
        if (oldRow > 1) {
            groups[static_cast<std::size_t>(r)] = linesOf(oldRow);
        }
        // A new stop, or the old first one, which had no stepping line; it
        // needs one if the list reached the row before it.
        wantsLine[static_cast<std::size_t>(r)] =
            (oldRow <= 1) && lines.lastRow() >= std::min(r - 1, stopCount);
    }
    // Only the rows up to the last one with lines of its own need a
    // stepping line to keep the later ones in step; past it, only those the
    // list reached.
    int lastWithLines = 1;
    for (int r = rows; r >= 2; --r) {
        if (!groups[static_cast<std::size_t>(r)].empty()) {
            lastWithLines = r;
            break;
        }
    }
    std::vector<TapeEntry> out = opening;
    for (int r = 2; r <= rows; ++r) {
        std::vector<TapeEntry>& group = groups[static_cast<std::size_t>(r)];
        if (group.empty() && (r <= lastWithLines || wantsLine[static_cast<std::size_t>(r)])) {
            group.push_back(TapeEntry{QString(), kStepsDisplay, 0});
        }
        out.insert(out.end(), group.begin(), group.end());
    }
    // Lines past the last stop of the old route.
    for (int r = stopCount + 1; r <= lines.lastRow(); ++r) {
        const std::vector<TapeEntry> past = linesOf(r);
        out.insert(out.end(), past.begin(), past.end());
    }
    return out;
}

} // namespace RouteEdit
