#include "core/route/FareCsv.h"

#include "core/route/FareFile.h"
#include "core/text/Cp932.h"

#include <QBuffer>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <functional>

namespace FareCsv {

namespace {

const QString kNameHeader = QStringLiteral("stop name");
const QString kTicketHeader = QStringLiteral("ticket number");
constexpr int kLeadingFields = 2; // stop name, ticket number
constexpr int kMaxFields = kLeadingFields + RouteData::kDataColumns;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kReplacementChar = 0xFFFD;
constexpr QChar kEscape = QLatin1Char('\\');
constexpr qint64 kChunkBytes = 64 * 1024;

QString num(qint64 v) {
    return QString::number(v);
}

struct Record {
    int line = 0; ///< line on which the record starts, from 1
    QStringList fields;
};

QString quoted(const QString& field) {
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                             field.contains(QLatin1Char('\n')) ||
                             field.contains(QLatin1Char('\r')) ||
                             field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
    if (!needsQuotes) {
        return field;
    }
    QString s = field;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

/// Splits text fed in pieces into records of fields (quotes as in RFC 4180;
/// CRLF, LF or CR). Lines with nothing on them make no record. Each record
/// goes to the handler as soon as it is complete; the handler stops the
/// reading by returning false.
class RecordSplitter {
public:
    using Handler = std::function<bool(Record&)>;

    explicit RecordSplitter(Handler handler) : handler_(std::move(handler)) { current_.line = 1; }

    /// False when the text is faulty (error set) or the handler stopped.
    bool feed(QStringView text, qsizetype badFrom, QString* error) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i == badFrom) {
                *error = QStringLiteral("line %1: the text is not UTF-8").arg(line_);
                return false;
            }
            if (!step(text[i], error)) {
                return false;
            }
        }
        return true;
    }

    /// Ends the text: the last record, if any.
    bool finish(QString* error) {
        if (inQuotes_) {
            *error = QStringLiteral("line %1: a quoted field is not closed").arg(current_.line);
            return false;
        }
        return endRecord(error);
    }

    int line() const { return line_; }

private:
    bool step(QChar c, QString* error) {
        if (afterCr_) {
            afterCr_ = false;
            if (c == QLatin1Char('\n')) {
                // The second half of CRLF: counted as one line with the CR,
                // and inside quotes kept in the field like the CR.
                return inQuotes_ ? append(c, error) : true;
            }
        }
        if (inQuotes_) {
            if (quotePending_) {
                quotePending_ = false;
                if (c == QLatin1Char('"')) {
                    return append(c, error);
                }
                inQuotes_ = false;
                afterClosingQuote_ = true;
                // c is the first character after the closing quote.
            } else if (c == QLatin1Char('"')) {
                quotePending_ = true;
                return true;
            } else {
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                    // A line break inside a cell: CRLF counts once.
                    ++line_;
                    afterCr_ = c == QLatin1Char('\r');
                }
                return append(c, error);
            }
        }
        if (c == QLatin1Char(',')) {
            return endField(error);
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            afterCr_ = c == QLatin1Char('\r');
            if (!endRecord(error)) {
                return false;
            }
            ++line_;
            current_.line = line_;
            return true;
        }
        if (afterClosingQuote_) {
            *error = QStringLiteral("line %1: text after the closing quote of a field").arg(line_);
            return false;
        }
        if (c == QLatin1Char('"')) {
            if (!field_.isEmpty()) {
                *error = QStringLiteral("line %1: a quote inside an unquoted field (quote the "
                                        "whole field and double the quote)")
                             .arg(line_);
                return false;
            }
            inQuotes_ = true;
            fieldWasQuoted_ = true;
            return true;
        }
        return append(c, error);
    }

    bool append(QChar c, QString* error) {
        const qsizetype limit =
            current_.fields.isEmpty() ? kMaxNameChars : qsizetype(kMaxNumberChars);
        if (field_.size() >= limit) {
            *error = QStringLiteral("line %1, column %2: the field is longer than %3 characters, "
                                    "more than a fare file can hold")
                         .arg(num(current_.line), num(current_.fields.size() + 1), num(limit));
            return false;
        }
        field_.append(c);
        return true;
    }

    bool endField(QString* error) {
        if (current_.fields.size() >= kMaxFields) {
            // Past the last column a fare file has: only empty cells may follow.
            if (!field_.trimmed().isEmpty() || fieldWasQuoted_) {
                *error = QStringLiteral("line %1, column %2: a fare file has %3 columns, the stop "
                                        "name, the ticket number and %4 data columns")
                             .arg(num(current_.line), num(current_.fields.size() + 1),
                                  num(kMaxFields), num(RouteData::kDataColumns));
                return false;
            }
            ++extraEmpty_;
        } else {
            current_.fields.append(field_);
        }
        field_.clear();
        fieldWasQuoted_ = false;
        afterClosingQuote_ = false;
        return true;
    }

    bool endRecord(QString* error) {
        const bool blank =
            current_.fields.isEmpty() && extraEmpty_ == 0 && field_.isEmpty() && !fieldWasQuoted_;
        if (!endField(error)) {
            return false;
        }
        extraEmpty_ = 0;
        bool go = true;
        if (!blank) {
            go = handler_(current_);
        }
        current_ = Record{};
        current_.line = line_;
        return go;
    }

    Handler handler_;
    Record current_;
    QString field_;
    int line_ = 1;
    int extraEmpty_ = 0;
    bool inQuotes_ = false;
    bool quotePending_ = false;
    bool fieldWasQuoted_ = false;
    bool afterClosingQuote_ = false;
    bool afterCr_ = false;
};

