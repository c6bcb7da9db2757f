#pragma once

#include "core/platform/Findings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

/// The files of a GTFS feed, from its folder or its zip, read as CSV records
/// one at a time so that a file of any size costs only its longest record.
namespace Gtfs {

/// How much of a feed is read at most. A published feed of a whole operator
/// stays well inside these; a file or record beyond them is refused with its
/// name and line rather than read without end.
struct Limits {
    /// Bytes of one file, unpacked.
    qint64 maxFileBytes = qint64{512} << 20;
    /// Bytes of one record (a line, or more with quoted line breaks).
    qsizetype maxRecordBytes = 64 * 1024;
    /// Fields of one record.
    int maxFields = 256;
    /// Records kept of one table (stops, trips, stop times of the trips read).
    qint64 maxRecords = 10'000'000;
    /// Files in a feed's folder or zip.
    int maxFiles = 10'000;
};

/// What was found in the feed, where it shows: file is the feed's
/// ("stop_times.txt"), empty for the feed itself; line is from 1, 0 when it
/// concerns the whole file. An error, unless its severity is changed.
platform::Finding findingAt(const QString& file, int line, const QString& text);

/// A stream of one file's bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to max bytes into to; 0 at the end, -1 on a failure (see error()).
    virtual qint64 read(char* to, qint64 max) = 0;
    virtual QString error() const = 0;
};

/// A feed: a folder holding the .txt files, or a zip holding them, at its top
/// or in one folder inside.
class Feed {
public:
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    /// Opens the feed at path; null with fault set when it is neither a
    /// folder nor a readable zip.
    static std::unique_ptr<Feed> open(const QString& path, const Limits& limits,
                                      platform::Finding* fault);

    /// Whether the feed holds the file (names match without regard to case).
    bool has(const QString& name) const;

    /// The file's bytes as a stream; null with fault set when it is missing,
    /// larger than the limit says, or cannot be read.
    std::unique_ptr<ByteSource> openFile(const QString& name, platform::Finding* fault) const;

    const Limits& limits() const { return limits_; }

private:
    struct Zip;
    Feed() = default;
    Limits limits_;
    QString folder_;           ///< the folder of a folder feed
    std::unique_ptr<Zip> zip_; ///< the archive of a zip feed
    /// Adds a file; false when the feed has too many.
    bool add(const QString& name, qint64 size);
    qsizetype find(const QString& name) const;

    QStringList names_;                ///< the files, as named in the folder or the zip
    std::vector<qint64> sizes_;        ///< their sizes, unpacked, as the folder or the zip says
    QHash<QString, qsizetype> byName_; ///< index of names_ by the name in lower case
};

/// One CSV file of a feed, read record by record: RFC 4180 (fields quoted
/// with double quotes, a doubled quote inside, line breaks inside quotes),
/// UTF-8 with or without a byte order mark, lines ending in LF, CRLF or CR.
/// Blank lines are skipped; blanks around a field are dropped.
class CsvFile {
public:
    /// Opens name in feed and reads its header line. ok() tells whether it
    /// could; fault() says why not.
    CsvFile(const Feed& feed, const QString& name);

    bool ok() const { return fault_.message.isEmpty(); }
    const platform::Finding& fault() const { return fault_; }

    /// The column of the header so named, or -1.
    int column(const QString& name) const;

    /// The next record into fields (always as many as the header has
    /// columns; missing ones empty). False at the end and on a fault.
    bool next(std::vector<QString>& fields);

    /// Line of the file on which the record last read starts.
    int line() const { return recordLine_; }

    /// A fault at the record last read, for the caller's own checks.
    platform::Finding faultHere(const QString& text) const {
        return findingAt(name_, recordLine_, text);
    }

private:
    bool fill();
    bool readRecord(std::vector<QByteArray>& raw);
    bool fail(int line, const QString& text);

    QString name_;
    Limits limits_;
    std::unique_ptr<ByteSource> source_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    bool first_ = true;
    qint64 total_ = 0;
    int line_ = 1;
    int recordLine_ = 0;
    QStringList header_;
    std::vector<QByteArray> raw_; ///< the fields of the record last read, as bytes
    platform::Finding fault_;
};

} // namespace Gtfs
