// The GTFS-JP import from a zip: the input is the zip file. Whatever it
// holds (files at its top or in a folder, damaged entries, sizes that lie),
// the listing and an import of each route keep their invariants.
#include "FuzzCase.h"
#include "GtfsChecks.h"
#include "core/gtfs/GtfsImport.h"

FUZZ_CASE(gtfs_zip) {
    const QString zip = fuzz::writeScratch(QStringLiteral("gtfs_zip.zip"),
                                           QByteArrayView(data, static_cast<qsizetype>(size)));
    FUZZ_CHECK(!zip.isEmpty());
    // Small limits, so that what a zip says it unpacks to is tried too.
    Gtfs::Limits limits;
    limits.maxFileBytes = 1 << 20;
    const Gtfs::Listing listing = Gtfs::list(zip, limits);
    if (!listing.ok) {
        FUZZ_CHECK(!listing.findings.empty());
        FUZZ_CHECK(listing.findings.back().severity == platform::Severity::Error);
        return;
    }
    int imports = 0;
    for (const Gtfs::RouteSummary& route : listing.routes) {
        if (imports++ == 3) {
            return;
        }
        Gtfs::Options options;
        options.route = route.id;
        const Gtfs::Imported im = Gtfs::import(zip, options, limits);
        fuzz::checkImport(im);
        if (route.patterns.empty()) {
            FUZZ_CHECK(!im.ok);
        }
    }
}
