/*
 * Opens a feed that is either a folder or a zip, and reads its CSV files record by record under
 * fixed limits. Feed::open lists the files once. openFile checks one against the size limit and
 * hands back a ByteSource, which hides whether the bytes come from disk or are being unpacked.
 * CsvFile pulls chunks from that source in fill, cuts them into raw fields in readRecord and
 * decodes them in next. Its constructor takes the first record as the header, and the first fault
 * met ends the reading.
 */
#include "core/gtfs/GtfsFeed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <zip.h>

namespace Gtfs {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
/// Called as Gtfs::Words::tr: lupdate reads no headers, and inside a member
/// of a class it has not seen it finds an unqualified Words nowhere.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(Gtfs)
};

// Fields, CR LF pairs and doubled quotes may straddle two chunks, so the parser looks ahead only
// through peek.
constexpr qint64 kChunkBytes = 64 * 1024;

// Whole mebibytes are shown as such and all else in bytes, so that no limit is rounded: 67108864
// gives "64 MiB", 1500000 gives "1500000 bytes".
QString mib(qint64 bytes) {
    return bytes % (qint64{1} << 20) == 0 ? Gtfs::Words::tr("%1 MiB").arg(bytes >> 20)
                                          : Gtfs::Words::tr("%1 bytes").arg(bytes);
}

class FileSource final : public ByteSource {
public:
    explicit FileSource(const QString& path) : file_(path) {}
    bool open() { return file_.open(QIODevice::ReadOnly); }
    qint64 read(char* to, qint64 max) override { return file_.read(to, max); }
    QString error() const override { return file_.errorString(); }

private:
    QFile file_;
};

/// An entry of a zip, never more of it than the zip says it holds: a
/// crafted entry may unpack to far more than its stated size.
class ZipSource final : public ByteSource {
public:
    // Takes over file and closes it when destroyed. declared must be below the largest qint64, as
    // read adds one to it.
    ZipSource(zip_file_t* file, qint64 declared)
        : file_(file), declared_(declared), left_(declared) {}
    ~ZipSource() override { zip_fclose(file_); }
    // A copy would close the same zip_file_t twice.
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;
    // With 100 bytes stated, the first read asks for at most 101. If 100 come, the next asks for
    // one byte: getting none is the proper end, getting one is an overrun.
    qint64 read(char* to, qint64 max) override {
        // One byte past the stated size tells a crafted entry.
        const qint64 n = zip_fread(file_, to, static_cast<zip_uint64_t>(std::min(max, left_ + 1)));
        if (n > left_) {
            overrun_ = true;
            return -1;
        }
        // A failed read gives -1, which must not raise what is left.
        left_ -= std::max<qint64>(n, 0);
        return n;
    }
    QString error() const override {
        // An overrun is no error to libzip, so it needs a text of its own.
        if (overrun_) {
            return Gtfs::Words::tr("more bytes than the %1 the zip says it holds").arg(declared_);
        }
        return QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file_)));
    }

private:
    zip_file_t* file_;
    qint64 declared_;
    qint64 left_;
    bool overrun_ = false;
};

// When zip_open fails there is no archive to ask, only a code. The text is copied before
// zip_error_fini, since it may belong to the error.
QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Owns the archive. Files opened from it read through it, so the feed must outlive the sources
// that openFile gives.
struct Feed::Zip {
    zip_t* archive = nullptr;
    std::vector<zip_uint64_t> index; ///< the entry of each of names_
    ~Zip() {
        if (archive != nullptr) {
            // Closes without writing anything back, which is all that a read-only archive needs.
            zip_discard(archive);
        }
    }
};

// Stands here because deleting zip_ needs the complete type Zip.
Feed::~Feed() = default;

// Gives the file the next index, the same in names_ and sizes_ and, for a zip, in Zip::index,
// which open must extend right after. At the limit it returns false and changes nothing: with
// maxFiles 50, the 51st file is refused.
bool Feed::add(const QString& name, qint64 size) {
    if (names_.size() >= limits_.maxFiles) {
        return false;
    }
    byName_.insert(name.toLower(), names_.size());
    names_ << name;
    sizes_.push_back(size);
    return true;
}

// Ignores case, as add stores the names in lower case: "Stops.TXT" finds "stops.txt". Gives -1 for
// an unknown name.
qsizetype Feed::find(const QString& name) const {
    return byName_.value(name.toLower(), -1);
}

