/*
 * Converts between the bytes of a fare file and rows of fares, names and ticket numbers. Reading
 * goes through a reader that yields zeros past the end, so parse never fails: it walks each
 * counted record and gathers what is wrong as findings beside the rows. Writing is strict instead:
 * the first row that does not fit stops it with an error, and the output is set only once the
 * whole file is built. Both directions keep the raw name bytes next to the decoded text, so a
 * parsed name can be written back byte for byte.
 */
#include "core/route/FareFile.h"

#include "core/text/Cp932.h"

#include <QCoreApplication>
#include <algorithm>

namespace FareFile {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
struct Words {
    Q_DECLARE_TR_FUNCTIONS(FareFile)
};

constexpr char16_t kReplacementChar = 0xFFFD;

/// Reads the file with every byte past its end taken as zero.
class ZeroPaddedReader {
public:
    explicit ZeroPaddedReader(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype size() const { return bytes_.size(); }
    // Subtracts rather than adding offset and length; an offset past the end leaves a negative
    // remainder, so even a length of 0 does not fit there.
    bool has(qsizetype offset, qsizetype length) const {
        return offset >= 0 && length <= bytes_.size() - offset;
    }
    uint16_t u16(qsizetype offset) const {
        // Low byte first: the bytes 2D 01 read as 0x012D, which is 301.
        return static_cast<uint16_t>(byte(offset) | (byte(offset + 1) << 8));
    }
    int16_t i16(qsizetype offset) const { return static_cast<int16_t>(u16(offset)); }
    /// The bytes from offset for length, cut at the end of the file.
    QByteArray slice(qsizetype offset, qsizetype length) const {
        // This has to come before the slice: past the end the remaining length would be negative,
        // and sliced needs a range inside the view.
        if (offset >= bytes_.size()) {
            return QByteArray();
        }
        return bytes_.sliced(offset, std::min(length, bytes_.size() - offset)).toByteArray();
    }

private:
    // Only the upper end is checked, so offsets must not be negative; parse keeps to this since
    // its position starts at 0 and only grows.
    unsigned byte(qsizetype offset) const {
        return offset < bytes_.size() ? static_cast<unsigned char>(bytes_[offset]) : 0u;
    }
    QByteArrayView bytes_;
};

// The offset is a byte position in the file; record counts from 1, and 0 marks a finding about the
// file as a whole.
void add(Parsed& p, platform::Severity severity, qsizetype offset, int record,
         const QString& text) {
    platform::Finding f = platform::finding(severity, text, record);
    f.offset = offset;
    p.findings.push_back(f);
}

void checkCount(Parsed& p, qsizetype size) {
    // Not exclusive with the checks below: an empty file reads as count 0 and gets two findings,
    // while the single byte 05 reads as 5 and gets just this one.
    if (size < kCountBytes) {
        add(p, platform::Severity::Error, size, 0,
            Words::tr("the file is %1 byte(s) long; the 2-byte record count is incomplete "
                      "and reads as %2")
                .arg(size)
                .arg(p.count));
    }
    if (p.count == 0) {
        add(p, platform::Severity::Error, 0, 0,
            Words::tr("the record count is 0: the route is refused as unregistered"));
    } else if (p.count < 0) {
        add(p, platform::Severity::Error, 0, 0,
            Words::tr("the record count %1 is negative: the route is refused").arg(p.count));
    } else if (p.count < kMinUsableCount) {
        add(p, platform::Severity::Error, 0, 0,
            Words::tr("the record count is 1: every section is refused, since a run never "
                      "starts on the last stop"));
    } else if (p.count > RouteData::kFareRows) {
        add(p, platform::Severity::Error, 0, 0,
            Words::tr("the record count %1 exceeds the %2 rows of the fare table: the "
                      "route is refused")
                .arg(p.count)
                .arg(RouteData::kFareRows));
    }
}

} // namespace

Parsed parse(QByteArrayView bytes, int maxRecords) {
    const ZeroPaddedReader in(bytes);
    Parsed p;
    p.count = in.i16(0);
    checkCount(p, in.size());

    // A negative count walks no records, so whatever follows the count is then reported as ignored
    // bytes.
    const int counted = std::max<int>(p.count, 0);
    // Limits what is stored, not what is read: with a count of 20 and maxRecords of 10, all 20
    // records are still walked, so findings and the end offset cover the whole file.
    const int kept = std::min(counted, std::max(maxRecords, 0));
    p.records.reserve(static_cast<std::size_t>(kept));

    qsizetype pos = kCountBytes;
    for (int r = 1; r <= counted; ++r) {
        // Ends the walk with one finding for all the missing records; otherwise a count of up to
        // 32767 could add one for each.
        if (pos >= in.size()) {
            // Nothing of this record or the ones after it is in the file: all blank.
            add(p, platform::Severity::Error, in.size(), r,
                Words::tr("the file ends before record %1; records %1 to %2 read as "
                          "blank")
                    .arg(r)
                    .arg(counted));
            p.records.resize(static_cast<std::size_t>(kept));
            p.names.resize(static_cast<std::size_t>(kept));
            // A blank record has a name length of 0, so each missing one advances the position by
            // the fixed part alone.
            pos += static_cast<qsizetype>(counted - r + 1) * kRecordFixedBytes;
            break;
        }
        const qsizetype recordStart = pos;
        RouteData::FareRow row;
        const uint16_t nameLength = in.u16(pos);
        pos += kNameLengthBytes;
        const qsizetype nameStart = pos;
        const QString cutShort = Words::tr("record %1 starting at offset %2 is cut short by "
                                           "the end of the file; its missing numbers read "
                                           "as 0")
                                     .arg(r)
                                     .arg(recordStart);
        // Set once this record has its finding for running past the end, so that the check after
        // the numbers does not report it again.
        bool cut = false;
        if (!in.has(recordStart, kNameLengthBytes)) {
            add(p, platform::Severity::Error, in.size(), r, cutShort);
            cut = true;
        } else if (!in.has(nameStart, nameLength)) {
            add(p, platform::Severity::Error, recordStart, r,
                Words::tr("record %1: the name length %2 runs past the end of the file "
                          "(%3 byte(s) left); the name keeps what is there")
                    .arg(r)
                    .arg(nameLength)
                    .arg(in.size() - nameStart));
            cut = true;
        }
        const QByteArray name = in.slice(nameStart, nameLength);
        row.StopName = cp932::decode(name);
        if (row.StopName.contains(QChar(kReplacementChar))) {
            add(p, platform::Severity::Error, nameStart, r,
                Words::tr("record %1: the name holds bytes that are no code page 932 "
                          "text")
                    .arg(r));
        }
        // Advances by the length the file states, not by the bytes obtained. After a name that was
        // cut, the position therefore lies past the end and the numbers read as 0.
        pos += nameLength;
        row.TicketNo = in.i16(pos);
        pos += kTicketBytes;
        for (int i = 1; i <= RouteData::kDataColumns; ++i) {
            row.Values[i] = in.i16(pos);
            pos += 2;
        }
        // Reached when the name fits but the ticket number or the data columns do not.
        if (!cut && pos > in.size()) {
            add(p, platform::Severity::Error, in.size(), r, cutShort);
        }
        if (r <= kept) {
            p.records.push_back(std::move(row));
            // Names stay parallel to records, index for index; the write that takes name bytes
            // refuses lists of different sizes.
            p.names.push_back(name);
        }
    }
    // May lie beyond the size of the file when records were cut short or missing.
    p.endOffset = pos;
    if (pos < in.size()) {
        add(p, platform::Severity::Warning, pos, 0,
            Words::tr("%1 byte(s) after the last record are ignored").arg(in.size() - pos));
    }
    return p;
}

namespace {

// With names null, each name is encoded from the row's text; otherwise the given bytes are used
// and StopName is not looked at.
bool writeRows(const std::vector<RouteData::FareRow>& rows, const std::vector<QByteArray>* names,
               QByteArray* out, QString* error) {
    // The count is read back as a signed 16-bit number, so 32768 rows would come back as -32768.
    if (rows.size() > static_cast<std::size_t>(INT16_MAX)) {
        *error = Words::tr("%1 rows are more than a record count can hold").arg(rows.size());
        return false;
    }
    if (names != nullptr && names->size() != rows.size()) {
        *error = Words::tr("%1 names for %2 rows").arg(names->size()).arg(rows.size());
        return false;
    }
    QByteArray bytes;
    // Mirrors the reader's byte order. Callers cast to uint16_t first, so -1 becomes 65535, is
    // stored as FF FF and reads back as -1.
    auto put16 = [&bytes](unsigned v) {
        bytes.append(static_cast<char>(v & 0xFF));
        bytes.append(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(static_cast<uint16_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RouteData::FareRow& row = rows[r];
        const QString rowNumber = QString::number(r + 1);
        const QByteArray name = names != nullptr ? (*names)[r] : cp932::encode(row.StopName);
        // Decoding the encoded name again shows whether the text survived. Bytes passed in skip
        // this, since they are stored as they are.
        if (names == nullptr && cp932::decode(name) != row.StopName) {
            // The name goes in last, so that nothing in it is read as a placeholder.
            *error = Words::tr("row %1: the stop name \"%2\" holds characters that code page "
                               "932 cannot hold")
                         .arg(rowNumber, row.StopName);
            return false;
        }
        // The length goes into a 16-bit field; a cast that dropped higher bits would make a reader
        // take the wrong bytes for the numbers and for every later record.
        if (name.size() > kMaxNameBytes) {
            *error =
                Words::tr("row %1: the stop name is %2 bytes long, more than %3")
                    .arg(rowNumber, QString::number(name.size()), QString::number(kMaxNameBytes));
            return false;
        }
        put16(static_cast<uint16_t>(name.size()));
        bytes.append(name);
        put16(static_cast<uint16_t>(row.TicketNo));
        for (int i = 1; i <= RouteData::kDataColumns; ++i) {
            put16(static_cast<uint16_t>(row.Values[i]));
        }
    }
    *out = bytes;
    return true;
}

} // namespace

bool write(const std::vector<RouteData::FareRow>& rows, QByteArray* out, QString* error) {
    return writeRows(rows, nullptr, out, error);
}

bool write(const std::vector<RouteData::FareRow>& rows, const std::vector<QByteArray>& names,
           QByteArray* out, QString* error) {
    return writeRows(rows, &names, out, error);
}

} // namespace FareFile
