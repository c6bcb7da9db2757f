/*
 * Builds the route list by running LoadFareFile on files in the folder, hidden ones included,
 * whose names are one to five digits plus the suffix. A file that is refused still gets an entry,
 * with findings in place of stops, and the result is ordered by route number.
 */
#include "core/route/RouteCatalog.h"

#include "core/announce/AnnouncementList.h"
#include "core/route/RunState.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace RouteCatalog {

std::vector<Entry> list(const QString& folder) {
    const QString start = RouteData::FolderWithSeparator(folder);
    const QDir dir(start.isEmpty() ? QStringLiteral(".") : start);
    static const QRegularExpression kFareFile(QStringLiteral("^(\\d{1,5})\\.hy3$"),
                                              QRegularExpression::CaseInsensitiveOption);
    std::vector<Entry> entries;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch m = kFareFile.match(info.fileName());
        if (!m.hasMatch()) {
            continue;
        }
        Entry e;
        e.route = RouteData::RouteNumberText(m.captured(1));
        e.file = info.filePath();
        // The route set's own reading, from section 1, on a run of its own:
        // what it refuses is what the list says.
        RouteData::RunState run;
        const RouteData::LoadResult load = run.LoadFareFile(start, e.route, 1);
        // Section 1 makes the loader refuse counts below 2, since count - 1 must reach the
        // section, so rows 1 and RecordCount both exist here.
        if (load.loaded) {
            e.stops = run.RecordCount;
            e.firstStop = run.FareTable[1].StopName;
            e.lastStop = run.FareTable[run.RecordCount].StopName;
        } else {
            e.findings = load.findings;
        }
        e.hasAnnouncements = !Announcements::FindTapeFile(start, e.route).isEmpty();
        entries.push_back(e);
    }
    // The folder's name order would put 10 before 9; five digits at most fit toInt().
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.route.toInt() < b.route.toInt(); });
    return entries;
}

} // namespace RouteCatalog
