/*
 * Reads a route's fare file and announcement list into one result, and writes a route back to the
 * same pair in one commit. A successful read keeps the parsed route and the list's raw bytes
 * together as a RouteOnDisk. Writing takes that record back to tell whether the announcements
 * still match it, and hands out a fresh one for the next save. Before a file is touched, the fare
 * bytes are made in memory and parsed again, and an error there stops the save.
 */
#include "core/edit/RouteFiles.h"

#include "core/platform/RegularFile.h"
#include "core/route/FareFile.h"
#include "core/route/RunState.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace RouteEdit {

namespace {

// Route 12 is thus looked for as 12.hy3 and 12tp.csv.
const QString kFareSuffix = QStringLiteral(".hy3");
const QString kTapeSuffix = QStringLiteral("tp.csv");

// An existing file wins with its own spelling, so saving route 12 over 12.HY3 replaces that file
// instead of putting a second one beside it. The plain name is used only when nothing matches.
QString pathIn(const QString& folder, const QString& name) {
    const QString start = RouteData::FolderWithSeparator(folder);
    const QString found = Announcements::FindNoCase(start, name);
    return found.isEmpty() ? start + name : found;
}

// Gives an empty text for Ok. read.error is used only for the two statuses where a file was there
// but could not be read.
QString readFailure(const QString& path, const platform::FileBytes& read) {
    switch (read.status) {
    case platform::FileRead::Ok:
        break;
    case platform::FileRead::Missing:
        return QStringLiteral("%1 がありません").arg(QDir::toNativeSeparators(path));
    case platform::FileRead::NotRegular:
        return QStringLiteral("%1 はファイルではありません").arg(QDir::toNativeSeparators(path));
    case platform::FileRead::Unreadable:
    case platform::FileRead::ReadFailed:
        return QStringLiteral("%1 を読めません（%2）")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(read.error)));
    }
    return {};
}

} // namespace

QString RouteFiles::farePath() const {
    return pathIn(fareFolder, QString::number(routeNumber) + kFareSuffix);
}

QString RouteFiles::tapePath() const {
    return pathIn(tapeFolder, QString::number(routeNumber) + kTapeSuffix);
}

RouteRead readRoute(const RouteFiles& files) {
    RouteRead out;
    if (!files.isSet()) {
        out.error = QStringLiteral("系統の番号は 0 から %1 までです").arg(kMaxRouteNumber);
        return out;
    }
    const QString farePath = files.farePath();
    const platform::FileBytes fare = platform::readRegularFile(farePath, FareFile::kMaxLoadedBytes);
    if (fare.status != platform::FileRead::Ok) {
        out.error = readFailure(farePath, fare);
        return out;
    }
    // Refused before parsing, since a cut-off file would otherwise be taken for a shorter route.
    if (fare.truncated) {
        out.error =
            QStringLiteral("%1 は 301 停留所の運賃データより大きく、運賃データではありません")
                .arg(QDir::toNativeSeparators(farePath));
        return out;
    }
    out.disk.route = RouteData::Route::fromFareFile(fare.bytes, &out.fareFindings);

    const QString tapePath = files.tapePath();
    const platform::FileBytes list =
        platform::readRegularFile(tapePath, Announcements::kMaxTapeBytes + 1);
    // Missing is the one failure that passes: hasList stays false and the read still succeeds.
    // Every other status fails the whole read, even though the fare file was good.
    if (list.status == platform::FileRead::Ok) {
        out.disk.hasList = true;
        out.disk.listBytes = list.bytes;
        out.listFindings = out.disk.route.readAnnouncementList(list.bytes).findings;
        // The list is parsed from bytes alone, so the path is put on its findings here.
        for (platform::Finding& f : out.listFindings) {
            f.file = tapePath;
        }
    } else if (list.status != platform::FileRead::Missing) {
        out.error = readFailure(tapePath, list);
        return out;
    }
    out.ok = true;
    return out;
}

// Works by trial: the route is written to memory and the result parsed. Only findings of Error
// severity are kept, so a route with mere warnings can still be saved.
platform::Findings refusalOf(const RouteData::Route& route) {
    QByteArray bytes;
    QString error;
    if (!route.writeFareFile(&bytes, &error)) {
        return {platform::finding(platform::Severity::Error, error)};
    }
    platform::Findings out;
    for (const platform::Finding& f : FareFile::parse(bytes, 0).findings) {
        if (f.severity == platform::Severity::Error) {
            out.push_back(f);
        }
    }
    return out;
}

SaveResult writeRoute(const RouteData::Route& route, const RouteOnDisk& disk,
                      const RouteFiles& files) {
    SaveResult out;
    if (!files.isSet()) {
        out.error = QStringLiteral("系統の番号は 0 から %1 までです").arg(kMaxRouteNumber);
        return out;
    }
    // Comes before the list is built or a path looked up, so a refused route leaves both files
    // alone.
    out.refusal = refusalOf(route);
    if (!out.refusal.empty()) {
        out.error = QStringLiteral("運賃表示器はこの路線を読み込めないため、保存しませんでした：%1")
                        .arg(out.refusal.front().message);
        return out;
    }
    // The fare file is the route's in every case: the names keep their bytes
    // in the stops, and bytes after the last record, which the unit ignores,
    // are left out as tocsv leaves them out.
    QByteArray fare;
    QString fareError;
    route.writeFareFile(&fare, &fareError); // cannot fail: refusalOf wrote it
    const QString farePath = files.farePath();
    const QString tapePath = files.tapePath();
    QByteArray list;
    bool writeList = true;
    // The list bytes stay empty here. With a file at tapePath that file is emptied; with none, no
    // list is created.
    if (route.announcements.empty()) {
        writeList = QFileInfo::exists(tapePath);
    } else if (disk.hasList && route.announcements == disk.route.announcements) {
        list = disk.listBytes;
    } else {
        QString error;
        // A failure here returns before the file set exists, so the fare file is not written
        // either.
        if (!route.writeAnnouncementList(&list, &error)) {
            out.error =
                QStringLiteral("放送データを書けないため、保存しませんでした：%1").arg(error);
            return out;
        }
    }
    // add only collects the files; commit writes them together, which is why both byte arrays must
    // be complete by now.
    platform::FileSet set;
    set.add(farePath, fare);
    if (writeList) {
        set.add(tapePath, list);
    }
    out.write = set.commit();
    if (!out.write.ok()) {
        out.error = QStringLiteral("保存できませんでした。ファイルはどれも元のままです：%1")
                        .arg(out.write.describe());
        return out;
    }
    out.written << farePath;
    if (writeList) {
        out.written << tapePath;
    }
    // The caller needs this record for its next save: compared with the old one, the new
    // announcements would look changed, or old bytes could be written back. An emptied list counts
    // as present, with no bytes.
    out.disk.route = route;
    out.disk.hasList = writeList;
    out.disk.listBytes = list;
    out.ok = true;
    return out;
}

} // namespace RouteEdit
