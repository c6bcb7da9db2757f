#pragma once

#include "core/settings/OptionRecords.h"

#include <QString>

/// The demo routes an installed copy brings (share/fare417/samples): a
/// first start from a folder without routes runs on them rather than on
/// nothing.
namespace DemoRoutes {

/// The folders of a run that is given no fare folder.
struct Choice {
    QString fareFolder; ///< empty: the run keeps its folders
    QString tapeFolder; ///< empty: the run keeps its announcement folder
};

/// The demo folder as the run's fare folder when nothing names one: no
/// --data (dataFolderForRun empty), no fare folder in the options, no route
/// in the current folder, and demoFolder holds routes. The announcement
/// folder goes with it when the options name none, so that the demo routes
/// speak too.
Choice choose(const QString& dataFolderForRun, const Settings::FolderInfo& options,
              const QString& currentFolder, const QString& demoFolder);

/// The line the run shows once on the display's strip when it uses the demo
/// routes, and the longer one it writes on standard error, naming the folder.
QString stripNote();
QString fullNote(const QString& demoFolder);

} // namespace DemoRoutes