namespace {

platform::Finding tooManyFiles(const Limits& limits) {
    return findingAt(QString(), 0,
                     Gtfs::Words::tr("more than %1 files, the most this tool reads of a feed")
                         .arg(limits.maxFiles));
}

} // namespace

platform::Finding findingAt(const QString& file, int line, const QString& text) {
    platform::Finding f = platform::finding(platform::Severity::Error, text, line);
    f.file = file;
    return f;
}

// Returns null and sets fault when the feed cannot be opened; fault is left alone on success and
// must not be null.
std::unique_ptr<Feed> Feed::open(const QString& path, const Limits& limits,
                                 platform::Finding* fault) {
    std::unique_ptr<Feed> feed(new Feed);
    feed->limits_ = limits;
    const QFileInfo info(path);
    if (info.isDir()) {
        feed->folder_ = path;
        // Only files directly in the folder count; subfolders are not searched.
        const QFileInfoList files = QDir(path).entryInfoList(QDir::Files);
        for (const QFileInfo& f : files) {
            if (!feed->add(f.fileName(), f.size())) {
                *fault = tooManyFiles(limits);
                return nullptr;
            }
        }
        return feed;
    }
    if (!info.isFile()) {
        *fault = findingAt(QString(), 0,
                           info.exists() ? Gtfs::Words::tr("neither a folder nor a zip file")
                                         : Gtfs::Words::tr("no such file or folder"));
        return nullptr;
    }
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        *fault = findingAt(QString(), 0,
                           Gtfs::Words::tr("not a readable zip file: %1").arg(zipErrorText(code)));
        return nullptr;
    }
    feed->zip_ = std::make_unique<Zip>();
    // From here on the feed owns the archive, so every later return closes it.
    feed->zip_->archive = archive;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            (st.valid & ZIP_STAT_NAME) == 0) {
            continue;
        }
        const QString full = QString::fromUtf8(st.name);
        if (full.endsWith(QLatin1Char('/'))) {
            continue; // a folder
        }
        // A feed zipped with its folder keeps its files one level down; the
        // top level wins when a name is at both.
        const QString name = full.section(QLatin1Char('/'), -1);
        const bool top = !full.contains(QLatin1Char('/'));
        const qsizetype known = feed->find(name);
        // An entry with no stated size, or one past qint64, counts as the largest size there is,
        // so that openFile refuses it under any lower limit.
        const qint64 size = (st.valid & ZIP_STAT_SIZE) != 0 && st.size <= INT64_MAX
                                ? static_cast<qint64>(st.size)
                                : INT64_MAX;
        if (known >= 0) {
            // Only the entry and its size are replaced; the index and the spelling first seen
            // stay. With "a/stops.txt" and then "b/stops.txt" the first is kept, while a later
            // "stops.txt" takes its place.
            if (top) {
                feed->zip_->index[static_cast<std::size_t>(known)] = static_cast<zip_uint64_t>(i);
                feed->sizes_[static_cast<std::size_t>(known)] = size;
            }
            continue;
        }
        if (!feed->add(name, size)) {
            *fault = tooManyFiles(limits);
            return nullptr;
        }
        feed->zip_->index.push_back(static_cast<zip_uint64_t>(i));
    }
    return feed;
}

bool Feed::has(const QString& name) const {
    return find(name) >= 0;
}

std::unique_ptr<ByteSource> Feed::openFile(const QString& name, platform::Finding* fault) const {
    const qsizetype found = find(name);
    if (found < 0) {
        *fault = findingAt(name, 0, Gtfs::Words::tr("missing from the feed"));
        return nullptr;
    }
    const auto k = static_cast<std::size_t>(found);
    // Checked before anything is unpacked, on the size listed by open; CsvFile::fill counts the
    // bytes that really arrive.
    if (sizes_[k] > limits_.maxFileBytes) {
        *fault = findingAt(name, 0,
                           Gtfs::Words::tr("%1 bytes%2, more than the %3 this tool reads of a file")
                               .arg(sizes_[k])
                               .arg(zip_ ? Gtfs::Words::tr(" when unpacked") : QString())
                               .arg(mib(limits_.maxFileBytes)));
        return nullptr;
    }
    if (zip_) {
        zip_file_t* file = zip_fopen_index(zip_->archive, zip_->index[k], 0);
        if (file == nullptr) {
            *fault = findingAt(name, 0,
                               Gtfs::Words::tr("cannot be unpacked: %1")
                                   .arg(QString::fromLocal8Bit(zip_strerror(zip_->archive))));
            return nullptr;
        }
        return std::make_unique<ZipSource>(file, sizes_[k]);
    }
    // Uses the listed spelling rather than the one asked for, so the file is also found where the
    // file system minds case.
    auto source = std::make_unique<FileSource>(QDir(folder_).filePath(names_[found]));
    if (!source->open()) {
        *fault = findingAt(name, 0, source->error());
        return nullptr;
    }
    return source;
}