QString columnName(int index) {
    return index == 1 ? kTicketHeader : QStringLiteral("c%1").arg(index - 1);
}

/// Drops empty fields after the last one that holds something, down to
/// keep fields.
void dropTrailingEmpty(QStringList& fields, qsizetype keep) {
    while (fields.size() > keep && fields.constLast().trimmed().isEmpty()) {
        fields.removeLast();
    }
}

bool checkHeader(Record& header, QString* error) {
    dropTrailingEmpty(header.fields, kLeadingFields);
    const QStringList& f = header.fields;
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("line %1: the header must be \"%2\" (as many data columns as "
                                "needed, up to c%3); %4")
                     .arg(num(header.line), FareCsv::header(3) + QStringLiteral(",..."),
                          num(RouteData::kDataColumns), why);
        return false;
    };
    if (f.size() < kLeadingFields) {
        return fail(QStringLiteral("it has %1 field(s)").arg(f.size()));
    }
    for (int i = 0; i < f.size(); ++i) {
        const QString expected = i == 0 ? kNameHeader : columnName(i);
        if (f[i].trimmed().compare(expected, Qt::CaseInsensitive) != 0) {
            return fail(QStringLiteral("field %1 is \"%2\" where \"%3\" belongs")
                            .arg(num(i + 1), f[i], expected));
        }
    }
    return true;
}

/// A 16-bit number field; empty reads 0.
bool readNumber(const QString& text, int line, int column, int16_t* value, QString* error) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    const auto where = [line, column]() {
        return QStringLiteral("line %1, column %2: ").arg(line).arg(column);
    };
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok) {
        // A whole number too long for 64 bits is still too large or too small.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(t).hasMatch()) {
            *error = where() + QStringLiteral("\"%1\" is not a whole number").arg(t);
            return false;
        }
    }
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (!ok ? !negative : v > INT16_MAX) {
        *error =
            where() + QStringLiteral("%1 is larger than %2, the largest value a fare file holds")
                          .arg(t, num(INT16_MAX));
        return false;
    }
    if (!ok ? negative : v < INT16_MIN) {
        *error =
            where() + QStringLiteral("%1 is smaller than %2, the smallest value a fare file holds")
                          .arg(t, num(INT16_MIN));
        return false;
    }
    *value = static_cast<int16_t>(v);
    return true;
}

