#include "app/StartChecks.h"

#include "core/platform/Fonts.h"
#include "ui/common/MsgBox.h"
#include "ui/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace StartChecks {

// Qt 6 on Unix takes every file name as UTF-8, and bytes that are not UTF-8
// become U+FFFD: such a name never comes back to its bytes (QFile::decodeName
// then encodeName), so Qt can neither find the program's folder nor open a
// file in it, and the settings beside the program could be neither read nor
// written. Taking raw names through every file access of the project would
// be a second file layer for a rare case; the settings go instead to the
// user's configuration folder, where they are kept from run to run, and
// nothing in the program's folder is touched. The note says where they are
// and how the folder gets a name that keeps them beside the program again.
SettingsPlace settingsPlaceFor(const QByteArray& programPath, const QString& configFolder) {
    const QString asText = QFile::decodeName(programPath);
    if (programPath.isEmpty() || QFile::encodeName(asText) == programPath) {
        return {};
    }
    const QFileInfo program(asText);
    SettingsPlace place;
    place.settingsFile =
        QDir(configFolder).filePath(program.completeBaseName() + QStringLiteral(".in4"));
    place.note = QStringLiteral("このプログラムのフォルダの名前が UTF-8 ではないため、"
                                "設定ファイルをプログラムの隣に置けません:\n") +
                 QDir::toNativeSeparators(program.absolutePath()) +
                 QStringLiteral("\n設定は次のファイルに読み書きします:\n") +
                 QDir::toNativeSeparators(place.settingsFile) +
                 QStringLiteral("\nプログラムの隣の設定ファイルは読みも書きもしません。"
                                "プログラムの隣に戻すには、フォルダの名前を UTF-8 に直してください"
                                "（例: convmv -f cp932 -t utf8 --notest フォルダ）。");
    return place;
}

QByteArray programPath() {
    QByteArray path(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), static_cast<size_t>(path.size()));
    if (n <= 0 || n >= path.size()) {
        return QByteArray();
    }
    path.truncate(n);
    return path;
}

void tell(const QString& note, const QString& title, bool showBox) {
    std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
    std::fflush(stderr);
    // Told already on standard error, it is not one of the run's unanswered
    // boxes: a capture goes on.
    if (showBox && !platform::nobodyWaits()) {
        platform::MsgBox(note, platform::vbOKOnly + platform::vbExclamation, title);
    }
}

void run(bool settingsFileGiven) {
    if (const QString note = fonts::missingJapaneseFontNote(); !note.isEmpty()) {
        // Readable without the missing face, unlike the application's title.
        tell(note, QStringLiteral("417"), true);
    }
    if (settingsFileGiven) {
        return;
    }
    const SettingsPlace place = settingsPlaceFor(
        programPath(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    if (place.settingsFile.isEmpty()) {
        return;
    }
    Settings::setSettingsFile(place.settingsFile);
    // Once: the box comes until the first exit has written the settings
    // there; standard error has it at every start.
    tell(place.note, QString(), !QFileInfo::exists(place.settingsFile));
}

} // namespace StartChecks
