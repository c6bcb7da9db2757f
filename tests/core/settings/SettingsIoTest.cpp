/*
 * Runs reads, saves and moves of settings files through SettingsIo on real files in a temporary
 * folder. A test lays out files, links or FIFOs with the fixture's helpers, makes the call, and
 * compares the bytes and the folder's listing with what should remain. Refusals are checked by
 * number: numberOf turns a thrown RunError into its number and a plain return into 0. Calls that
 * might hang, be killed, or need other limits or another user go through runInChild, which gives
 * back the lambda's result or, after a deadly signal, the negative signal number.
 */
#include "core/settings/SettingsIo.h"

#include "core/platform/RunError.h"
#include "core/settings/SettingsFile.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace err = platform::err;

SettingsIo::Format format() {
    return SettingsFile::fileFormat();
}

/// The error number the call throws, 0 when it returns.
template <class Call> int numberOf(Call call) {
    try {
        call();
        // Success shares the scale with the errors, so a case table can list 0 beside real
        // numbers. Exceptions of other types are not caught and cannot pass for a refusal.
        return 0;
    } catch (const platform::RunError& e) {
        return e.number();
    }
}

// Every TEST_F gets its own instance and so its own empty folder, deleted with it. That is why
// entries() can be compared with a complete list of names.
class SettingsIoTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("417.in4")); }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A failed ASSERT leaves only this helper, not the test that called it: the test is marked as
    // failed but runs on. The content is flushed when f is destroyed.
    static void put(const QString& at, const QByteArray& bytes) {
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A file that cannot be opened gives the same empty array as an empty one, so compare with
    // content that is not empty if a missing file is to be noticed.
    static QByteArray bytesOf(const QString& at) {
        QFile f(at);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden and System bring in dot files, FIFOs and broken links, which a plain listing would
    // leave out, so a stray file of a save cannot go unseen.
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    static void makeFifo(const QString& at) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
    }

    QTemporaryDir dir;
    // Encoded default settings, the content most saves here write. Under a temporary name it also
    // serves as content that a save recognises as a leftover.
    const QByteArray fresh = SettingsFile::encode(Settings::SettingsBuffer{});
};

// readFile judges kind and size, not content: kMaxFileSize bytes of 'x' pass, one byte more is
// kBadFileFormat. An empty file counts as missing. A link is judged by its target, so the one to
// good is read and the one to /dev/zero is refused.
TEST_F(SettingsIoTest, OnlyARegularFileIsReadAndNeverBeyondWhatTheFormatAllows) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    makeFifo(file("fifo"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("zero")));
    put(file("empty"), {});
    put(file("good"), fresh);
    put(file("long"), QByteArray(SettingsFile::kMaxFileSize + 1, 'x'));
    put(file("longest"), QByteArray(SettingsFile::kMaxFileSize, 'x'));
    ASSERT_TRUE(QFile::link(file("good"), file("link")));
    struct Case {
        const char* name;
        int number;
    } const cases[] = {
        {"fifo", err::kPathFileAccess},
        {"zero", err::kPathFileAccess},
        {"folder", err::kPathFileAccess},
        {"missing", err::kFileNotFound},
        {"gone/417.in4", err::kFileNotFound},
        {"empty", err::kFileNotFound},
        {"long", err::kBadFileFormat},
        {"longest", 0},
        {"good", 0},
        {"link", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child of its own: a reader that waits on the FIFO or reads the
        // endless device must not take the tests down with it.
        const int outcome = runInChild([&] {
            const int number =
                numberOf([&] { SettingsIo::readFile(file(c.name), SettingsFile::kMaxFileSize); });
            if (number != c.number) {
                // An EXPECT failing in the child would not be counted by the parent, so the
                // verdict travels as the return value and the details go to stderr.
                std::fprintf(stderr, "%s: error %d\n", c.name, number);
            }
            return number == c.number ? 0 : 1;
        });
        EXPECT_EQ(outcome, 0);
    }
    EXPECT_EQ(SettingsIo::readFile(file("link"), SettingsFile::kMaxFileSize), fresh);
    // An empty name has its own number and is not reported as a missing file.
    EXPECT_EQ(numberOf([] { SettingsIo::readFile(QString(), 10); }), err::kBadFileName);
}

