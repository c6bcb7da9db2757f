// The readings of an import and their merge into readings.csv: the input is
// the feed's translations.txt and the folder's readings.csv as it was. The
// merged file holds each reading of the route on a line of its own, once,
// keeps the lines that are not the route's, and a second import into it
// changes nothing.
#include "FuzzCase.h"
#include "GtfsChecks.h"
#include "SmallFeed.h"
#include "core/announce/Readings.h"
#include "core/gtfs/GtfsImport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

FUZZ_CASE(gtfs_readings) {
    const std::vector<QByteArray> pieces = fuzz::split(data, size, 2);
    const QString feed = fuzz::smallFeed(QStringLiteral("gtfs_readings_feed"), pieces[0]);
    Gtfs::Options options;
    options.route = QStringLiteral("R1");
    const Gtfs::Imported im = Gtfs::import(feed, options);
    fuzz::checkImport(im);
    FUZZ_CHECK(im.ok); // the feed's other files are sound; translations.txt may only warn
    const QString folder = QDir(fuzz::scratchDir()).filePath(QStringLiteral("gtfs_readings"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("readings.csv"));
    if (!pieces[1].isEmpty()) {
        FUZZ_CHECK(
            !fuzz::writeScratch(QStringLiteral("gtfs_readings/readings.csv"), pieces[1]).isEmpty());
    }
    // What the simulator reads of the old file, whatever it holds.
    speech::Readings old;
    old.addFile(path);

    QStringList written;
    QString error;
    QStringList notes;
    if (!Gtfs::write(im, folder, &written, &error, &notes)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    const auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray merged = bytes();
    if (im.readings.empty()) {
        FUZZ_CHECK(merged == pieces[1]);
        return;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QStringList lines = QString(utf8.decode(merged)).split(QLatin1Char('\n'));
    for (const auto& [surface, reading] : im.readings) {
        FUZZ_CHECK(lines.count(surface + QLatin1Char(',') + reading) == 1);
    }
    FUZZ_CHECK(lines.count(QStringLiteral("# route 1 (R1), from hy3tool fromgtfs")) == 1);
    FUZZ_CHECK(Gtfs::write(im, folder, &written, &error));
    FUZZ_CHECK(bytes() == merged);
}
