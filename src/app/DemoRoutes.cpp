/*
 * Decides whether a run falls back on the demo routes and words the two notes that tell the user
 * so.
 */
#include "app/DemoRoutes.h"

#include "core/route/RouteCatalog.h"

#include <QDir>
#include <QStringList>

namespace DemoRoutes {

namespace {

bool holdsRoutes(const QString& folder) {
    // The empty name is ruled out first, because a QDir of an empty path means the current folder,
    // whose routes would then be counted.
    return !folder.isEmpty() && QDir(folder).exists() && !RouteCatalog::list(folder).empty();
}

} // namespace

Choice choose(const QString& dataFolderForRun, const Settings::FolderInfo& options,
              const QString& currentFolder, const QString& demoFolder) {
    if (!dataFolderForRun.isEmpty() || !options.fareFolder.isEmpty() ||
        holdsRoutes(currentFolder) || !holdsRoutes(demoFolder)) {
        return {};
    }
    // An announcement folder named in the options is kept by returning an empty one.
    return {demoFolder, options.tapeFolder.isEmpty() ? demoFolder : QString()};
}

QString stripNote() {
    return QStringLiteral("付属のデモ用データで運行します");
}

QString fullNote(const QString& demoFolder) {
    QStringList routes;
    for (const RouteCatalog::Entry& route : RouteCatalog::list(demoFolder)) {
        routes << route.route;
    }
    return QStringLiteral(
               "運賃データのフォルダが設定されておらず、現在のフォルダにも系統がないため、"
               "付属のデモ用データ（系統 %1）を使います：%2")
        .arg(routes.join(QStringLiteral("、")), QDir::toNativeSeparators(demoFolder));
}

} // namespace DemoRoutes
