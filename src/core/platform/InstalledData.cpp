#include "core/platform/InstalledData.h"

#include <QCoreApplication>
#include <QDir>

// The build gives the path from the installed programs' folder to the data
// folder; a build that does not keeps the usual layout of a prefix.
#ifndef FARE417_DATA_FROM_BIN
#define FARE417_DATA_FROM_BIN "../share/fare417"
#endif

namespace platform {

QString installedDataFolder() {
    return installedDataFolder(QCoreApplication::applicationDirPath());
}

QString installedDataFolder(const QString& programFolder) {
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(FARE417_DATA_FROM_BIN)));
}

QString installedSamplesFolder() {
    return QDir(installedDataFolder()).filePath(QStringLiteral("samples"));
}

QString installedVoiceFolder(const QString& programFolder) {
    return QDir(installedDataFolder(programFolder)).filePath(QStringLiteral("voice"));
}

} // namespace platform
