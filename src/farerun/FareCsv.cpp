/*
 * Turns a fare table into CSV text and back, refusing input that the table could not hold. fromCsv
 * decodes the bytes, lets splitRecords cut the text into records, checks the first one with
 * checkHeader and reads the rest into a local list. The header's field count then rules every
 * later record. The helpers word their own error text, apart from readNumber, whose caller names
 * the line and column. The caller's rows are replaced at the very end, so each earlier return
 * leaves them alone.
 */
#include "farerun/FareCsv.h"

#include "companion/Cp932.h"
#include "farerun/FareFile.h"

#include <QStringDecoder>
#include <QStringList>

namespace FareCsv {

namespace {

const QString kNameHeader = QStringLiteral("stop name");
const QString kTicketHeader = QStringLiteral("ticket number");
constexpr int kLeadingFields = 2; // stop name, ticket number
constexpr char16_t kByteOrderMark = 0xFEFF;

// The line is kept with the fields because a quoted field may span lines and blank lines are
// dropped, so a record's position in the list does not tell its line.
struct Record {
    int line = 0; ///< line on which the record starts, from 1
    QStringList fields;
};

// Quotes a field that the reader would otherwise split or refuse; the name A,"B" becomes "A,""B"""
// in the file. Names with a space at either end are quoted too, which marks the space as part of
// the name.
QString quoted(const QString& field) {
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                             field.contains(QLatin1Char('\n')) ||
                             field.contains(QLatin1Char('\r')) ||
                             field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
    if (!needsQuotes) {
        return field;
    }
    QString s = field;
    // Inner quotes are doubled before the outer pair is added; the other order would double the
    // outer pair as well.
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

/// Splits the text into records of fields (quotes as in RFC 4180; CRLF or LF).
/// Lines with nothing on them are skipped.
bool splitRecords(const QString& text, std::vector<Record>* out, QString* error) {
    std::vector<Record> records;
    Record current;
    QString field;
    bool inQuotes = false;
    bool fieldWasQuoted = false;
    bool afterClosingQuote = false;
    int line = 1;
    current.line = 1;

    // Closes the field and the record together. It resets current.line to 0, so a caller that goes
    // on reading must set the line again.
    auto endRecord = [&]() {
        current.fields.append(field);
        // A line with nothing on it gives one empty, unquoted field. A line holding just "" is a
        // record with one empty field, and fieldWasQuoted tells the two apart.
        const bool blank =
            current.fields.size() == 1 && current.fields[0].isEmpty() && !fieldWasQuoted;
        if (!blank) {
            records.push_back(current);
        }
        current = Record{};
        field.clear();
        fieldWasQuoted = false;
        afterClosingQuote = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Within quotes a doubled quote stands for one: "a""b" reads as a"b. The second of
                // the pair is skipped, or it would end the field.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                    afterClosingQuote = true;
                }
            } else {
                // Line breaks inside quotes stay in the field. Counting the LF alone makes a CRLF
                // there one line, not two.
                if (c == QLatin1Char('\n')) {
                    ++line;
                }
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            current.fields.append(field);
            field.clear();
            fieldWasQuoted = false;
            afterClosingQuote = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF is one line end. Without the skip the LF would end a second, empty record and
            // the line count would run ahead by one.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            endRecord();
            ++line;
            current.line = line;
        } else if (afterClosingQuote) {
            *error = QStringLiteral("line %1: text after the closing quote of a field").arg(line);
            return false;
        } else if (c == QLatin1Char('"')) {
            // A quote may open a field only as its first character, so both ab"c and a space
            // before the opening quote are refused.
            if (!field.isEmpty()) {
                *error = QStringLiteral("line %1: a quote inside an unquoted field (quote the "
                                        "whole field and double the quote)")
                             .arg(line);
                return false;
            }
            inQuotes = true;
            fieldWasQuoted = true;
        } else {
            field.append(c);
        }
    }
    // The fault is reported at the line where the record starts, since by now the line counter has
    // run on to the end of the text.
    if (inQuotes) {
        *error = QStringLiteral("line %1: a quoted field is not closed").arg(current.line);
        return false;
    }
    // Takes in a last line without a line break. If the text did end with one, this record is
    // blank and endRecord drops it.
    endRecord();
    *out = std::move(records);
    return true;
}

/// A 16-bit number field; empty reads 0.
bool readNumber(const QString& text, int16_t* value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    // Parsing as int first lets the range check see values beyond 16 bits: 32767 passes, 32768 is
    // refused instead of wrapping to -32768.
    const int v = t.toInt(&ok, 10);
    if (!ok || v < INT16_MIN || v > INT16_MAX) {
        return false;
    }
    *value = static_cast<int16_t>(v);
    return true;
}

// Names a field by its place from 0: 1 is the ticket number, 2 is c1, 3 is c2. Field 0, the stop
// name, is not covered, so callers handle it themselves.
QString columnName(int index) {
    return index == 1 ? kTicketHeader : QStringLiteral("c%1").arg(index - 1);
}

bool checkHeader(const Record& header, QString* error) {
    const QStringList& f = header.fields;
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("line %1: the header must be \"%2\" (as many data columns as "
                                "needed, up to c%3); %4")
                     .arg(header.line)
                     .arg(FareCsv::header(3) + QStringLiteral(",..."))
                     .arg(DataIo::kDataColumns)
                     .arg(why);
        return false;
    };
    if (f.size() < kLeadingFields) {
        return fail(QStringLiteral("it has %1 field(s)").arg(f.size()));
    }
    if (f.size() > kLeadingFields + DataIo::kDataColumns) {
        return fail(QStringLiteral("it has %1 fields").arg(f.size()));
    }
    // Case and outer spaces are ignored, but the order is fixed: a header that skips or swaps a
    // column fails at the first field that differs.
    for (int i = 0; i < f.size(); ++i) {
        const QString expected = i == 0 ? kNameHeader : columnName(i);
        if (f[i].trimmed().compare(expected, Qt::CaseInsensitive) != 0) {
            return fail(QStringLiteral("field %1 is \"%2\" where \"%3\" belongs")
                            .arg(i + 1)
                            .arg(f[i], expected));
        }
    }
    return true;
}

} // namespace

