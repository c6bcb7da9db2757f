#pragma once

#include "FuzzCase.h"
#include "core/announce/AnnouncementList.h"
#include "core/gtfs/GtfsImport.h"
#include "core/text/Cp932.h"

#include <QDir>
#include <QFile>

namespace fuzz {

/// What an import must give whatever the feed: files the simulator reads
/// whole, names the fare file holds, cells counted as they are; or, not ok,
/// the error that ended it.
inline void checkImport(const Gtfs::Imported& im) {
    if (!im.ok) {
        FUZZ_CHECK(!im.findings.empty());
        FUZZ_CHECK(im.findings.back().severity == platform::Severity::Error);
        return;
    }
    FUZZ_CHECK(im.stops.size() >= 2 && im.stops.size() <= static_cast<size_t>(Gtfs::kMaxStops));
    FUZZ_CHECK(im.rows.size() == im.stops.size());
    FUZZ_CHECK(im.routeNumber >= 0 && im.routeNumber <= Gtfs::kMaxRouteNumber);
    FUZZ_CHECK(im.tapeList.size() <= Announcements::kMaxTapeBytes);
    const Announcements::TapeRead list = Announcements::ReadTapeText(im.tapeList);
    FUZZ_CHECK(list.findings.empty() && list.entries.size() == im.stops.size());
    for (const Gtfs::ImportedStop& s : im.stops) {
        FUZZ_CHECK(!s.name.trimmed().isEmpty());
        FUZZ_CHECK(cp932::decode(cp932::encode(s.name)) == s.name);
    }
    FUZZ_CHECK(im.cellsWithoutFare >= 0 && im.cellsNotRidden >= 0 &&
               im.cellsWithoutFare + im.cellsNotRidden <= im.fareCells);
    for (const auto& [surface, reading] : im.readings) {
        FUZZ_CHECK(!reading.contains(QLatin1Char('\n')) && !reading.contains(QLatin1Char('\r')));
        FUZZ_CHECK(!surface.contains(QLatin1Char(',')));
    }
}

/// Writes an import into a fresh folder twice: the second writing finds its
/// own lines in the readings file and gives the same bytes.
inline void checkWrite(const Gtfs::Imported& im, const QString& name) {
    if (!im.ok) {
        return;
    }
    const QString folder = QDir(scratchDir()).filePath(name);
    QDir(folder).removeRecursively();
    QStringList written;
    QString error;
    if (!Gtfs::write(im, folder, &written, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    const auto readings = [&] {
        QFile f(QDir(folder).filePath(QStringLiteral("readings.csv")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray once = readings();
    FUZZ_CHECK(Gtfs::write(im, folder, &written, &error));
    FUZZ_CHECK(readings() == once);
}

} // namespace fuzz