TEST_F(SettingsIoTest, AFileSizeLimitIsAFullDiskThatKeepsTheOldFile) {
    const QByteArray old = QByteArray("old settings") + QByteArray(600, '\x01');
    put(path(), old);
    // The signal of the limit keeps its usual effect, ending the process,
    // unless the save deals with it; hence a child.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{16}, rlim_t{300}}) {
        SCOPED_TRACE(limit);
        const int outcome = runInChild([&] {
            // An ignored signal stays ignored in a child, which would hide a save that does not
            // deal with it, so the default is set explicitly.
            std::signal(SIGXFSZ, SIG_DFL);
            const int number = underFileSizeLimit(limit, [&] {
                return numberOf([&] { SettingsIo::writeFile(path(), fresh, format()); });
            });
            std::fprintf(stderr, "error %d\n", number);
            return number == err::kDiskFull ? 0 : 1;
        });
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(bytesOf(path()), old);
        // A single entry means the failed save left no temporary file behind.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("417.in4")});
    }
}

// A folder the user may not write to, as a user who is not root (root may
// write anywhere): the save is refused with 70 and the old file stays.
TEST_F(SettingsIoTest, AReadOnlyFolderRefusesTheSaveAndKeepsTheOldFile) {
    const QString folder = file("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + QStringLiteral("/417.in4");
    const QByteArray old = QByteArray("old settings") + QByteArray(600, '\x01');
    put(target, old);
    // Readable and enterable by everyone, so that the unprivileged user
    // reaches the folder; writable by no one.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // Comes after put, because with 0555 a user other than root could no longer create the file.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const int outcome = runInChild([&] {
        if (!dropRootInChild()) {
            // 2 marks a set-up that failed, apart from 1 for a wrong error number.
            return 2;
        }
        const int number = numberOf([&] { SettingsIo::writeFile(target, fresh, format()); });
        std::fprintf(stderr, "error %d\n", number);
        return number == err::kPermissionDenied ? 0 : 1;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder is made writable again before any check, since otherwise a user other than root
    // could not delete the file in it when the fixture cleans up.
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(bytesOf(target), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"417.in4"});
}

// A save killed after its content is written and before it takes the old
// file's place: the old file is whole, what was written is a leftover, and
// the next save puts its own content in place and removes the leftover.
TEST_F(SettingsIoTest, ASaveKilledBeforeItsRenameLeavesTheOldFileAndALeftover) {
    const QByteArray old = QByteArray("old settings") + QByteArray(600, '\x01');
    put(path(), old);
    Settings::SettingsBuffer changed;
    // Makes next differ from fresh, so the bytes tell which of the two saves wrote a file.
    changed.folderInfo.fareFolder = QStringLiteral("/srv/運賃");
    const QByteArray next = SettingsFile::encode(changed);
    const int outcome = runInChild([&] {
        if (!killAtRenameInChild()) {
            return 2;
        }
        SettingsIo::writeFile(path(), next, format());
        return 1; // the rename let it through
    });
    // Killed by SIGSYS at the rename. The lambda's own results, 1 and 2, are positive and cannot
    // be confused with it.
    EXPECT_EQ(outcome, -SIGSYS);
    EXPECT_EQ(bytesOf(path()), old);
    const QStringList left = SettingsIo::leftovers(path(), format());
    // Must be an ASSERT: left.front() below needs an element.
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(bytesOf(left.front()), next);

    SettingsIo::writeFile(path(), fresh, format());
    EXPECT_EQ(bytesOf(path()), fresh);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("417.in4")});
}

TEST_F(SettingsIoTest, ASaveRemovesTheLeftoversOfCutOffSavesAndNothingElse) {
    put(path(), QByteArray("old"));
    // What a save killed between naming its file and putting it in place
    // leaves: a whole settings file under a temporary name.
    put(file("417.in4.AbC123"), fresh);
    // Different settings from those being saved: a leftover is recognised by being a valid
    // settings file, not by matching the new content.
    put(file("417.in4.x9Y8z7"), SettingsFile::encode([] {
            Settings::SettingsBuffer b;
            b.folderInfo.fareFolder = QStringLiteral("/srv");
            return b;
        }()));
    // Not leftovers: other names, other content, not a regular file.
    put(file("417.in4.backup"), QByteArray("my notes"));
    // The next names hold valid content and stay because of the name alone: five, seven or three
    // characters after the dot, another base name, or a hyphen among the six.
    put(file("417.in4.AbC12"), fresh);
    put(file("417.in4.AbC1234"), fresh);
    put(file("417.in4.bad"), fresh);
    put(file("418.in4.AbC123"), fresh);
    put(file("417.in4.Zz-123"), fresh);
    // Name and content would both fit here; being a link is what keeps it.
    ASSERT_TRUE(QFile::link(file("417.in4.AbC12"), file("417.in4.LnK001")));

    SettingsIo::writeFile(path(), fresh, format());

    EXPECT_EQ(bytesOf(path()), fresh);
    // The order is that of QDir::Name, which is case-sensitive: capitals sort before small
    // letters, so Zz-123 precedes backup.
    EXPECT_EQ(entries(),
              (QStringList{"417.in4", "417.in4.AbC12", "417.in4.AbC1234", "417.in4.LnK001",
                           "417.in4.Zz-123", "417.in4.backup", "417.in4.bad", "418.in4.AbC123"}));
}

