#include "core/platform/FileSet.h"

#include "core/platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
struct Words {
    Q_DECLARE_TR_FUNCTIONS(FileSet)
};

/// The random part of every name the writer makes: as many letters and
/// digits as Qt's own temporary files carry.
constexpr int kRandomLength = 6;
constexpr int kNameTries = 100;
const char kRandomChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

/// The writer's names carry its mark, so that a folder shared with other
/// programs (/tmp) loses none of their files to the tidying.
const QString kMark = QStringLiteral("417-");
const QString kTemporaryEnd = QStringLiteral(".tmp");
const QString kOldEnd = QStringLiteral(".old");
const QString kRecordStart = QStringLiteral(".417-files.");
/// A record's name tells which way its set ends: turning a set back is one
/// rename, which needs no room on a full disk.
const QString kForwardEnd = QStringLiteral(".commit");
const QString kBackEnd = QStringLiteral(".undo");

/// The longest file name the file systems of the platform take, in bytes.
constexpr qsizetype kMaxNameBytes = 255;
/// A record lists a few files; anything longer is not one.
constexpr qsizetype kMaxRecordBytes = 1 << 20;
const QByteArray kRecordHeading = "417 file set 1";
const QByteArray kRecordEndLine = "end";

/// Rounds of locking the folders that records name; more than a few means
/// records pointing on and on, which no write makes.
constexpr int kLockRounds = 8;

std::function<void(const WriteEvent&)>& writeHook() {
    static std::function<void(const WriteEvent&)> hook;
    return hook;
}

/// Who ignores the file-size signal, for the whole process: the first to
/// come sets it aside and the last to go puts it back, so that a write on
/// one thread never gives the signal back while another is still writing.
struct FileSizeSignalState {
    std::mutex mutex;
    int depth = 0;
    struct sigaction previous {};
};

FileSizeSignalState& fileSizeSignal() {
    static FileSizeSignalState state;
    return state;
}

