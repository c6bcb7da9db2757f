/*
 * Gathers what is known to be wrong or notable in a route and indexes it by stop, cell and
 * announcement line, so that a view can look up its marks by position. The fare check's findings
 * go in first, then those from reading the list, then notes on how the announcement lines fit the
 * stops. That order matters, because the fare findings are later taken back out as the front part
 * of the one shared vector. Fares too wide at the late-night rate are kept in a set of their own
 * and are not findings.
 */
#include "core/edit/RouteMarks.h"

#include "core/edit/StopAnnouncements.h"
#include "core/route/FareCheck.h"
#include "core/route/FareRun.h"
#include "core/route/RunState.h"

namespace RouteEdit {

namespace {

using platform::Finding;
using platform::Severity;

/// The widest number a fare cell shows whole.
constexpr int kWidestShown = 999;

// Reads the finding's line as a stop row and its field as a table column number in text. A field
// that is no number, or a number outside the table, still marks the stop as a whole.
PlacedFinding placed(const Finding& f) {
    PlacedFinding p;
    p.finding = f;
    p.row = f.line;
    // Without a line there is no stop to mark. Row is set to 0 so that a negative line does not
    // get through.
    if (f.line <= 0) {
        p.place = Place::Route;
        p.row = 0;
        return p;
    }
    bool number = false;
    const int column = f.field.toInt(&number);
    if (!number) {
        p.place = Place::Stop;
    } else if (column == RouteData::kNameColumn) {
        p.place = Place::StopName;
    } else if (column == RouteData::kTicketColumn) {
        p.place = Place::TicketNo;
    } else if (column >= RouteData::kFirstValueColumn && column < RouteData::kTableColumns) {
        p.place = Place::Column;
        // Turns a table column into a data column counted from 1: kFirstValueColumn itself becomes
        // 1.
        p.column = column - RouteData::kFirstValueColumn + 1;
    } else {
        p.place = Place::Stop;
    }
    return p;
}

} // namespace

// True only for a fare that fits by itself and stops fitting at the late-night rate. A fare of
// 1000 gives false, being too wide already.
bool doublesTooWide(int16_t fare) {
    return fare <= kWidestShown && FareRun::lateNightFare(fare, true) > kWidestShown;
}

// The indexes hold positions in findings_, not copies, so the position is taken before the push at
// the end. Findings must therefore not be reordered or removed afterwards. One placed at the route
// is in no index, only in findings_.
void RouteMarks::add(PlacedFinding f) {
    const int index = static_cast<int>(findings_.size());
    switch (f.place) {
    case Place::Route:
        break;
    case Place::Stop:
    case Place::StopName:
    case Place::TicketNo:
        byStop_[f.row].append(index);
        break;
    case Place::Column:
        // The columns above the fares show in the stops' table.
        if (f.column > RouteData::kFareColumns) {
            byStop_[f.row].append(index);
        }
        byCell_[key(f.row, f.column)].append(index);
        break;
    case Place::Announcement:
        byLine_[f.row].append(index);
        break;
    }
    findings_.push_back(std::move(f));
}

RouteMarks RouteMarks::of(const RouteData::Route& route, const platform::Findings& listFindings) {
    RouteMarks marks;
    for (const Finding& f : RouteData::check(route)) {
        marks.add(placed(f));
    }
    // Fixes where the fare check's findings end; one added before this line would be counted as a
    // fare finding.
    marks.fareCount_ = marks.findings_.size();
    // What the reading found is about the file as it was read, by its lines,
    // which are no longer those of the list once a line was left out.
    for (const Finding& f : listFindings) {
        PlacedFinding p;
        p.finding = f;
        marks.add(p);
    }
    const std::vector<Announcements::TapeEntry>& entries = route.announcements;
    if (entries.empty()) {
        // As the check of a list says it.
        marks.add(PlacedFinding{
            platform::finding(Severity::Warning,
                              QStringLiteral("no announcements; the frame stays disabled for the "
                                             "route")),
            Place::Route, 0, 0});
    } else {
        const StopAnnouncements lines(entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int row = lines.rowOf(static_cast<int>(i));
            // Only the first line that steps beyond the last stop is noted, as the later ones
            // would repeat it. With 5 stops, that is the first stepping line whose row is 6 or
            // more.
            if (entries[i].StepFlag == kStepsDisplay && row > route.stopCount()) {
                marks.add(PlacedFinding{
                    platform::finding(Severity::Note,
                                      QStringLiteral("line %1 steps past the last stop (%2): from "
                                                     "here on \"送り\" leaves the display there")
                                          .arg(i + 1)
                                          .arg(route.stopCount()),
                                      static_cast<int>(i) + 1),
                    Place::Announcement, static_cast<int>(i) + 1, 0});
                break;
            }
        }
        // With 10 stops and a list that ends at row 7, the note names stops 8 to 10 and 6 steps,
        // since the first row is reached without a step.
        if (lines.lastRow() < route.stopCount()) {
            marks.add(PlacedFinding{
                platform::finding(Severity::Note,
                                  QStringLiteral("stops %1 to %2 have no announcement line: the "
                                                 "list steps %3 time(s)")
                                      .arg(lines.lastRow() + 1)
                                      .arg(route.stopCount())
                                      .arg(lines.lastRow() - 1)),
                Place::Route, 0, 0});
        }
    }
    // Needs no finding from the check: every fare cell is tested, and a hit goes into lateNight_
    // alone, so it affects neither hasErrors nor fareFindings.
    for (int r = 1; r <= route.stopCount(); ++r) {
        const RouteData::Stop& stop = route.stop(r);
        for (int t = 1; t <= RouteData::kFareColumns; ++t) {
            if (RouteEdit::doublesTooWide(stop.columns[t])) {
                marks.lateNight_.insert(key(r, t));
            }
        }
    }
    return marks;
}

// Copies the first fareCount_ findings without their places, relying on the order in which they
// were added.
platform::Findings RouteMarks::fareFindings() const {
    platform::Findings out;
    out.reserve(fareCount_);
    for (std::size_t i = 0; i < fareCount_; ++i) {
        out.push_back(findings_[i].finding);
    }
    return out;
}

// Looks at findings from every source, the list's included; warnings and notes do not count.
bool RouteMarks::hasErrors() const {
    for (const PlacedFinding& f : findings_) {
        if (f.finding.severity == Severity::Error) {
            return true;
        }
    }
    return false;
}

} // namespace RouteEdit