QString header(int columns) {
    QStringList names{kNameHeader, kTicketHeader};
    for (int i = 1; i <= columns; ++i) {
        names.append(QStringLiteral("c%1").arg(i));
    }
    return names.join(QLatin1Char(','));
}

QByteArray toCsv(const std::vector<DataIo::FareRow>& rows) {
    QString out = header() + QLatin1Char('\n');
    for (const DataIo::FareRow& row : rows) {
        QStringList fields{quoted(row.StopName), QString::number(row.TicketNo)};
        // Values is used from index 1, so that c1 is Values[1]; index 0 is not written.
        for (int i = 1; i <= DataIo::kDataColumns; ++i) {
            fields.append(QString::number(row.Values[i]));
        }
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool fromCsv(QByteArrayView utf8, std::vector<DataIo::FareRow>* rows, QString* error) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts when its result is turned into a QString, so hasError has an answer
    // only after this line.
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        const QString good = QString::fromUtf8(utf8);
        // The second decoding puts U+FFFD where bytes are bad, and the LFs before the first one
        // give the line. If none is found, bad is -1 and the max makes it 0; left(-1) would return
        // the whole text and name the last line.
        const qsizetype bad = good.indexOf(QChar(0xFFFD));
        const int line =
            static_cast<int>(good.left(std::max<qsizetype>(bad, 0)).count(QLatin1Char('\n'))) + 1;
        *error = QStringLiteral("line %1: the text is not UTF-8").arg(line);
        return false;
    }
    // A byte order mark still in the text would become part of the first header name, and trimming
    // does not remove it.
    if (text.startsWith(QChar(kByteOrderMark))) {
        text.remove(0, 1);
    }
    std::vector<Record> records;
    if (!splitRecords(text, &records, error)) {
        return false;
    }
    if (records.empty()) {
        *error = QStringLiteral("line 1: the header line is missing");
        return false;
    }
    if (!checkHeader(records.front(), error)) {
        return false;
    }
    const qsizetype fieldCount = records.front().fields.size();
    std::vector<DataIo::FareRow> result;
    for (std::size_t k = 1; k < records.size(); ++k) {
        const Record& rec = records[k];
        // The check comes before a record is read, so a table filled exactly to kFareRows passes
        // and the next record is the one reported.
        if (result.size() == static_cast<std::size_t>(DataIo::kFareRows)) {
            *error = QStringLiteral("line %1: more than %2 stops, the rows of the fare table")
                         .arg(rec.line)
                         .arg(DataIo::kFareRows);
            return false;
        }
        if (rec.fields.size() != fieldCount) {
            *error = QStringLiteral("line %1: %2 field(s) where the header has %3")
                         .arg(rec.line)
                         .arg(rec.fields.size())
                         .arg(fieldCount);
            return false;
        }
        DataIo::FareRow row;
        row.StopName = rec.fields[0];
        const QByteArray name = cp932::encode(row.StopName);
        // The name must survive the trip to code page 932 and back unchanged; anything that comes
        // back different is refused rather than altered silently.
        if (cp932::decode(name) != row.StopName) {
            *error = QStringLiteral("line %1: the stop name \"%2\" holds characters that code "
                                    "page 932 cannot hold")
                         .arg(rec.line)
                         .arg(row.StopName);
            return false;
        }
        // The limit counts bytes, not characters: five kanji take 10 bytes in code page 932.
        if (name.size() > FareFile::kMaxNameBytes) {
            *error = QStringLiteral("line %1: the stop name is %2 bytes long in code page 932, "
                                    "more than %3")
                         .arg(rec.line)
                         .arg(name.size())
                         .arg(FareFile::kMaxNameBytes);
            return false;
        }
        for (int i = 1; i < fieldCount; ++i) {
            int16_t value = 0;
            if (!readNumber(rec.fields[i], &value)) {
                *error = QStringLiteral("line %1, %2: \"%3\" is no whole number from %4 to %5")
                             .arg(rec.line)
                             .arg(columnName(i), rec.fields[i])
                             .arg(INT16_MIN)
                             .arg(INT16_MAX);
                return false;
            }
            if (i == 1) {
                row.TicketNo = value;
            } else {
                // Field 2 is column c1 and goes to Values[1], hence i - 1. With a header that ends
                // at c3, fieldCount is 5 and the last field read goes to Values[3].
                row.Values[i - 1] = value;
            }
        }
        result.push_back(std::move(row));
    }
    if (result.size() < static_cast<std::size_t>(FareFile::kMinUsableCount)) {
        *error = QStringLiteral("line %1: %2 stop(s); a route needs at least %3, since a run never "
                                "starts on the last stop")
                     .arg(records.back().line)
                     .arg(result.size())
                     .arg(FareFile::kMinUsableCount);
        return false;
    }
    *rows = std::move(result);
    return true;
}

} // namespace FareCsv