/// The code page 932 bytes of a name field, its escapes undone.
bool nameBytes(const QString& field, int line, QByteArray* out, QString* error) {
    const QString where = QStringLiteral("line %1, column 1: ").arg(line);
    QByteArray bytes;
    QString plain;
    auto flush = [&]() {
        if (plain.isEmpty()) {
            return true;
        }
        const QByteArray encoded = cp932::encode(plain);
        if (cp932::decode(encoded) != plain) {
            *error = where + QStringLiteral("the stop name \"%1\" holds characters that code page "
                                            "932 cannot hold")
                                 .arg(field);
            return false;
        }
        bytes += encoded;
        plain.clear();
        return true;
    };
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != kEscape) {
            plain += field[i];
            continue;
        }
        if (i + 1 < field.size() && field[i + 1] == kEscape) {
            plain += kEscape;
            ++i;
            continue;
        }
        bool ok = false;
        const QString hex = field.mid(i + 1, 4);
        const uint code = hex.size() == 4 ? hex.toUInt(&ok, 16) : 0;
        QByteArray pair;
        pair.append(static_cast<char>(code >> 8)).append(static_cast<char>(code & 0xFF));
        if (!ok || !cp932::isLeadByte(static_cast<unsigned char>(code >> 8)) ||
            cp932::decode(pair).size() != 1 || cp932::decode(pair)[0] == QChar(kReplacementChar)) {
            *error = where + QStringLiteral("\"%1\" is no code escape; \"\\\" is followed by the "
                                            "four hexadecimal digits of a two-byte code, and a "
                                            "backslash itself is written \"\\\\\"")
                                 .arg(field.mid(i, 5));
            return false;
        }
        if (!flush()) {
            return false;
        }
        bytes += pair;
        i += 4;
    }
    if (!flush()) {
        return false;
    }
    if (bytes.size() > FareFile::kMaxNameBytes) {
        *error = where + QStringLiteral("the stop name is %1 bytes long in code page 932, more "
                                        "than %2")
                             .arg(num(bytes.size()), num(FareFile::kMaxNameBytes));
        return false;
    }
    *out = bytes;
    return true;
}

/// Turns records into rows as they come.
class RowBuilder {
public:
    bool take(Record& rec, QString* error) {
        if (!headerSeen_) {
            headerSeen_ = true;
            if (!checkHeader(rec, error)) {
                return false;
            }
            fieldCount_ = rec.fields.size();
            return true;
        }
        lastLine_ = rec.line;
        if (table_.rows.size() == static_cast<std::size_t>(RouteData::kFareRows)) {
            *error = QStringLiteral("line %1: more than %2 stops, the rows of the fare table")
                         .arg(rec.line)
                         .arg(RouteData::kFareRows);
            return false;
        }
        dropTrailingEmpty(rec.fields, fieldCount_);
        if (rec.fields.size() != fieldCount_) {
            *error = QStringLiteral("line %1: the line has %2 field(s) where the header has %3")
                         .arg(rec.line)
                         .arg(rec.fields.size())
                         .arg(fieldCount_);
            return false;
        }
        RouteData::FareRow row;
        QByteArray name;
        if (!nameBytes(rec.fields[0], rec.line, &name, error)) {
            return false;
        }
        row.StopName = cp932::decode(name);
        for (int i = 1; i < fieldCount_; ++i) {
            int16_t value = 0;
            if (!readNumber(rec.fields[i], rec.line, i + 1, &value, error)) {
                return false;
            }
            if (i == 1) {
                row.TicketNo = value;
            } else {
                row.Values[i - 1] = value;
            }
        }
        table_.rows.push_back(std::move(row));
        table_.names.push_back(std::move(name));
        table_.lines.push_back(rec.line);
        return true;
    }

    bool finish(int line, QString* error) {
        if (!headerSeen_) {
            *error = QStringLiteral("line 1: the header line is missing");
            return false;
        }
        if (table_.rows.size() < static_cast<std::size_t>(FareFile::kMinUsableCount)) {
            *error = QStringLiteral("line %1: %2 stop(s); a route needs at least %3, since a run "
                                    "never starts on the last stop")
                         .arg(table_.rows.empty() ? line : lastLine_)
                         .arg(table_.rows.size())
                         .arg(FareFile::kMinUsableCount);
            return false;
        }
        return true;
    }

    Table& table() { return table_; }

private:
    Table table_;
    qsizetype fieldCount_ = 0;
    bool headerSeen_ = false;
    int lastLine_ = 0;
};

QString rowLine(const RouteData::FareRow& row, const QString& name, int columns) {
    QStringList fields{quoted(name), num(row.TicketNo)};
    for (int i = 1; i <= columns; ++i) {
        fields.append(num(row.Values[i]));
    }
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
}