// Reads the header at once. A failure leaves a fault behind, so callers must test ok() before they
// rely on the columns.
CsvFile::CsvFile(const Feed& feed, const QString& name) : name_(name), limits_(feed.limits()) {
    source_ = feed.openFile(name, &fault_);
    if (!source_) {
        return;
    }
    std::vector<QString> fields;
    std::vector<QByteArray> raw;
    if (!readRecord(raw)) {
        // readRecord also returns false at a fault, which must not be reported as an empty file.
        if (ok()) {
            fail(1, Gtfs::Words::tr("empty: no header line"));
        }
        return;
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    for (const QByteArray& r : raw) {
        header_ << QString(utf8.decode(r)).trimmed();
    }
    if (utf8.hasError()) {
        fail(recordLine_, Gtfs::Words::tr("the header line is not UTF-8 text"));
    }
}

// Minds case, unlike the lookup of file names. Gives the first of two equal columns, and -1 for
// none.
int CsvFile::column(const QString& name) const {
    return static_cast<int>(header_.indexOf(name));
}

// Keeps the first fault, since later ones tend to follow from it. Returns false so that callers
// can report and leave in one statement.
bool CsvFile::fail(int line, const QString& text) {
    if (ok()) {
        fault_ = findingAt(name_, line, text);
    }
    return false;
}

// Replaces the whole buffer, so it may be called only once every byte in it has been taken.
// Reaching the end is a success, told by atEnd_.
bool CsvFile::fill() {
    if (atEnd_) {
        return true;
    }
    buffer_.resize(kChunkBytes);
    const qint64 n = source_->read(buffer_.data(), kChunkBytes);
    if (n < 0) {
        buffer_.clear();
        pos_ = 0;
        return fail(line_, Gtfs::Words::tr("cannot be read: %1").arg(source_->error()));
    }
    buffer_.truncate(n);
    pos_ = 0;
    // Only a read of no bytes is the end; a short one is not.
    atEnd_ = n == 0;
    total_ += n;
    if (total_ > limits_.maxFileBytes) {
        return fail(line_, Gtfs::Words::tr("the file passes %1, the most this tool reads of a file")
                               .arg(mib(limits_.maxFileBytes)));
    }
    if (first_) {
        first_ = false;
        // Left in, the byte order mark would become part of the first column's name.
        if (buffer_.startsWith("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
    }
    return true;
}

// Returns false both at the end of the file and at a fault; ok() tells them apart.
bool CsvFile::readRecord(std::vector<QByteArray>& raw) {
    raw.clear();
    if (!ok()) {
        return false;
    }
    // A quoted field may span lines, so line_ can move on while faults still name the line where
    // the record starts.
    recordLine_ = line_;
    QByteArray field;
    bool inQuotes = false;
    bool wasQuoted = false;
    qsizetype bytes = 0;
    // The next byte without taking it, -1 at the end of the file.
    const auto peek = [this]() -> int {
        // May refill buffer_, which makes pointers into it stale; the scan below takes its own
        // after this call.
        if (pos_ >= buffer_.size() && (!fill() || atEnd_)) {
            return -1;
        }
        return static_cast<unsigned char>(buffer_[pos_]);
    };
    const auto tooLong = [this]() {
        return fail(
            recordLine_,
            Gtfs::Words::tr("a record longer than %1 bytes, the most this tool reads of one")
                .arg(limits_.maxRecordBytes));
    };
    for (;;) {
        const int next = peek();
        // A failed fill also gives -1, so the fault is tested before the end of the file.
        if (!ok()) {
            return false;
        }
        if (next < 0) {
            if (inQuotes) {
                return fail(recordLine_, Gtfs::Words::tr("a quoted field is not closed before the "
                                                         "end of the file"));
            }
            // Nothing follows the last line break, so no record is made. A last line without a
            // break still counts: "a,b" gives two fields, and "a," gives a second, empty one.
            if (raw.empty() && field.isEmpty() && !wasQuoted) {
                return false;
            }
            raw.push_back(std::move(field));
            return true;
        }
        if (!inQuotes) {
            // The bytes up to the next one that means something, at once:
            // most records have no quotes at all.
            const char* from = buffer_.constData() + pos_;
            const char* end = buffer_.constData() + buffer_.size();
            const char* to = from;
            while (to < end && *to != ',' && *to != '\n' && *to != '\r' && *to != '"') {
                ++to;
            }
            // A run may stop at the end of the chunk rather than of the field; the next round
            // refills the buffer and appends the rest.
            const qsizetype run = to - from;
            if (run > 0) {
                bytes += run;
                if (bytes > limits_.maxRecordBytes) {
                    return tooLong();
                }
                if (wasQuoted) {
                    // Blanks between the closing quote and the comma are dropped.
                    if (!std::all_of(from, to, isBlank)) {
                        return fail(recordLine_,
                                    Gtfs::Words::tr("text after the closing quote of field %1")
                                        .arg(raw.size() + 1));
                    }
                } else {
                    field.append(from, run);
                }
                pos_ += run;
                continue;
            }
        }
        const char c = static_cast<char>(next);
        ++pos_;
        if (++bytes > limits_.maxRecordBytes) {
            return tooLong();
        }
        if (inQuotes) {
            if (c == '"') {
                // A doubled quote is one quote of the text, and a single one closes the field: "a
                // ""b""" reads as a "b".
                if (peek() == '"') {
                    ++pos_;
                    field += '"';
                } else {
                    inQuotes = false;
                }
                continue;
            }
            // CR LF inside quotes counts as one line, at its LF, while both bytes stay in the
            // field.
            if (c == '\n' || (c == '\r' && peek() != '\n')) {
                ++line_;
            }
            field += c;
            continue;
        }
        if (c == ',') {
            raw.push_back(std::move(field));
            field = QByteArray();
            wasQuoted = false;
            // Reached only at a comma, so one more field must follow. With maxFields 3, "a,b,c"
            // passes and the third comma of "a,b,c," fails.
            if (static_cast<int>(raw.size()) >= limits_.maxFields) {
                return fail(
                    recordLine_,
                    Gtfs::Words::tr("more than %1 fields in a record").arg(limits_.maxFields));
            }
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && peek() == '\n') {
                ++pos_;
            }
            ++line_;
            raw.push_back(std::move(field));
            return true;
        } else if (wasQuoted) {
            // Only a quote gets here, as in "a" "b": the scan above took all other text.
            return fail(
                recordLine_,
                Gtfs::Words::tr("text after the closing quote of field %1").arg(raw.size() + 1));
        } else if (field.trimmed().isEmpty()) {
            // Blanks before an opening quote are dropped with the clear below.
            inQuotes = true;
            wasQuoted = true;
            field.clear();
        } else {
            field += c; // a quote inside an unquoted field stands for itself
        }
    }
}

namespace {

/// The text of a field; bad is set when it is no UTF-8.
QString fieldText(const QByteArray& bytes, bool* bad) {
    // Plain ASCII needs no decoder, which spares most fields the cost of one.
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; })) {
        return QString::fromLatin1(bytes).trimmed();
    }
    // A byte order mark inside the file is text of the field (the import
    // reports it), not a mark to drop.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // Each field has its own decoder, so a broken one does not disturb the next. bad is never
    // cleared, so one flag serves a whole record.
    const QString text = utf8.decode(bytes);
    *bad = *bad || utf8.hasError();
    return text.trimmed();
}

} // namespace

// Gives exactly one field for each header column: under three columns "a,b" gives a, b and an
// empty text, and fields past the third are dropped undecoded.
bool CsvFile::next(std::vector<QString>& fields) {
    std::vector<QByteArray>& raw = raw_;
    for (;;) {
        if (!readRecord(raw)) {
            return false;
        }
        // A line holding only "" is skipped as well, but "," has two fields and is kept.
        if (raw.size() == 1 && raw[0].trimmed().isEmpty()) {
            continue; // a blank line
        }
        break;
    }
    fields.assign(static_cast<std::size_t>(header_.size()), QString());
    bool bad = false;
    for (std::size_t i = 0; i < raw.size() && i < fields.size(); ++i) {
        fields[i] = fieldText(raw[i], &bad);
    }
    if (bad) {
        return fail(recordLine_, Gtfs::Words::tr("not UTF-8 text"));
    }
    return true;
}

} // namespace Gtfs
