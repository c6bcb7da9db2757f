#pragma once

#include "core/platform/Findings.h"
#include "core/route/Route.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <cstdint>
#include <vector>

/// What the checks find in a route, placed on the stops, cells and
/// announcement lines it concerns, for the editor to show beside them.
namespace RouteEdit {

/// What a finding is about.
enum class Place {
    Route,        ///< the route or its file as a whole (the count of stops)
    Stop,         ///< a stop's record as a whole
    StopName,     ///< table column 1
    TicketNo,     ///< table column 2
    Column,       ///< a data column of a stop (the fares are columns 1 to 30)
    Announcement, ///< a line of the announcement list
};

struct PlacedFinding {
    platform::Finding finding;
    Place place = Place::Route;
    int row = 0;    ///< the stop, from 1; the line for an announcement, from 1
    int column = 0; ///< the data column (1..150) for Place::Column, else 0
};

/// The findings of a route: those of the fare check (RouteData::check, what
/// `hy3tool check` says of the route's fare file, in its order), then those
/// of the announcement list, and a mark on each fare that "深夜料金" would
/// double past the three digits of its cell.
class RouteMarks {
public:
    RouteMarks() = default;
    /// listFindings: what reading the route's list found (lines left out);
    /// the list's own findings follow them.
    static RouteMarks of(const RouteData::Route& route,
                         const platform::Findings& listFindings = {});

    const std::vector<PlacedFinding>& findings() const { return findings_; }
    /// The findings of the fare data only, as the check gives them.
    platform::Findings fareFindings() const;
    /// Indices into findings() of what concerns the stop of row itself (its
    /// record, name, ticket number and columns above the fares).
    QList<int> ofStop(int row) const { return byStop_.value(row); }
    /// Indices into findings() of what concerns the data column of row.
    QList<int> ofCell(int row, int column) const { return byCell_.value(key(row, column)); }
    /// Indices into findings() of what concerns announcement line (from 1).
    QList<int> ofAnnouncement(int line) const { return byLine_.value(line); }
    /// Whether the fare of row and ticket is one that "深夜料金" doubles past
    /// three digits (a fare the cell shows whole that it then cuts).
    bool doublesTooWide(int row, int ticket) const { return lateNight_.contains(key(row, ticket)); }
    int lateNightCount() const { return static_cast<int>(lateNight_.size()); }
    bool hasErrors() const;

private:
    static quint64 key(int row, int column) {
        return (static_cast<quint64>(static_cast<quint32>(row)) << 32) |
               static_cast<quint32>(column);
    }
    void add(PlacedFinding f);

    std::vector<PlacedFinding> findings_;
    std::size_t fareCount_ = 0; // the first ones, the fare check's
    QHash<int, QList<int>> byStop_;
    QHash<quint64, QList<int>> byCell_;
    QHash<int, QList<int>> byLine_;
    QSet<quint64> lateNight_;
};

/// Whether "深夜料金" makes fare wider than a fare cell shows while it fits
/// one as it is.
bool doublesTooWide(int16_t fare);

} // namespace RouteEdit
