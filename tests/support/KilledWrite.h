#pragma once

#include "core/platform/FileSet.h"
#include "support/ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <map>
#include <unistd.h>

/// Every entry of a folder, hidden ones too, by name with its bytes
/// ("<folder>" for a folder): what a write left.
using FolderFiles = std::map<QString, QByteArray>;

inline FolderFiles folderFiles(const QString& folder) {
    FolderFiles files;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name));
        files[name] = QFileInfo(f.fileName()).isDir() ? QByteArray("<folder>")
                      : f.open(QIODevice::ReadOnly)   ? f.readAll()
                                                      : QByteArray("<unreadable>");
    }
    return files;
}

/// How a write run in a child process by killWriteAt() ended.
struct KilledWrite {
    bool killed = false;     ///< ended at the point asked for
    bool ranThrough = false; ///< reached its end first (false for both: the child failed)
    platform::WritePoint point = platform::WritePoint::TemporaryWritten;
    bool decided = false;    ///< the set's record had been placed
    bool turnedBack = false; ///< a failed rename had turned the set back

    /// The files end new after a recovery.
    bool endsNew() const { return decided && !turnedBack; }
};

/// Runs write in a child process that ends at once, as a kill would, at the
/// k-th point (from 0) that the project's writer reaches in it. With spoil,
/// every point goes to spoil until a set turns back, and only the points
/// from there on are counted.
inline KilledWrite killWriteAt(int k, const std::function<void()>& write,
                               const std::function<void(const platform::WriteEvent&)>& spoil = {}) {
    // The exit code tells the point, plus a flag for each of the two states.
    constexpr int kKilled = 100;
    constexpr int kDecided = 20;
    constexpr int kTurnedBack = 40;
    const int code = runInChild([&] {
        int seen = 0;
        bool counting = !spoil;
        int state = 0;
        platform::setWriteHook([&](const platform::WriteEvent& e) {
            state |= e.point == platform::WritePoint::Committed ? kDecided : 0;
            state |= e.point == platform::WritePoint::TurnedBack ? kTurnedBack : 0;
            if (!counting) {
                spoil(e);
                counting = e.point == platform::WritePoint::TurnedBack;
                if (!counting) {
                    return;
                }
            }
            if (seen++ == k) {
                ::_exit(kKilled + static_cast<int>(e.point) + state);
            }
        });
        write();
        return 0;
    });
    KilledWrite result;
    result.ranThrough = code == 0;
    result.killed = code >= kKilled;
    if (result.killed) {
        int rest = code - kKilled;
        result.turnedBack = rest >= kTurnedBack;
        rest -= result.turnedBack ? kTurnedBack : 0;
        result.decided = rest >= kDecided;
        rest -= result.decided ? kDecided : 0;
        result.point = static_cast<platform::WritePoint>(rest);
    }
    return result;
}