void reach(WritePoint point, int index = 0, const QString& temporary = {},
           const QString& target = {}) {
    if (writeHook()) {
        writeHook()({point, index, temporary, target});
    }
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool lstatOf(const QString& path, struct stat& st) {
    return ::lstat(native(path).constData(), &st) == 0;
}

bool present(const QString& path) {
    struct stat st {};
    return lstatOf(path, st);
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

QString join(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

/// The folder as the file system names it, so that two spellings of one
/// folder are one folder; empty when it is not there.
QString canonicalFolder(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

QString randomPart() {
    QString part;
    for (int i = 0; i < kRandomLength; ++i) {
        part += QLatin1Char(kRandomChars[QRandomGenerator::global()->bounded(
            static_cast<int>(sizeof(kRandomChars) - 1))]);
    }
    return part;
}

bool isRandomPart(QStringView part) {
    return part.size() == kRandomLength && std::all_of(part.begin(), part.end(), [](QChar c) {
               return c.unicode() < 0x80 && std::isalnum(static_cast<unsigned char>(c.unicode()));
           });
}

/// "." + name + ".417-" + random + end, with name cut so that the whole
/// stays a file name the file system takes.
QString hiddenName(const QString& name, const QString& end) {
    const qsizetype room = kMaxNameBytes - 2 - kMark.size() - kRandomLength - end.size();
    QString kept = name;
    while (!kept.isEmpty() && native(kept).size() > room) {
        kept.chop(1);
    }
    return QLatin1Char('.') + kept + QLatin1Char('.') + kMark + randomPart() + end;
}

/// True when name is "." + something + ".417-" + random + end.
bool isHiddenName(const QString& name, const QString& end) {
    const qsizetype randomAt = name.size() - end.size() - kRandomLength;
    const qsizetype markAt = randomAt - kMark.size();
    return name.startsWith(QLatin1Char('.')) && name.endsWith(end) && markAt >= 3 &&
           name[markAt - 1] == QLatin1Char('.') &&
           QStringView(name).mid(markAt, kMark.size()) == kMark &&
           isRandomPart(QStringView(name).mid(randomAt, kRandomLength));
}

bool isRecordName(const QString& name) {
    const qsizetype end = name.size() - kRecordStart.size() - kRandomLength;
    return name.startsWith(kRecordStart) &&
           isRandomPart(QStringView(name).mid(kRecordStart.size(), kRandomLength)) &&
           ((end == kForwardEnd.size() && name.endsWith(kForwardEnd)) ||
            (end == kBackEnd.size() && name.endsWith(kBackEnd)));
}

/// Removes a file the writer made; one already gone is fine.
int removeFile(const QString& path) {
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

int renameFile(const QString& from, const QString& to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

void syncFolder(const QString& folder) {
    // A folder that cannot be synced still holds its names; some file
    // systems refuse fsync on a folder.
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

int writeAll(int fd, const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that takes nothing without an error is a full disk.
            return n < 0 ? errno : ENOSPC;
        }
        done += n;
    }
    return 0;
}

/// A new file while it is written: without a name where the file system has
/// such files, so that a kill leaves nothing; else under its temporary name.
/// It gets its temporary name once it is complete. Unless kept, the named
/// file is removed again when this goes.
class NewFile {
public:
    explicit NewFile(const QString& target) : m_target(target) {}
    ~NewFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_temporary.isEmpty() && !m_kept) {
            removeFile(m_temporary);
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    /// Writes bytes, with the given permissions when mode is not 0, flushes
    /// them to the disk, names the file and closes it.
    WriteResult write(const QByteArray& bytes, mode_t mode) {
        if (const int e = open(); e != 0) {
            return fail(WriteStep::Create, e);
        }
        if (const int e = writeAll(m_fd, bytes.constData(), bytes.size()); e != 0) {
            return fail(WriteStep::Write, e);
        }
        if (mode != 0) {
            // The old file's permissions; a failure leaves the usual ones and
            // is no reason to lose the write.
            (void)::fchmod(m_fd, mode);
        }
        if (::fsync(m_fd) != 0) {
            return fail(WriteStep::Sync, errno);
        }
        if (m_temporary.isEmpty()) {
            if (const int e = name(); e != 0) {
                return fail(WriteStep::Create, e);
            }
        }
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0) {
            return fail(WriteStep::Close, errno);
        }
        return {};
    }

    const QString& temporary() const { return m_temporary; }
    /// The caller takes the named file over.
    void keep() { m_kept = true; }

private:
    WriteResult fail(WriteStep step, int error) const { return {m_target, step, error}; }

    QString makeName() const {
        return join(folderOf(m_target), hiddenName(nameOf(m_target), kTemporaryEnd));
    }

    int open() {
        const QString folder = folderOf(m_target);
        m_fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return errno;
        }
        for (int i = 0; i < kNameTries; ++i) {
            const QString name = makeName();
            m_fd = ::open(native(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temporary = name;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    int name() {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int i = 0; i < kNameTries; ++i) {
            const QString name = makeName();
            const QByteArray to = native(name);
            // The first needs a privilege; the second a mounted /proc.
            if (::linkat(m_fd, "", AT_FDCWD, to.constData(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) ==
                    0) {
                m_temporary = name;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    bool m_kept = false;
};

/// Exclusive locks on folders, taken in one order so that two writers never
/// wait for each other; a lock goes with the process, so a kill frees it.
class FolderLocks {
public:
    FolderLocks() = default;
    ~FolderLocks() { release(); }
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    void lock(const std::set<QString>& folders) {
        std::set<std::pair<dev_t, ino_t>> seen;
        for (const QString& folder : folders) {
            m_held.insert(folder);
            const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            struct stat st {};
            // Two locks on one folder would wait for each other.
            if (::fstat(fd, &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) {
                ::close(fd);
                continue;
            }
            // A file system without locks is written without them.
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            m_fds.push_back(fd);
        }
    }

    void release() {
        for (const int fd : m_fds) {
            ::close(fd);
        }
        m_fds.clear();
        m_held.clear();
    }

    bool holds(const QString& folder) const { return m_held.count(folder) > 0; }

private:
    std::vector<int> m_fds;
    std::set<QString> m_held;
};

/// One file of a set as a record lists it.
struct Entry {
    QString target;
    QString temporary;
    QString old; ///< the old file's second name; empty when there was no old file
};

/// A record, or a pointer to the record in another folder. Both have the
/// set's name in each folder; only the record's end changes.
struct Record {
    QString folder;
    QString id; ///< the random part of the name
    bool back = false;
    QString recordFolder; ///< a pointer's: the folder of the record; empty for the record
    std::vector<Entry> entries;

    bool isPointer() const { return !recordFolder.isEmpty(); }
    QString nameIn(const QString& at, bool backward) const {
        return join(at, kRecordStart + id + (backward ? kBackEnd : kForwardEnd));
    }
    QString path() const { return nameIn(folder, back); }
    std::set<QString> folders() const {
        std::set<QString> all;
        for (const Entry& e : entries) {
            all.insert(folderOf(e.target));
        }
        return all;
    }
};

QByteArray field(const QString& path) {
    return path.isEmpty() ? QByteArray("-") : native(path).toPercentEncoding();
}

QString unfield(const QByteArray& text) {
    return text == "-" ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

QByteArray encode(const Record& r) {
    QByteArray text = kRecordHeading + '\n';
    text += r.isPointer() ? "record " + field(r.recordFolder) + '\n' : QByteArray("set\n");
    for (const Entry& e : r.entries) {
        text += "file " + field(e.target) + ' ' + field(e.temporary) + ' ' + field(e.old) + '\n';
    }
    return text + kRecordEndLine + '\n';
}

/// A name the writer made for the file, in the file's folder.
bool belongsTo(const QString& made, const QString& target, const QString& end) {
    return folderOf(made) == folderOf(target) && isHiddenName(nameOf(made), end);
}

std::optional<Record> decode(const QString& path, const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.takeFirst() != kRecordHeading || lines.takeLast() != "" ||
        lines.takeLast() != kRecordEndLine) {
        return std::nullopt;
    }
    Record r;
    const QString name = nameOf(path);
    r.folder = folderOf(path);
    r.id = name.mid(kRecordStart.size(), kRandomLength);
    r.back = name.endsWith(kBackEnd);
    const QList<QByteArray> kind = lines.takeFirst().split(' ');
    if (kind.size() == 2 && kind[0] == "record" && !r.back) {
        r.recordFolder = unfield(kind[1]);
    } else if (kind != QList<QByteArray>{"set"}) {
        return std::nullopt;
    }
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 4 || f[0] != "file") {
            return std::nullopt;
        }
        Entry e{unfield(f[1]), unfield(f[2]), unfield(f[3])};
        // Only files the writer names are ever renamed or removed for a
        // record, whatever a record says.
        if (!QFileInfo(e.target).isAbsolute() || !belongsTo(e.temporary, e.target, kTemporaryEnd) ||
            (!e.old.isEmpty() && !belongsTo(e.old, e.target, kOldEnd))) {
            return std::nullopt;
        }
        r.entries.push_back(e);
    }
    if (r.entries.empty()) {
        return std::nullopt;
    }
    return r;
}

std::optional<Record> readRecord(const QString& path) {
    const FileBytes file = readRegularFile(path, kMaxRecordBytes);
    if (file.status != FileRead::Ok || file.truncated) {
        return std::nullopt;
    }
    return decode(path, file.bytes);
}

/// The records and pointers in folder.
QStringList recordsIn(const QString& folder) {
    QStringList found;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        struct stat st {};
        if (isRecordName(name) && lstatOf(join(folder, name), st) && S_ISREG(st.st_mode)) {
            found << join(folder, name);
        }
    }
    return found;
}

/// Writes r whole under its name.
WriteResult place(const Record& r) {
    NewFile file(r.path());
    if (WriteResult w = file.write(encode(r), 0); !w.ok()) {
        w.step = WriteStep::Record;
        return w;
    }
    if (const int e = renameFile(file.temporary(), r.path()); e != 0) {
        return {r.path(), WriteStep::Record, e};
    }
    file.keep();
    syncFolder(r.folder);
    return {};
}

/// The pointers first, so that none is ever left without its record.
void removeRecords(const Record& r) {
    int index = 0;
    for (const QString& folder : r.folders()) {
        if (folder != r.folder) {
            reach(WritePoint::Unrecording, index++);
            removeFile(r.nameIn(folder, false));
            syncFolder(folder);
        }
    }
    reach(WritePoint::Unrecording, index);
    removeFile(r.path());
    syncFolder(r.folder);
}

void syncFolders(const Record& r) {
    for (const QString& folder : r.folders()) {
        syncFolder(folder);
    }
}

/// Puts the old files back and removes the new ones. Every step may have
/// run before. Returns the first failure.
WriteResult restore(const Record& r) {
    WriteResult first;
    const auto note = [&first](const QString& file, int error) {
        if (error != 0 && first.ok()) {
            first = {file, WriteStep::Recover, error};
        }
    };
    for (int i = 0; i < static_cast<int>(r.entries.size()); ++i) {
        const Entry& e = r.entries[static_cast<size_t>(i)];
        reach(WritePoint::Restoring, i, e.temporary, e.target);
        if (!e.old.isEmpty()) {
            if (present(e.old)) {
                note(e.target, renameFile(e.old, e.target));
                // A rename between two names of one file does nothing.
                note(e.old, removeFile(e.old));
            }
            note(e.temporary, removeFile(e.temporary));
        } else if (present(e.temporary)) {
            note(e.temporary, removeFile(e.temporary));
        } else {
            // Renamed already: the target is the new file, and there was none.
            note(e.target, removeFile(e.target));
        }
    }
    syncFolders(r);
    return first;
}

/// Takes a set whose record is in place to its end: new, or old when the
/// record says so or a rename fails. Every step may have run before.
WriteResult finish(Record r) {
    if (!r.back) {
        for (int i = 0; i < static_cast<int>(r.entries.size()); ++i) {
            const Entry& e = r.entries[static_cast<size_t>(i)];
            if (!present(e.temporary)) {
                continue; // in place already
            }
            reach(WritePoint::Renaming, i, e.temporary, e.target);
            if (const int error = renameFile(e.temporary, e.target); error != 0) {
                // Told on the disk first, so that a kill while the old files
                // come back still ends old. Should even that rename fail, they
                // come back all the same, and only a kill in the midst of it
                // would leave a mix.
                if (renameFile(r.path(), r.nameIn(r.folder, true)) == 0) {
                    r.back = true;
                    syncFolder(r.folder);
                }
                reach(WritePoint::TurnedBack, i, e.temporary, e.target);
                if (restore(r).ok()) {
                    removeRecords(r);
                }
                return {e.target, WriteStep::Rename, error};
            }
        }
        syncFolders(r);
        reach(WritePoint::Renamed);
        for (const Entry& e : r.entries) {
            if (!e.old.isEmpty()) {
                removeFile(e.old);
            }
        }
        syncFolders(r);
        removeRecords(r);
        return {};
    }
    const WriteResult restored = restore(r);
    if (restored.ok()) {
        removeRecords(r);
    }
    return restored;
}

/// The folders a write into folders must lock: those and the ones their
/// records name.
std::set<QString> foldersToLock(const std::set<QString>& folders) {
    std::set<QString> all = folders;
    for (const QString& folder : folders) {
        for (const QString& path : recordsIn(folder)) {
            if (const std::optional<Record> r = readRecord(path)) {
                for (const QString& f : r->folders()) {
                    if (const QString c = canonicalFolder(f); !c.isEmpty()) {
                        all.insert(c);
                    }
                }
                if (const QString c = canonicalFolder(r->recordFolder); !c.isEmpty()) {
                    all.insert(c);
                }
            }
        }
    }
    return all;
}

void lockFor(std::set<QString> folders, FolderLocks& locks) {
    for (int round = 0; round < kLockRounds; ++round) {
        locks.lock(folders);
        const std::set<QString> wanted = foldersToLock(folders);
        if (wanted == folders) {
            return;
        }
        locks.release();
        folders = wanted;
    }
    locks.lock(folders);
}

/// Ends every set that a write cut off in folder, then removes the writer's
/// files that no record claims.
WriteResult settle(const QString& folder, const FolderLocks& locks) {
    // Synced only when something was settled: a folder the writer left
    // clean, the usual case, has nothing to make lasting.
    bool settled = false;
    for (const QString& path : recordsIn(folder)) {
        settled = true;
        const std::optional<Record> r = readRecord(path);
        if (!r) {
            // Never written by a write that finished placing it.
            removeFile(path);
            continue;
        }
        std::optional<Record> record = r;
        if (r->isPointer()) {
            const QString at = canonicalFolder(r->recordFolder);
            if (!at.isEmpty() && !locks.holds(at)) {
                return {path, WriteStep::Recover, EBUSY};
            }
            record = std::nullopt;
            for (const bool backward : {false, true}) {
                if (const QString named = r->nameIn(r->recordFolder, backward); present(named)) {
                    record = readRecord(named);
                }
            }
        }
        if (record) {
            // A rename that fails turns the set back to old, which settles
            // the folder too; only a record still there does not.
            if (WriteResult done = finish(*record);
                present(record->nameIn(record->folder, false)) ||
                present(record->nameIn(record->folder, true))) {
                return {record->path(), WriteStep::Recover, done.ok() ? EIO : done.error};
            }
            continue;
        }
        // A pointer without its record: the set was never decided.
        for (const Entry& e : r->entries) {
            if (locks.holds(folderOf(e.target))) {
                removeFile(e.temporary);
                if (!e.old.isEmpty()) {
                    removeFile(e.old);
                }
            }
        }
        removeFile(path);
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        if ((isHiddenName(name, kTemporaryEnd) || isHiddenName(name, kOldEnd)) &&
            lstatOf(join(folder, name), st) && S_ISREG(st.st_mode)) {
            removeFile(join(folder, name));
            settled = true;
        }
    }
    if (settled) {
        syncFolder(folder);
    }
    return {};
}

WriteResult settleAll(const std::set<QString>& folders, FolderLocks& locks) {
    lockFor(folders, locks);
    for (const QString& folder : folders) {
        if (WriteResult w = settle(folder, locks); !w.ok()) {
            return w;
        }
    }
    return {};
}

/// A new name for the old file at target: a second link, or a copy where the
/// file system has no links.
WriteResult keepOld(const QString& target, const struct stat& st, QString* old) {
    const QString folder = folderOf(target);
    for (int i = 0; i < kNameTries; ++i) {
        const QString name = join(folder, hiddenName(nameOf(target), kOldEnd));
        if (::link(native(target).constData(), native(name).constData()) == 0) {
            *old = name;
            return {};
        }
        const int error = errno;
        if (error == EEXIST) {
            continue;
        }
        if (!S_ISREG(st.st_mode) ||
            (error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS)) {
            return {target, WriteStep::Keep, error};
        }
        const FileBytes bytes = readRegularFile(target, st.st_size);
        if (bytes.status != FileRead::Ok || bytes.truncated) {
            return {target, WriteStep::Keep, bytes.error != 0 ? bytes.error : EIO};
        }
        NewFile copy(name);
        if (WriteResult w = copy.write(bytes.bytes, st.st_mode & 07777); !w.ok()) {
            w.step = WriteStep::Keep;
            return w;
        }
        if (const int e = renameFile(copy.temporary(), name); e != 0) {
            return {target, WriteStep::Keep, e};
        }
        copy.keep();
        *old = name;
        return {};
    }
    return {target, WriteStep::Keep, EEXIST};
}

/// The random part of a record name that no folder of the set has yet.
QString recordId(const std::set<QString>& folders) {
    for (;;) {
        const QString id = randomPart();
        const auto taken = [&](const QString& f) {
            return present(join(f, kRecordStart + id + kForwardEnd)) ||
                   present(join(f, kRecordStart + id + kBackEnd));
        };
        if (std::none_of(folders.begin(), folders.end(), taken)) {
            return id;
        }
    }
}

/// What the writer failed to do at step, for people.
QString stepWords(WriteStep step) {
    QString what;
    switch (step) {
    case WriteStep::Prepare:
        what = Words::tr("cannot be written");
        break;
    case WriteStep::Create:
        what = Words::tr("cannot make its temporary file");
        break;
    case WriteStep::Write:
        what = Words::tr("writing failed");
        break;
    case WriteStep::Sync:
        what = Words::tr("flushing to the disk failed");
        break;
    case WriteStep::Close:
        what = Words::tr("closing failed");
        break;
    case WriteStep::Keep:
        what = Words::tr("cannot keep the old file until the new one is in place");
        break;
    case WriteStep::Record:
        what = Words::tr("cannot record the files of the write");
        break;
    case WriteStep::Rename:
        what = Words::tr("cannot put the new file in place");
        break;
    case WriteStep::Recover:
        what = Words::tr("cannot finish an earlier write that was cut off");
        break;
    }
    return what;
}

} // namespace

FileSizeSignalIgnored::FileSizeSignalIgnored() {
    FileSizeSignalState& state = fileSizeSignal();
    const std::lock_guard<std::mutex> hold(state.mutex);
    if (state.depth++ == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &state.previous);
    }
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    FileSizeSignalState& state = fileSizeSignal();
    const std::lock_guard<std::mutex> hold(state.mutex);
    if (--state.depth == 0) {
        ::sigaction(SIGXFSZ, &state.previous, nullptr);
    }
}

QString WriteResult::describe() const {
    const QString what = stepWords(step);
    return QDir::toNativeSeparators(file) + QStringLiteral(": ") + what + QStringLiteral(": ") +
           qt_error_string(error);
}

QString writeTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        struct stat st {};
        if (!resolved.isEmpty() && ::stat(native(resolved).constData(), &st) == 0 &&
            S_ISREG(st.st_mode)) {
            return resolved;
        }
    }
    const QString folder = canonicalFolder(info.absolutePath());
    return folder.isEmpty() ? info.absoluteFilePath() : join(folder, info.fileName());
}

bool isTemporaryName(const QString& name) {
    return isHiddenName(name, kTemporaryEnd);
}

void FileSet::add(const QString& path, const QByteArray& bytes) {
    m_files.push_back({path, bytes});
}

WriteResult FileSet::commit() {
    const FileSizeSignalIgnored quiet;
    struct Target {
        QString path;
        QByteArray bytes;
        bool old = false;
        struct stat st {};
    };
    std::vector<Target> targets;
    std::set<QString> folders;
    QSet<QString> named;
    for (const File& f : m_files) {
        Target t{writeTarget(f.path), f.bytes};
        if (f.path.isEmpty() || QFileInfo(f.path).fileName().isEmpty()) {
            return {f.path, WriteStep::Prepare, f.path.isEmpty() ? ENOENT : EISDIR};
        }
        if (named.contains(t.path)) {
            return {f.path, WriteStep::Prepare, EINVAL}; // one file, two contents
        }
        named.insert(t.path);
        struct stat folder {};
        if (::stat(native(folderOf(t.path)).constData(), &folder) != 0) {
            return {t.path, WriteStep::Prepare, errno};
        }
        if (!S_ISDIR(folder.st_mode)) {
            return {t.path, WriteStep::Prepare, ENOTDIR};
        }
        struct stat st {};
        const bool exists = lstatOf(t.path, st);
        if (exists && S_ISDIR(st.st_mode)) {
            return {t.path, WriteStep::Prepare, EISDIR};
        }
        // A file its owner made read-only stays as it is.
        if (exists && S_ISREG(st.st_mode) && ::access(native(t.path).constData(), W_OK) != 0) {
            return {t.path, WriteStep::Prepare, errno};
        }
        folders.insert(folderOf(t.path));
        targets.push_back(t);
    }
    if (targets.empty()) {
        return {};
    }

    FolderLocks locks;
    if (WriteResult w = settleAll(folders, locks); !w.ok()) {
        return w;
    }
    // The files the write made, removed again unless the set is decided.
    std::vector<std::unique_ptr<NewFile>> files;
    std::vector<Entry> entries;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        Target& t = targets[static_cast<size_t>(i)];
        // Looked at after the settling, which may have put files in place.
        t.old = lstatOf(t.path, t.st);
        const mode_t mode = t.old && S_ISREG(t.st.st_mode) ? t.st.st_mode & 07777 : 0;
        files.push_back(std::make_unique<NewFile>(t.path));
        if (WriteResult w = files.back()->write(t.bytes, mode); !w.ok()) {
            return w;
        }
        entries.push_back({t.path, files.back()->temporary(), QString()});
        reach(WritePoint::TemporaryWritten, i, entries.back().temporary, t.path);
    }

    if (targets.size() == 1) {
        const Entry& e = entries.front();
        reach(WritePoint::Renaming, 0, e.temporary, e.target);
        if (const int error = renameFile(e.temporary, e.target); error != 0) {
            return {e.target, WriteStep::Rename, error};
        }
        files.front()->keep();
        syncFolder(folderOf(e.target));
        return {};
    }

    struct Undo {
        std::vector<QString> paths;
        ~Undo() {
            for (const QString& p : paths) {
                removeFile(p);
            }
        }
    } undo;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        const Target& t = targets[static_cast<size_t>(i)];
        if (!t.old) {
            continue;
        }
        Entry& e = entries[static_cast<size_t>(i)];
        if (WriteResult w = keepOld(t.path, t.st, &e.old); !w.ok()) {
            return w;
        }
        undo.paths.push_back(e.old);
        reach(WritePoint::OldFileKept, i, e.temporary, e.target);
    }
    for (const QString& folder : folders) {
        syncFolder(folder);
    }

    const QString firstFolder = folderOf(targets.front().path);
    const QString id = recordId(folders);
    int pointer = 0;
    for (const QString& folder : folders) {
        if (folder == firstFolder) {
            continue;
        }
        const Record p{folder, id, false, firstFolder, entries};
        undo.paths.push_back(p.path());
        if (WriteResult w = place(p); !w.ok()) {
            return w;
        }
        reach(WritePoint::Pointed, pointer++);
    }
    const Record record{firstFolder, id, false, QString(), entries};
    if (WriteResult w = place(record); !w.ok()) {
        return w;
    }
    // Decided: from here the record's steps alone touch the files.
    undo.paths.clear();
    for (const auto& f : files) {
        f->keep();
    }
    reach(WritePoint::Committed);
    return finish(record);
}

WriteResult recover(const QString& folder) {
    const FileSizeSignalIgnored quiet;
    const QString at = canonicalFolder(folder);
    if (at.isEmpty()) {
        return {folder, WriteStep::Recover, ENOENT};
    }
    FolderLocks locks;
    return settleAll({at}, locks);
}

void setWriteHook(std::function<void(const WriteEvent&)> hook) {
    writeHook() = std::move(hook);
}

} // namespace platform
