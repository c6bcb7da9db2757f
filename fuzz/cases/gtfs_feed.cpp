// The GTFS-JP import from a folder: the input is the feed's files, each
// piece one of them (an empty piece: the file is missing). The listing and
// the import of its patterns keep their invariants, and the files written
// can be written again without a change.
#include "FuzzCase.h"
#include "GtfsChecks.h"
#include "core/gtfs/GtfsImport.h"

#include <QDir>
#include <QFile>

FUZZ_CASE(gtfs_feed) {
    static const char* const kFiles[] = {"stops.txt",          "routes.txt",     "trips.txt",
                                         "stop_times.txt",     "fare_rules.txt", "translations.txt",
                                         "fare_attributes.txt"};
    constexpr int kPieces = static_cast<int>(std::size(kFiles));
    const std::vector<QByteArray> pieces = fuzz::split(data, size, kPieces);
    const QString folder = QDir(fuzz::scratchDir()).filePath(QStringLiteral("gtfs_feed"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int i = 0; i < kPieces; ++i) {
        if (!pieces[static_cast<size_t>(i)].isEmpty()) {
            fuzz::writeScratch(QStringLiteral("gtfs_feed/") + QLatin1String(kFiles[i]),
                               pieces[static_cast<size_t>(i)]);
        }
    }
    const Gtfs::Listing listing = Gtfs::list(folder);
    if (!listing.ok) {
        FUZZ_CHECK(!listing.findings.empty());
        FUZZ_CHECK(listing.findings.back().severity == platform::Severity::Error);
    }
    int imports = 0;
    for (const Gtfs::RouteSummary& route : listing.routes) {
        for (const Gtfs::Pattern& p : route.patterns) {
            if (imports++ == 4) {
                return;
            }
            Gtfs::Options options;
            options.route = route.id;
            options.pattern = p.id;
            options.folder = folder;
            const Gtfs::Imported im = Gtfs::import(folder, options);
            fuzz::checkImport(im);
            if (im.ok) {
                FUZZ_CHECK(im.pattern.id == p.id);
            }
            fuzz::checkWrite(im, QStringLiteral("gtfs_feed_out"));
        }
    }
}
