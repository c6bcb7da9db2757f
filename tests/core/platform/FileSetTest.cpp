#include "core/platform/FileSet.h"

#include "support/ChildProcess.h"
#include "support/KilledWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using platform::WriteEvent;
using platform::WritePoint;
using platform::WriteResult;
using platform::WriteStep;
using platform::writeTarget;

void put(const QString& folder, const FolderFiles& files) {
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : files) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
}

std::string show(const FolderFiles& files) {
    std::string text;
    for (const auto& [name, bytes] : files) {
        text += name.toStdString() + "=" + bytes.left(20).toStdString() + " ";
    }
    return text;
}

/// A write of a few files into one or two folders, with what the folders
/// hold before and what they must hold after it.
struct Scenario {
    const char* what;
    FolderFiles oldA, oldB;
    struct Out {
        int folder; ///< 0: A, 1: B
        const char* name;
        QByteArray bytes;
    };
    std::vector<Out> writes;

    FolderFiles expected(int folder, bool isNew) const {
        FolderFiles files = folder == 0 ? oldA : oldB;
        if (isNew) {
            for (const Out& o : writes) {
                if (o.folder == folder) {
                    files[QString::fromUtf8(o.name)] = o.bytes;
                }
            }
        }
        return files;
    }
};

const Scenario kScenarios[] = {
    {"three files in one folder, one of them new",
     {{"5.hy3", "old fare file"}, {"5tp.csv", "old list"}, {"notes.txt", "mine"}},
     {},
     {{0, "5.hy3", QByteArray(3000, 'f')}, {0, "5tp.csv", "new list"}, {0, "readings.csv", "r"}}},
    {"files in two folders",
     {{"5.hy3", "old fare file"}},
     {{"5tp.csv", "old list"}},
     {{0, "5.hy3", "new fare file"}, {1, "5tp.csv", "new list"}, {1, "readings.csv", "r"}}},
    {"one file", {{"5.hy3", "old fare file"}}, {}, {{0, "5.hy3", "new fare file"}}},
};

class FileSetTest : public ::testing::Test {
protected:
    QString a() const { return dir.filePath(QStringLiteral("a")); }
    QString b() const { return dir.filePath(QStringLiteral("b")); }
    QString folder(int n) const { return n == 0 ? a() : b(); }

    void reset(const Scenario& s) {
        put(a(), s.oldA);
        put(b(), s.oldB);
    }
    WriteResult write(const Scenario& s) const {
        platform::FileSet set;
        for (const Scenario::Out& o : s.writes) {
            set.add(QDir(folder(o.folder)).filePath(QString::fromUtf8(o.name)), o.bytes);
        }
        return set.commit();
    }
    QTemporaryDir dir;
};

TEST_F(FileSetTest, EveryFileTakesItsNewContentAndNothingElseStays) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.what);
        reset(s);
        QFile::setPermissions(QDir(a()).filePath(QStringLiteral("5.hy3")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup);
        const WriteResult r = write(s);
        ASSERT_TRUE(r.ok()) << r.describe().toStdString();
        EXPECT_EQ(folderFiles(a()), s.expected(0, true)) << show(folderFiles(a()));
        EXPECT_EQ(folderFiles(b()), s.expected(1, true)) << show(folderFiles(b()));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(QDir(a()).filePath(QStringLiteral("5.hy3"))), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u); // the old file's permissions
    }
}