/// Whether the bytes end in the first part of a UTF-8 sequence, which the
/// decoder keeps waiting for.
bool endsInsideUtf8Character(const QByteArray& tail) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, tail.size()); ++back) {
        const auto b = static_cast<unsigned char>(tail[tail.size() - back]);
        if ((b & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back
        }
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

QString escapedText(const QString& text) {
    QString s = text;
    return s.replace(kEscape, QStringLiteral("\\\\"));
}

} // namespace

QString header(int columns) {
    QStringList names{kNameHeader, kTicketHeader};
    for (int i = 1; i <= columns; ++i) {
        names.append(QStringLiteral("c%1").arg(i));
    }
    return names.join(QLatin1Char(','));
}

int usedColumns(const std::vector<RouteData::FareRow>& rows) {
    int used = 1;
    for (const RouteData::FareRow& row : rows) {
        for (int i = RouteData::kDataColumns; i > used; --i) {
            if (row.Values[i] != 0) {
                used = i;
                break;
            }
        }
    }
    return used;
}

QString nameText(const QByteArray& name) {
    QString text;
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        text += escapedText(cp932::decode(name.mid(runStart, end - runStart)));
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (!cp932::isLeadByte(lead) || i + 1 >= name.size()) {
            continue;
        }
        const auto code =
            static_cast<uint16_t>((lead << 8) | static_cast<unsigned char>(name[i + 1]));
        if (cp932::isAlternateCode(code)) {
            flush(i);
            text += kEscape + QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
            runStart = i + 2;
        }
        ++i;
    }
    flush(name.size());
    return text;
}

QByteArray toCsv(const std::vector<RouteData::FareRow>& rows, bool allColumns) {
    const int columns = allColumns ? RouteData::kDataColumns : usedColumns(rows);
    QString out = header(columns) + QLatin1Char('\n');
    for (const RouteData::FareRow& row : rows) {
        out += rowLine(row, escapedText(row.StopName), columns);
    }
    return out.toUtf8();
}

QByteArray toCsv(const std::vector<RouteData::FareRow>& rows, const std::vector<QByteArray>& names,
                 bool allColumns) {
    const int columns = allColumns ? RouteData::kDataColumns : usedColumns(rows);
    QString out = header(columns) + QLatin1Char('\n');
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QString name = r < names.size() ? nameText(names[r]) : escapedText(rows[r].StopName);
        out += rowLine(rows[r], name, columns);
    }
    return out.toUtf8();
}

bool read(QIODevice& in, Table* table, QString* error) {
    RowBuilder builder;
    QString fault;
    RecordSplitter splitter([&](Record& rec) { return builder.take(rec, &fault); });
    QStringDecoder decoder(QStringDecoder::Utf8);
    bool first = true;
    QByteArray last;
    while (true) {
        const QByteArray chunk = in.read(kChunkBytes);
        if (chunk.isEmpty()) {
            break;
        }
        const bool hadError = decoder.hasError();
        QString text = decoder.decode(chunk);
        if (first) {
            first = false;
            if (text.startsWith(QChar(kByteOrderMark))) {
                text.remove(0, 1);
            }
        }
        const qsizetype badFrom =
            decoder.hasError() && !hadError ? text.indexOf(QChar(kReplacementChar)) : -1;
        if (!splitter.feed(text, badFrom, &fault)) {
            *error = fault;
            return false;
        }
        last = chunk.right(4);
    }
    if (endsInsideUtf8Character(last)) {
        *error = QStringLiteral("line %1: the text is not UTF-8").arg(splitter.line());
        return false;
    }
    if (!splitter.finish(&fault) || !builder.finish(splitter.line(), &fault)) {
        *error = fault;
        return false;
    }
    *table = std::move(builder.table());
    return true;
}

bool fromCsv(QByteArrayView utf8, Table* table, QString* error) {
    QByteArray bytes = utf8.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, table, error);
}

bool fromCsv(QByteArrayView utf8, std::vector<RouteData::FareRow>* rows, QString* error) {
    Table table;
    if (!fromCsv(utf8, &table, error)) {
        return false;
    }
    *rows = std::move(table.rows);
    return true;
}

} // namespace FareCsv
