/*
 * Converts a route's stops and announcements to and from the bytes of its two files. Fare records
 * pass through FareFile, with each name kept as its stored bytes and decoded when text is asked
 * for. Row and fare cell numbers count from 1 and are tested before use. The route check works on
 * the written bytes, parsed again.
 */
#include "core/route/Route.h"

#include "core/platform/RunError.h"
#include "core/text/Cp932.h"

#include <cstdint>

namespace RouteData {

namespace {

/// Every record a count can name is kept, so that writing gives them back.
constexpr int kAllRecords = INT16_MAX;

// Gives one entry per stop in the order of Route::rows(), because FareFile::write pairs names[i]
// with row i and needs both lists equally long.
std::vector<QByteArray> namesOf(const std::vector<Stop>& stops) {
    std::vector<QByteArray> names;
    names.reserve(stops.size());
    for (const Stop& s : stops) {
        names.push_back(s.nameBytes);
    }
    return names;
}

// A template so that the const and the mutable Route::stop share one test.
template <typename Stops> auto& stopAt(Stops& stops, int row) {
    if (row < 1 || row > static_cast<int>(stops.size())) {
        throw platform::RunError(platform::err::kSubscript);
    }
    return stops[static_cast<std::size_t>(row - 1)];
}

// This limit is narrower than that of columns, which takes up to 150: without it, fare cell 31
// would reach the step sound class.
int fareColumn(int cell) {
    if (cell < 1 || cell > kFareColumns) {
        throw platform::RunError(platform::err::kSubscript);
    }
    return cell;
}

} // namespace

QString Stop::name() const {
    return cp932::decode(nameBytes);
}

bool Stop::setName(const QString& name) {
    QByteArray bytes = cp932::encode(name);
    // Decoding the bytes again shows whether a character was lost or replaced; nameBytes stays
    // untouched until this has passed.
    if (cp932::decode(bytes) != name) {
        return false;
    }
    nameBytes = std::move(bytes);
    return true;
}

int16_t Stop::fare(int cell) const {
    return columns[fareColumn(cell)];
}

void Stop::setFare(int cell, int16_t fare) {
    columns[fareColumn(cell)] = fare;
}

FareRow Stop::row() const {
    FareRow r;
    r.StopName = name();
    r.TicketNo = ticketNo;
    r.Values = columns;
    return r;
}

const Stop& Route::stop(int row) const {
    return stopAt(stops, row);
}

Stop& Route::stop(int row) {
    return stopAt(stops, row);
}

std::vector<FareRow> Route::rows() const {
    std::vector<FareRow> out;
    out.reserve(stops.size());
    for (const Stop& s : stops) {
        out.push_back(s.row());
    }
    return out;
}

Route Route::fromFareFile(QByteArrayView bytes, platform::Findings* findings) {
    FareFile::Parsed parsed = FareFile::parse(bytes, kAllRecords);
    Route route;
    route.stops.reserve(parsed.records.size());
    for (std::size_t k = 0; k < parsed.records.size(); ++k) {
        const FareRow& record = parsed.records[k];
        Stop stop;
        stop.nameBytes = parsed.names[k];
        stop.ticketNo = record.TicketNo;
        stop.columns = record.Values;
        route.stops.push_back(std::move(stop));
    }
    if (findings != nullptr) {
        *findings = std::move(parsed.findings);
    }
    return route;
}

bool Route::writeFareFile(QByteArray* out, QString* error) const {
    return FareFile::write(rows(), namesOf(stops), out, error);
}

Announcements::TapeRead Route::readAnnouncementList(const QByteArray& bytes) {
    Announcements::TapeRead read = Announcements::ReadTapeText(bytes);
    // Copied, since the caller gets the whole result too. The old list is replaced even when the
    // reader reports faults.
    announcements = read.entries;
    return read;
}

bool Route::writeAnnouncementList(QByteArray* out, QString* error) const {
    return Announcements::WriteTapeText(announcements, out, error);
}

platform::Findings check(const Route& route) {
    // The check reads a fare file; the route's own file is what it is shown,
    // so that every rule, the counts the loader refuses among them, holds in
    // one place.
    QByteArray bytes;
    QString error;
    if (!route.writeFareFile(&bytes, &error)) {
        return {platform::finding(platform::Severity::Error, error)};
    }
    // With the default limit, records after row 301 would be missing from what the check is given.
    return FareCheck::check(FareFile::parse(bytes, kAllRecords));
}

} // namespace RouteData
