#pragma once

#include "core/announce/AnnouncementList.h"
#include "core/platform/FileSet.h"
#include "core/platform/Findings.h"
#include "core/route/Route.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

/// The two files of a route, N.hy3 in the fare folder and Ntp.csv in the
/// announcement folder (the same folder, as a rule), read and written
/// together.
namespace RouteEdit {

/// The largest route number: five digits, as the control panel takes it.
inline constexpr int kMaxRouteNumber = 99999;

/// Where a route's files are.
struct RouteFiles {
    QString fareFolder; ///< empty: the current folder, as the fare folder option
    QString tapeFolder; ///< likewise for the announcement list
    int routeNumber = -1;

    bool isSet() const { return routeNumber >= 0 && routeNumber <= kMaxRouteNumber; }
    /// The file each is read from and written to: the one in its folder
    /// whose name matches without regard to case, as the run finds it, or
    /// N.hy3 and Ntp.csv when there is none.
    QString farePath() const;
    QString tapePath() const;
    bool operator==(const RouteFiles&) const = default;
};

/// The files of a route as they were read, so that what the user did not
/// change is written back as it was. The fare file needs no bytes of its
/// own: its stops keep their names' bytes.
struct RouteOnDisk {
    RouteData::Route route; ///< what the files gave
    bool hasList = false;   ///< a list file was there
    QByteArray listBytes;
};

/// What reading a route's files gave.
struct RouteRead {
    bool ok = false;
    QString error; ///< when not ok, as the editor says it
    RouteOnDisk disk;
    /// What the fare file's reader found (the fare check finds it again).
    platform::Findings fareFindings;
    /// The lines of the list that were left out, by their line in the file.
    platform::Findings listFindings;
};

/// Reads both files. A missing, unreadable or oversized fare file fails;
/// a missing list is an empty one.
RouteRead readRoute(const RouteFiles& files);

/// What saving came to.
struct SaveResult {
    bool ok = false;
    /// Why nothing was written, as the editor says it: the unit would refuse
    /// the route (the reason is the refusing finding), a list line that code
    /// page 932 cannot hold, or the write's failure.
    QString error;
    /// The findings that refuse the route, when it is refused.
    platform::Findings refusal;
    platform::WriteResult write;
    QStringList written; ///< the files written, when ok
    RouteOnDisk disk;    ///< when ok: the files as they now are
};

/// Why the unit would refuse route (the loader's errors on the fare file it
/// makes: a count of 0, 1 or more than 301 stops, a name that is no code page
/// 932 text), or what keeps its files from being written; empty when none.
platform::Findings refusalOf(const RouteData::Route& route);

/// Writes route as files, both or neither (platform::FileSet). The names
/// keep the bytes they were read with (twin codes included) unless renamed,
/// and a list whose lines are those disk read is written as it was read,
/// byte for byte, in whatever form it had. A route without
/// announcements writes no list unless one lies at the target, which then
/// becomes empty, so that an old list never pairs with new fares.
SaveResult writeRoute(const RouteData::Route& route, const RouteOnDisk& disk,
                      const RouteFiles& files);

} // namespace RouteEdit
