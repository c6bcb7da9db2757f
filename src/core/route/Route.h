#pragma once

#include "core/announce/AnnouncementList.h"
#include "core/platform/Findings.h"
#include "core/route/FareCheck.h"
#include "core/route/FareFile.h"
#include "core/route/FareTable.h"
#include "core/unit/UnitModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

/// A route as data: its stops in the order of travel with their fares and
/// information columns, and its announcements. It is read from and written to
/// the route's two files (NN.hy3 and NNtp.csv), checked and stepped through
/// here; the windows only show it.
namespace RouteData {

/// Data columns 1 to this are fares, column i that of fare cell i.
inline constexpr int kFareColumns = kModel417.fareCells;
/// The information columns the GTFS import fills in and the step sound
/// option can choose: the class of the step sound (1 an ordinary stop, 3 the
/// last one) and the distance from the first stop in units of 100 m.
inline constexpr int kStepSoundColumn = 31;
inline constexpr int kDistanceColumn = 32;
static_assert(kFareColumns < kStepSoundColumn && kDistanceColumn <= kDataColumns);

/// One stop of a route: what one record of its fare file holds.
struct Stop {
    /// The name as the file stores it, in code page 932. Kept as bytes: a code
    /// that code page 932 has twice (the NEC and IBM extensions) would be
    /// written back as its twin if only the text were kept.
    QByteArray nameBytes;
    int16_t ticketNo = 0;
    /// Data columns 1 to 150: the fares, the information columns and whatever
    /// else the file holds, kept so that nothing is lost.
    IndexedArray<int16_t, 1, kDataColumns> columns;

    /// The name as text.
    QString name() const;
    /// Takes name in code page 932; false, changing nothing, when code page
    /// 932 cannot hold it.
    bool setName(const QString& name);

    /// The fare of fare cell 1..kFareColumns; -1 is a fare too (a zero or a
    /// "-1" by the cell's zero mode). Raises the subscript error for another
    /// cell.
    int16_t fare(int cell) const;
    void setFare(int cell, int16_t fare);
    int16_t stepSoundClass() const { return columns[kStepSoundColumn]; }
    void setStepSoundClass(int16_t v) { columns[kStepSoundColumn] = v; }
    int16_t distance() const { return columns[kDistanceColumn]; }
    void setDistance(int16_t v) { columns[kDistanceColumn] = v; }

    /// The stop as a row of the fare table.
    FareRow row() const;

    bool operator==(const Stop&) const = default;
};

struct Route {
    /// In the order of travel: stop r is row r of the fare table.
    std::vector<Stop> stops;
    /// The lines of the announcement list, in order.
    std::vector<Announcements::TapeEntry> announcements;

    int stopCount() const { return static_cast<int>(stops.size()); }
    /// Stop of row 1..stopCount(); raises the subscript error for another row.
    const Stop& stop(int row) const;
    Stop& stop(int row);

    /// The stops as rows of the fare table, in order.
    std::vector<FareRow> rows() const;

    /// The route of a fare file: every record it counts, also past the rows
    /// of the fare table, with its name bytes as stored. What the reader finds
    /// wrong with the file goes to findings; a record the file cuts short reads
    /// as the reader fills it in (blank name, zeros). No announcements.
    static Route fromFareFile(QByteArrayView bytes, platform::Findings* findings = nullptr);
    /// The bytes of the route's fare file. A file read without findings comes
    /// back byte for byte. Fails (false, the reason in error) as the fare
    /// file's writer does: on a name longer than a name length can say, or on
    /// more stops than a count can say.
    bool writeFareFile(QByteArray* out, QString* error) const;

    /// Takes the announcements of a list's bytes (CP932, or UTF-8 with a byte
    /// order mark), replacing those the route had; what the reader gave,
    /// faults included, is returned.
    Announcements::TapeRead readAnnouncementList(const QByteArray& bytes);
    /// The bytes of the route's announcement list, in CP932 (see
    /// Announcements::WriteTapeText). A list written that way, as the sample
    /// lists and the imported ones are, comes back byte for byte.
    bool writeAnnouncementList(QByteArray* out, QString* error) const;

    bool operator==(const Route&) const = default;
};

/// The findings of the fare check on the route's fare data: what it finds in
/// the fare file the route writes, the refused counts included. A route the
/// fare file cannot hold gives one error with the writer's reason.
platform::Findings check(const Route& route);

} // namespace RouteData
