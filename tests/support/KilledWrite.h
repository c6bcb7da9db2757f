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
    bool decided = false; ///< the set's record had been placed

    /// The files end new after a recovery: the record was in place and no
    /// failed rename had turned the set back.
    bool endsNew() const {
        return decided && point != platform::WritePoint::TurnedBack &&
               point != platform::WritePoint::Restoring;
    }
};

/// Runs write in a child process that ends at once, as a kill would, at the
/// k-th point (from 0) that the project's writer reaches in it. With spoil,
/// every point goes to spoil until a set turns back, and only the points
/// from there on are counted.
inline KilledWrite killWriteAt(int k, const std::function<void()>& write,
                               const std::function<void(const platform::WriteEvent&)>& spoil = {}) {
    // The exit code tells the point, plus kDecided after the record.
    constexpr int kKilled = 100;
    constexpr int kDecided = 50;
    const int code = runInChild([&] {
        int seen = 0;
        bool counting = !spoil;
        bool decided = false;
        platform::setWriteHook([&](const platform::WriteEvent& e) {
            decided = decided || e.point == platform::WritePoint::Committed;
            if (!counting) {
                spoil(e);
                counting = e.point == platform::WritePoint::TurnedBack;
                if (!counting) {
                    return;
                }
            }
            if (seen++ == k) {
                ::_exit(kKilled + static_cast<int>(e.point) + (decided ? kDecided : 0));
            }
        });
        write();
        return 0;
    });
    KilledWrite result;
    result.ranThrough = code == 0;
    result.killed = code >= kKilled;
    if (result.killed) {
        result.decided = code >= kKilled + kDecided;
        result.point =
            static_cast<platform::WritePoint>(code - kKilled - (result.decided ? kDecided : 0));
    }
    return result;
}
