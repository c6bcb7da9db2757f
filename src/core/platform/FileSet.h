#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

/// Writing a set of files all or none, in one folder or several.
///
/// Every new file is written to a temporary file beside its target
/// (".<name>.417-XXXXXX.tmp"; unnamed while it is written where the file system
/// allows, so that a kill during the writing leaves nothing), each write
/// checked for a short count, flushed to the disk with fsync and closed with
/// the close checked. Nothing is put in place before every temporary file is
/// complete. A single file then takes its target's place in one rename,
/// which is all or none by itself.
///
/// A set of more files needs a record, since a kill may fall between two
/// renames. Once every temporary file is complete, each old file gets a
/// second name (".<name>.417-XXXXXX.old", a hard link, or a copy where the
/// file system has no links) and a record ".417-files.XXXXXX.commit" listing
/// targets, temporary files and second names is put into the first folder of
/// the set; that moment decides that the set ends new. The renames follow,
/// then the second names and the record go. The record only ever appears
/// whole (flushed under a temporary name, then renamed to its own), and every
/// step it stands for can be run again, so whoever finds a record finishes
/// the set: the temporary files still there take their targets' place. A
/// rename that fails turns the set back before anything is undone (the
/// record is renamed to ".417-files.XXXXXX.undo", which takes no room on a
/// full disk), and the old files come back from their second names. The other
/// folders of a set get a pointer to the record before the record is placed:
/// a pointer without its record belongs to a set that was never decided and
/// is undone.
///
/// Why a record and not, say, a folder of new files swapped in by one rename
/// of a link: the files stay plain files in the folders people chose, and a
/// reader opens them by their names as before.
///
/// Every write starts by finishing what a write cut off left in its folders
/// and by removing temporary files and second names that no record claims
/// (those of a write killed before its record). A write holds an exclusive
/// lock (flock) on each of its folders meanwhile, so that this never takes
/// the files of a write still running. Hence after any kill the folders hold
/// all the old files or, once the record was in place, all the new ones, as
/// soon as the next write into them (or recover()) has run, and nothing else
/// of the cut-off write; a reader that comes before may find new files
/// beside old ones. Renames replace rather than remove and re-create, so a
/// reader never finds a target missing.
///
/// The file-size signal (SIGXFSZ) is ignored while a set is written (see
/// FileSizeSignalIgnored), so that a file-size limit is a failed write
/// (EFBIG) and not the end of the program. Failures are returned, never
/// shown.
namespace platform {

/// While one lives, a file-size limit fails a write (EFBIG) instead of
/// ending the process by its signal (SIGXFSZ). What a signal does is the
/// whole process's, so the first of these to come sets the signal aside and
/// the last to go puts back what was there before: writes on two threads may
/// overlap.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

/// What the writer was doing when it failed.
enum class WriteStep {
    Prepare, ///< looking at the target and its folder (none of the set was written)
    Create,  ///< making the temporary file
    Write,
    Sync,
    Close,
    Keep,    ///< giving the old file its second name
    Record,  ///< placing or turning the record of the set
    Rename,  ///< putting the new file in place
    Recover, ///< finishing what an earlier write cut off
};

/// How a write went: ok, or which file failed at which step and why.
struct WriteResult {
    QString file; ///< the target (or record) the failure is about
    WriteStep step = WriteStep::Prepare;
    int error = 0; ///< errno of the failure; 0 when everything was written
    bool ok() const { return error == 0; }
    /// "<file>: writing failed: No space left on device", for a terminal.
    QString describe() const;
};

/// The files of one write. Nothing touches the disk before commit().
class FileSet {
public:
    /// The file at path is to hold bytes. A link to a regular file is
    /// followed (the file it leads to is replaced); any other link, a FIFO or
    /// a device under the name is replaced by the new file. An existing file
    /// keeps its permissions.
    void add(const QString& path, const QByteArray& bytes);
    /// Writes every file or none. On failure every old file is as it was and
    /// no temporary file of this write is left.
    WriteResult commit();

private:
    struct File {
        QString path;
        QByteArray bytes;
    };
    std::vector<File> m_files;
};

/// Finishes or undoes what a write cut off in folder left there and removes
/// its temporary files: what the start of every write does.
WriteResult recover(const QString& folder);

/// The file a write to path replaces: the regular file a link leads to,
/// otherwise path itself, made absolute.
QString writeTarget(const QString& path);

/// True when name (a file name without folder) has the form of the writer's
/// temporary files, ".<name>.417-XXXXXX.tmp".
bool isTemporaryName(const QString& name);

/// The moments of a write after which a kill leaves a different state on the
/// disk, in the order they come.
enum class WritePoint {
    TemporaryWritten, ///< file index is complete under its temporary name
    OldFileKept,      ///< the old file of index has its second name
    Pointed,          ///< the pointer is in folder index (counted from the set's second folder)
    Committed,        ///< the record is in place: from here the set ends new
    Renaming,         ///< file index is about to take its target's place
    Renamed,          ///< every new file is in place; the second names are about to go
    Unrecording,      ///< a pointer (index counted), or last the record, is about to go
    TurnedBack,       ///< a rename failed; the record now says the set ends old
    Restoring,        ///< the old file of index is about to be put back
};

struct WriteEvent {
    WritePoint point = WritePoint::TemporaryWritten;
    int index = 0;
    QString temporary; ///< the temporary file of index, where there is one
    QString target;    ///< the target of index, where there is one
};

/// For tests only: called at each point of every write (recover() too), so
/// that a test can end the process there or spoil a file. Empty: none.
void setWriteHook(std::function<void(const WriteEvent&)> hook);

} // namespace platform
