#pragma once

#include "core/gtfs/GtfsImport.h"
#include "core/platform/Findings.h"
#include "core/route/Route.h"

#include <QString>
#include <utility>
#include <vector>

namespace RouteEdit {

/// A route of a GTFS-JP feed as the editor takes it.
struct GtfsRoute {
    bool ok = false;
    RouteData::Route route; ///< the stops and the announcement list the import makes
    int routeNumber = -1;   ///< the number the import proposes for its files
    /// What the import found or changed; when not ok, the last is why it failed.
    platform::Findings findings;
    /// The readings of the stop names for the speech, as the import gives
    /// them; the editor's files do not hold them (hy3tool fromgtfs writes
    /// them to the folder's readings file).
    std::vector<std::pair<QString, QString>> readings;
};

/// Imports the route, direction and pattern that options choose from the feed
/// (a folder or a zip; Gtfs::list gives the choices), as hy3tool fromgtfs
/// does.
GtfsRoute importGtfs(const QString& feedPath, const Gtfs::Options& options);

} // namespace RouteEdit