// The disk fills (a file-size limit: EFBIG) at the first file or at the
// last, larger one: every old file stays byte for byte, no temporary file
// is left, and the result names the file and the reason.
TEST_F(FileSetTest, AFullDiskKeepsEveryOldFileAndSaysWhichFileAndWhy) {
    const Scenario& s = kScenarios[0];
    for (const auto& [limit, failing] :
         {std::pair{rlim_t{0}, "5.hy3"}, std::pair{rlim_t{100}, "5.hy3"},
          std::pair{rlim_t{2999}, "5.hy3"}}) {
        SCOPED_TRACE(limit);
        reset(s);
        const QString expected = QDir(a()).filePath(QString::fromUtf8(failing)) +
                                 QStringLiteral(": writing failed: ") + qt_error_string(EFBIG);
        const int code = runInChild([&] {
            std::signal(SIGXFSZ, SIG_DFL); // the writer must keep it from ending the process
            const WriteResult r = underFileSizeLimit(limit, [&] { return write(s); });
            std::fprintf(stderr, "%s\n", qPrintable(r.describe()));
            return r.error == EFBIG && r.step == WriteStep::Write && r.describe() == expected ? 0
                                                                                              : 1;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(folderFiles(a()), s.expected(0, false)) << show(folderFiles(a()));
    }
    // The last file fails where the first two fit.
    const Scenario late{"late",
                        {{"x", "old x"}, {"y", "old y"}},
                        {},
                        {{0, "x", "1"}, {0, "y", "2"}, {0, "z", QByteArray(500, 'z')}}};
    reset(late);
    const int code = runInChild([&] {
        const WriteResult r = underFileSizeLimit(100, [&] { return write(late); });
        return r.error == EFBIG && r.file == QDir(a()).filePath(QStringLiteral("z")) ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folderFiles(a()), late.expected(0, false)) << show(folderFiles(a()));
}

// Two writes on two threads, the first ending while the second is still
// writing: the second still meets the file-size limit as a failed write,
// not as the signal that ends the process.
TEST_F(FileSetTest, WritesOnTwoThreadsKeepTheFileSizeSignalAwayUntilTheLastEnds) {
    reset(kScenarios[0]);
    // In two folders, since a write holds a lock on its folder.
    const QString small = QDir(b()).filePath(QStringLiteral("small"));
    const QString first = QDir(a()).filePath(QStringLiteral("first"));
    const QString large = QDir(a()).filePath(QStringLiteral("large"));
    const int code = runInChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        std::promise<void> secondWaits;
        std::promise<void> firstEnded;
        std::shared_future<void> firstEndedSeen = firstEnded.get_future().share();
        std::thread second;
        WriteResult late;
        // The first write, on this thread, waits in its midst until the
        // second has written its first file; the second then waits until
        // the first has ended before it writes its large one.
        platform::setWriteHook([&](const WriteEvent& e) {
            if (e.point != WritePoint::TemporaryWritten) {
                return;
            }
            if (e.target == writeTarget(small)) {
                second = std::thread([&] {
                    platform::FileSet set;
                    set.add(first, "1");
                    set.add(large, QByteArray(500, 'l'));
                    late = set.commit();
                });
                secondWaits.get_future().wait();
            } else if (e.target == writeTarget(first)) {
                secondWaits.set_value();
                firstEndedSeen.wait();
            }
        });
        const WriteResult early = underFileSizeLimit(100, [&] {
            platform::FileSet set;
            set.add(small, "s");
            const WriteResult r = set.commit();
            firstEnded.set_value();
            second.join();
            return r;
        });
        platform::setWriteHook({});
        std::fprintf(stderr, "%s | %s\n", qPrintable(early.describe()),
                     qPrintable(late.describe()));
        return early.ok() && late.error == EFBIG && late.file == writeTarget(large) ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folderFiles(a()), kScenarios[0].expected(0, false)) << show(folderFiles(a()));
    EXPECT_EQ(folderFiles(b()), (FolderFiles{{QStringLiteral("small"), "s"}}));
}

TEST_F(FileSetTest, WhatCannotBeWrittenIsRefusedBeforeAnyFileIsTouched) {
    const Scenario& s = kScenarios[0];
    struct Case {
        const char* what;
        const char* name; ///< of the second file
        int error;
        std::function<void()> make;
    } const cases[] = {
        {"a folder under the name", "5tp.csv", EISDIR,
         [&] {
             QFile::remove(QDir(a()).filePath(QStringLiteral("5tp.csv")));
             QDir(a()).mkdir(QStringLiteral("5tp.csv"));
         }},
        {"no such folder", "gone/5tp.csv", ENOENT, [] {}},
        {"a file as the folder", "notes.txt/5tp.csv", ENOTDIR, [] {}},
        {"one file twice", "5.hy3", EINVAL, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(s);
        c.make();
        const FolderFiles before = folderFiles(a());
        platform::FileSet set;
        set.add(QDir(a()).filePath(QStringLiteral("5.hy3")), "new");
        set.add(QDir(a()).filePath(QString::fromUtf8(c.name)), "new");
        const WriteResult r = set.commit();
        EXPECT_EQ(r.error, c.error) << r.describe().toStdString();
        EXPECT_EQ(r.step, WriteStep::Prepare);
        EXPECT_EQ(folderFiles(a()), before);
    }

    // A file its owner made read-only, as a user who is not root.
    reset(s);
    const QString locked = QDir(a()).filePath(QStringLiteral("5tp.csv"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(QDir(a()).filePath(QStringLiteral("5.hy3")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadOther | QFileDevice::WriteOther);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(a()).constData(), 0777), 0);
    const int code = runInChild([&] {
        if (!dropRootInChild()) {
            return 2;
        }
        const WriteResult r = write(s);
        return r.error == EACCES && r.file == locked ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folderFiles(a()), s.expected(0, false));
}

// A rename that fails part way (here the second file's temporary file is
// taken away) puts back the old files that were already replaced and
// removes the new one that had no old file.
TEST_F(FileSetTest, AFailedRenamePutsEveryOldFileBack) {
    const Scenario& s = kScenarios[0];
    for (int failing : {0, 1, 2}) {
        SCOPED_TRACE(failing);
        reset(s);
        platform::setWriteHook([failing](const WriteEvent& e) {
            if (e.point == WritePoint::Renaming && e.index == failing) {
                QFile::remove(e.temporary);
            }
        });
        const WriteResult r = write(s);
        platform::setWriteHook({});
        EXPECT_EQ(r.step, WriteStep::Rename);
        EXPECT_EQ(r.error, ENOENT);
        EXPECT_EQ(r.file, QDir(a()).filePath(QString::fromUtf8(s.writes[failing].name)));
        EXPECT_EQ(folderFiles(a()), s.expected(0, false)) << show(folderFiles(a()));
    }
}

// A write ended at any of its points (a kill, a power cut) leaves the
// folders, once the next write into them or a recovery has run, with every
// old file or, from the moment the record is in place, every new file, and
// nothing of the write beside them. The recovery itself may be ended at any
// point too.
TEST_F(FileSetTest, AKillAtAnyPointEndsWithAllOldOrAllNewFiles) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.what);
        // The folders after the next write into the first of them (or a
        // recovery there) and a recovery of the other.
        const auto settleAndCheck = [&](int k, bool isNew) {
            const int first = k % 2;
            FolderFiles expected[2] = {s.expected(0, isNew), s.expected(1, isNew)};
            if (k % 3 == 0) {
                platform::FileSet next;
                next.add(QDir(folder(first)).filePath(QStringLiteral("note.txt")), "later");
                ASSERT_TRUE(next.commit().ok());
                expected[first][QStringLiteral("note.txt")] = "later";
            } else {
                ASSERT_TRUE(platform::recover(folder(first)).ok());
            }
            ASSERT_TRUE(platform::recover(folder(1 - first)).ok());
            EXPECT_EQ(folderFiles(a()), expected[0]) << show(folderFiles(a()));
            EXPECT_EQ(folderFiles(b()), expected[1]) << show(folderFiles(b()));
        };
        int points = 0;
        for (int k = 0;; ++k) {
            SCOPED_TRACE(k);
            reset(s);
            const KilledWrite at = killWriteAt(k, [&] { write(s); });
            ASSERT_TRUE(at.killed || at.ranThrough);
            if (at.ranThrough) {
                break;
            }
            SCOPED_TRACE(static_cast<int>(at.point));
            ++points;
            settleAndCheck(k, at.endsNew());
            if (!at.endsNew()) {
                continue;
            }
            // The recovery of a set that ends new, itself ended at each of
            // its points.
            for (int j = 0;; ++j) {
                SCOPED_TRACE(j);
                reset(s);
                ASSERT_TRUE(killWriteAt(k, [&] { write(s); }).killed);
                const KilledWrite recovery =
                    killWriteAt(j, [&] { platform::recover(folder(j % 2)); });
                ASSERT_TRUE(recovery.killed || recovery.ranThrough);
                settleAndCheck(k, true);
                if (recovery.ranThrough) {
                    break;
                }
            }
        }
        // Each file is written, kept and renamed; each folder has its record.
        EXPECT_GE(points, 2 * static_cast<int>(s.writes.size()));
    }
}

// A write whose rename fails turns back: ended at any point from there, it
// ends with every old file.
TEST_F(FileSetTest, AKillWhileOldFilesComeBackEndsWithAllOldFiles) {
    for (const Scenario& s : {kScenarios[0], kScenarios[1]}) {
        SCOPED_TRACE(s.what);
        const auto spoil = [](const WriteEvent& e) {
            if (e.point == WritePoint::Renaming && e.index == 2) {
                QFile::remove(e.temporary);
            }
        };
        int points = 0;
        for (int k = 0;; ++k) {
            reset(s);
            const KilledWrite at = killWriteAt(
                k, [&] { write(s); }, spoil);
            ASSERT_TRUE(at.killed || at.ranThrough);
            if (at.ranThrough) {
                break;
            }
            ++points;
            EXPECT_TRUE(at.decided && at.turnedBack);
            ASSERT_TRUE(platform::recover(b()).ok());
            ASSERT_TRUE(platform::recover(a()).ok());
            EXPECT_EQ(folderFiles(a()), s.expected(0, false)) << k << " " << show(folderFiles(a()));
            EXPECT_EQ(folderFiles(b()), s.expected(1, false)) << k << " " << show(folderFiles(b()));
        }
        // Turned back, each old file put back, each folder's record or pointer gone.
        const bool twoFolders = std::any_of(s.writes.begin(), s.writes.end(),
                                            [](const Scenario::Out& o) { return o.folder == 1; });
        EXPECT_EQ(points, 1 + static_cast<int>(s.writes.size()) + (twoFolders ? 2 : 1));
    }
}

// What the writer names its files and nothing else is tidied away: a
// temporary file or a second name that no record claims, a record that is
// not whole. Files of other programs stay, also when named alike.
TEST_F(FileSetTest, TidyingTakesOnlyTheWritersOwnLeftovers) {
    const FolderFiles others{
        {".5.hy3.Ab12Cd.tmp", "another program's"}, {".5.hy3.417-Ab12C.tmp", "short"},
        {".5.hy3.417-Ab12Cd.tmp.x", "longer"},      {"5.hy3.417-Ab12Cd.tmp", "not hidden"},
        {".5.hy3.417-Ab1-Cd.old", "not random"},    {"5.hy3", "old"},
    };
    FolderFiles all = others;
    all[".5.hy3.417-Ab12Cd.tmp"] = "cut off";
    all[".readings.csv.417-x9Y8z7.old"] = "cut off";
    all[".417-files.AAAAAA.commit"] = "417 file set 1\ndirection forw";
    put(a(), all);
    ASSERT_TRUE(QFile::link(QDir(a()).filePath(QStringLiteral("5.hy3")),
                            QDir(a()).filePath(QStringLiteral(".link.417-LnK001.tmp"))));
    ASSERT_TRUE(platform::recover(a()).ok());
    FolderFiles expected = others;
    expected[".link.417-LnK001.tmp"] = "old";
    EXPECT_EQ(folderFiles(a()), expected) << show(folderFiles(a()));
    EXPECT_TRUE(platform::isTemporaryName(QStringLiteral(".5.hy3.417-Ab12Cd.tmp")));
    EXPECT_FALSE(platform::isTemporaryName(QStringLiteral(".5.hy3.Ab12Cd.tmp")));
}

// A write holds its folders' locks, so that a second writer's tidying
// cannot take the files of a write still running.
TEST_F(FileSetTest, AWriteHoldsItsFoldersUntilItEnds) {
    const Scenario& s = kScenarios[1];
    reset(s);
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        platform::setWriteHook([&](const WriteEvent& e) {
            if (e.point == WritePoint::Committed) {
                char c = 1;
                (void)!::write(ready[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            }
        });
        ::_exit(write(s).ok() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    for (const QString& f : {a(), b()}) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_DIRECTORY);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(fd);
    }
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) {
        ::close(fd);
    }
    EXPECT_EQ(folderFiles(a()), s.expected(0, true));
    EXPECT_EQ(folderFiles(b()), s.expected(1, true));
}

} // namespace
