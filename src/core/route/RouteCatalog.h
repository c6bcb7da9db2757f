#pragma once

#include "core/platform/Findings.h"

#include <QString>
#include <vector>

/// The routes of a fare folder, for the route list: every fare file NN.hy3
/// in it (the name matched without regard to case), read as the route set
/// reads it.
namespace RouteCatalog {

struct Entry {
    QString route;                 ///< the route number, as the file names it
    QString file;                  ///< the fare file's path
    int stops = 0;                 ///< its count of stops, once it loads
    QString firstStop;             ///< the name of the first stop
    QString lastStop;              ///< the name of the last stop
    bool hasAnnouncements = false; ///< a <route>tp.csv lies beside it
    /// Why the route set would refuse it, as the route set says it; empty
    /// when it loads.
    platform::Findings findings;

    bool operator==(const Entry&) const = default;
};

/// The routes in folder (as the fare folder option gives it: empty for the
/// current folder), by route number.
std::vector<Entry> list(const QString& folder);

} // namespace RouteCatalog
