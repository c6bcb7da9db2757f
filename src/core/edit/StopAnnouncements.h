#pragma once

#include "core/announce/AnnouncementList.h"
#include "core/edit/FareGrid.h"

#include <vector>

/// Which announcements belong to which stop.
///
/// The list has no link to the stops but the step flag: "送り" on a line
/// whose step flag is 1 also steps the display one stop forward. Run from
/// the first stop, the k-th line with the flag brings the display to row
/// k + 1, and the lines after it, up to the next such line, are spoken
/// while the bus is there. So the lines of row r (r ≥ 2) are its stepping
/// line, which the list begins with, and the plain lines after it; the
/// lines before the first stepping line are the opening of the run, spoken
/// at row 1.
namespace RouteEdit {

/// The step flag value that steps the display.
inline constexpr int16_t kStepsDisplay = 1;

class StopAnnouncements {
public:
    explicit StopAnnouncements(const std::vector<Announcements::TapeEntry>& entries);

    /// The row that line index (from 0) is spoken at; may pass the last
    /// stop when the list steps more often than the route has stops.
    int rowOf(int index) const;
    /// The first line of row, the one that steps to it (the opening's first
    /// line for row 1); -1 when the list has none for row.
    int lineOf(int row) const;
    /// The lines of row: first index and count (count 0 when none).
    int firstOf(int row) const;
    int countOf(int row) const;
    /// The last row the list reaches: 1 + the number of stepping lines (0
    /// for an empty list).
    int lastRow() const { return lastRow_; }

private:
    std::vector<int> rowOfLine_;
    std::vector<int> first_; // by row, from 1; -1 none
    std::vector<int> count_;
    int lastRow_ = 0;
};

/// The announcement list after the stops of a route of stopCount stops took
/// order, so that every line stays with the stop it is spoken at:
/// - the opening (row 1's plain lines) stays at the head of the list,
///   whichever stop comes first: it belongs to the start of the run;
/// - each later stop's lines go with it;
/// - a stop that comes to row 1 keeps its lines, after the opening, with
///   its stepping line's flag cleared, since nothing steps to row 1;
/// - a new stop, or one that leaves row 1, gets an empty stepping line
///   (text empty, sound flag 0), so that the later lines still step to their
///   own stops, where the list reaches that far: a later row has lines, or
///   the list reached the row before;
/// - a removed stop's lines go with it;
/// - lines past the last stop stay at the end.
/// An empty list stays empty.
std::vector<Announcements::TapeEntry>
reorderAnnouncements(const std::vector<Announcements::TapeEntry>& entries, int stopCount,
                     const StopOrder& order);

} // namespace RouteEdit
