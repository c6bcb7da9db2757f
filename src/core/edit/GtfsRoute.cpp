/*
 * Turns the rows and announcement list of a GTFS import into a route the editor can hold; when the
 * import fails, the result keeps ok false and carries only the findings.
 */
#include "core/edit/GtfsRoute.h"

#include "core/text/Cp932.h"

namespace RouteEdit {

GtfsRoute importGtfs(const QString& feedPath, const Gtfs::Options& options) {
    GtfsRoute out;
    Gtfs::Imported imported = Gtfs::import(feedPath, options);
    // Taken before the check of ok, so that a failed import still says why.
    out.findings = std::move(imported.findings);
    if (!imported.ok) {
        return out;
    }
    out.route.stops.reserve(imported.rows.size());
    for (const RouteData::FareRow& row : imported.rows) {
        RouteData::Stop stop;
        // The import has put every name in the form code page 932 holds.
        stop.nameBytes = cp932::encode(row.StopName);
        stop.ticketNo = row.TicketNo;
        stop.columns = row.Values;
        out.route.stops.push_back(std::move(stop));
    }
    const Announcements::TapeRead list = out.route.readAnnouncementList(imported.tapeList);
    // The findings of the list follow the import's own.
    out.findings.insert(out.findings.end(), list.findings.begin(), list.findings.end());
    out.routeNumber = imported.routeNumber;
    out.readings = std::move(imported.readings);
    out.ok = true;
    return out;
}

} // namespace RouteEdit