// Each case prepares path(), saves fresh over it and checks the result. Only a link to a regular
// file is followed; a FIFO, or a link to one, gives way to a regular file.
TEST_F(SettingsIoTest, ASaveWritesThroughALinkToAFileAndReplacesAnythingElse) {
    const QByteArray old = QByteArray(700, 'o');
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;
    } const cases[] = {
        {"a link to a file",
         [&] {
             put(file("real.in4"), old);
             ASSERT_TRUE(QFile::link(file("real.in4"), path()));
         },
         [&] {
             EXPECT_TRUE(QFileInfo(path()).isSymLink());
             EXPECT_EQ(bytesOf(file("real.in4")), fresh);
         }},
        {"a link to a FIFO",
         [&] {
             makeFifo(file("fifo"));
             ASSERT_TRUE(QFile::link(file("fifo"), path()));
         },
         [&] {
             EXPECT_FALSE(QFileInfo(path()).isSymLink());
             EXPECT_EQ(bytesOf(path()), fresh);
             struct stat st {};
             // lstat looks at the entry without opening it; opening a FIFO could block.
             ASSERT_EQ(::lstat(QFile::encodeName(file("fifo")).constData(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {"a FIFO", [&] { makeFifo(path()); }, [&] { EXPECT_EQ(bytesOf(path()), fresh); }},
        {"a file of the operator's permissions",
         [&] {
             put(path(), old);
             QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup);
         },
         [&] {
             EXPECT_EQ(bytesOf(path()), fresh);
             struct stat st {};
             ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
             // Owner read and write (0600) plus group read (0040). The save must carry this mode
             // over to the file that takes the old one's place.
             EXPECT_EQ(st.st_mode & 0777, 0640u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case, since a link or FIFO cannot be made under a name that exists.
        // Removing a link leaves its target, which is listed by itself.
        for (const QString& name : entries()) {
            QFile::remove(dir.filePath(name));
        }
        c.make();
        SettingsIo::writeFile(path(), fresh, format());
        c.check();
    }
}

// A folder in the file's place is refused and stays. A missing parent folder is kPathNotFound
// here, whereas readFile reports kFileNotFound for it.
TEST_F(SettingsIoTest, WhatCannotBeWrittenIsToldByItsNumber) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("417.in4")));
    EXPECT_EQ(numberOf([&] { SettingsIo::writeFile(path(), fresh, format()); }),
              err::kPathFileAccess);
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(numberOf([&] { SettingsIo::writeFile(file("gone/417.in4"), fresh, format()); }),
              err::kPathNotFound);
    EXPECT_EQ(numberOf([&] { SettingsIo::writeFile(QString(), fresh, format()); }),
              err::kBadFileName);
    // Neither a temporary file nor the folder "gone" was created by the refused saves.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("417.in4")});
}

// The first free name is taken: .bad, then .bad2. With nothing left to move, the result is an
// empty string and not an exception.
TEST_F(SettingsIoTest, ABadFileIsMovedAsideWithoutOverwritingAnEarlierOne) {
    put(path(), QByteArray("first"));
    EXPECT_EQ(SettingsIo::moveAside(path()), path() + QStringLiteral(".bad"));
    put(path(), QByteArray("second"));
    EXPECT_EQ(SettingsIo::moveAside(path()), path() + QStringLiteral(".bad2"));
    EXPECT_EQ(bytesOf(path() + QStringLiteral(".bad")), QByteArray("first"));
    EXPECT_EQ(bytesOf(path() + QStringLiteral(".bad2")), QByteArray("second"));
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_EQ(SettingsIo::moveAside(path()), QString());
}

} // namespace
