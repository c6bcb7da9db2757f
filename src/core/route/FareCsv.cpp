#include "core/route/FareCsv.h"

#include "core/route/FareFile.h"
#include "core/text/Cp932.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>

namespace FareCsv {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
struct Words {
    Q_DECLARE_TR_FUNCTIONS(FareCsv)
};

const QString kNameHeader = QStringLiteral("stop name");
const QString kTicketHeader = QStringLiteral("ticket number");
constexpr int kLeadingFields = 2; // stop name, ticket number
constexpr int kMaxFields = kLeadingFields + RouteData::kDataColumns;
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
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
    /// From badFrom on the text is no text: error names the line there and
    /// says why.
    bool feed(QStringView text, qsizetype badFrom, const QString& why, QString* error) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i == badFrom) {
                *error = Words::tr("line %1: ").arg(line_) + why;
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
            *error = Words::tr("line %1: a quoted field is not closed").arg(current_.line);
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
            *error = Words::tr("line %1: text after the closing quote of a field").arg(line_);
            return false;
        }
        if (c == QLatin1Char('"')) {
            if (!field_.isEmpty()) {
                *error = Words::tr("line %1: a quote inside an unquoted field (quote the "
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
            *error = Words::tr("line %1, column %2: the field is longer than %3 characters, "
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
                *error = Words::tr("line %1, column %2: a fare file has %3 columns, the stop "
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
        *error = Words::tr("line %1: the header must be \"%2\" (as many data columns as "
                           "needed, up to c%3); %4")
                     .arg(num(header.line), FareCsv::header(3) + QStringLiteral(",..."),
                          num(RouteData::kDataColumns), why);
        return false;
    };
    if (f.size() < kLeadingFields) {
        return fail(Words::tr("it has %1 field(s)").arg(f.size()));
    }
    for (int i = 0; i < f.size(); ++i) {
        const QString expected = i == 0 ? kNameHeader : columnName(i);
        if (f[i].trimmed().compare(expected, Qt::CaseInsensitive) != 0) {
            return fail(Words::tr("field %1 is \"%2\" where \"%3\" belongs")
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
        return Words::tr("line %1, column %2: ").arg(line).arg(column);
    };
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok) {
        // A whole number too long for 64 bits is still too large or too small.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(t).hasMatch()) {
            *error = where() + Words::tr("\"%1\" is not a whole number").arg(t);
            return false;
        }
    }
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (!ok ? !negative : v > INT16_MAX) {
        *error = where() + Words::tr("%1 is larger than %2, the largest value a fare file holds")
                               .arg(t, num(INT16_MAX));
        return false;
    }
    if (!ok ? negative : v < INT16_MIN) {
        *error = where() + Words::tr("%1 is smaller than %2, the smallest value a fare file holds")
                               .arg(t, num(INT16_MIN));
        return false;
    }
    *value = static_cast<int16_t>(v);
    return true;
}

/// The code page 932 bytes of a name field, its escapes undone.
bool nameBytes(const QString& field, int line, QByteArray* out, QString* error) {
    const QString where = Words::tr("line %1, column 1: ").arg(line);
    QByteArray bytes;
    QString plain;
    auto flush = [&]() {
        if (plain.isEmpty()) {
            return true;
        }
        const QByteArray encoded = cp932::encode(plain);
        if (cp932::decode(encoded) != plain) {
            *error = where + Words::tr("the stop name \"%1\" holds characters that code page "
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
            *error = where + Words::tr("\"%1\" is no code escape; \"\\\" is followed by the "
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
        *error = where + Words::tr("the stop name is %1 bytes long in code page 932, more "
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
            *error = Words::tr("line %1: more than %2 stops, the rows of the fare table")
                         .arg(rec.line)
                         .arg(RouteData::kFareRows);
            return false;
        }
        dropTrailingEmpty(rec.fields, fieldCount_);
        if (rec.fields.size() != fieldCount_) {
            *error = Words::tr("line %1: the line has %2 field(s) where the header has %3")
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
            *error = Words::tr("line 1: the header line is missing");
            return false;
        }
        if (table_.rows.size() < static_cast<std::size_t>(FareFile::kMinUsableCount)) {
            *error = Words::tr("line %1: %2 stop(s); a route needs at least %3, since a run "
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

/// How many bytes at the end of bytes begin a UTF-8 sequence that they do
/// not finish (0 to 3).
qsizetype unfinishedUtf8(const QByteArray& bytes) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back
        }
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

/// Decodes bytes that end on a whole character, a byte order mark in them
/// being a character like any other (the file's own is taken off before).
constexpr QStringConverter::Flags kWholeText =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

/// How far bytes read as UTF-8: the offset of the first byte that begins
/// no UTF-8 character, or the size when there is none (a character that the
/// end cuts off is none yet).
qsizetype utf8Reach(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = c < 0x80                 ? 1
                                 : c >= 0xC2 && c <= 0xDF ? 2
                                 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xF0 && c <= 0xF4 ? 4
                                                          : 0;
        if (length == 0) {
            return i;
        }
        // The second byte's range keeps out long forms, surrogates and
        // code points past U+10FFFF.
        const unsigned low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        for (qsizetype k = 1; k < length; ++k) {
            if (i + k == bytes.size()) {
                return bytes.size();
            }
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if (d < (k == 1 ? low : 0x80u) || d > (k == 1 ? high : 0xBFu)) {
                return i;
            }
        }
        i += length;
    }
    return i;
}

/// How far bytes read as code page 932, as utf8Reach.
qsizetype cp932Reach(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = cp932::isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + length > bytes.size()) {
            return bytes.size();
        }
        const QString text = cp932::decode(bytes.sliced(i, length).toByteArray());
        if (text.size() != 1 || text[0] == QChar(kReplacementChar)) {
            return i;
        }
        i += length;
    }
    return i;
}

/// Turns the bytes of a CSV into text as they come: UTF-8, or code page 932
/// when the first piece of them that is not ASCII reads further so (as a
/// spreadsheet on a Japanese system saves CSV). ASCII reads the same in both,
/// so what came before is never read again.
class CsvDecoder {
public:
    /// The text of the next bytes; bad is where in it the first character
    /// lies that is no text (-1 for none), why says what the text is not.
    QString decode(QByteArray bytes, qsizetype* bad, QString* why) {
        bytes.prepend(held_);
        held_.clear();
        if (first_) {
            first_ = false;
            if (bytes.startsWith(kUtf8Bom)) {
                bytes.remove(0, kUtf8Bom.size());
                encoding_ = Encoding::Utf8;
                decided_ = true;
            }
        }
        if (!decided_) {
            const auto nonAscii = std::find_if(bytes.cbegin(), bytes.cend(), [](char b) {
                return static_cast<unsigned char>(b) >= 0x80;
            });
            const qsizetype from = nonAscii - bytes.cbegin();
            const qsizetype unfinished = unfinishedUtf8(bytes);
            if (from >= bytes.size() - unfinished) {
                // Nothing to tell the two apart by yet.
                held_ = bytes.mid(from);
                *bad = -1;
                return QString::fromLatin1(bytes.left(from));
            }
            // The reading that goes further; a text that is both is UTF-8.
            decided_ = true;
            const QByteArrayView rest = QByteArrayView(bytes).sliced(from);
            const qsizetype utf8 = utf8Reach(rest);
            const qsizetype cp932 = cp932Reach(rest);
            encoding_ = utf8 >= cp932 ? Encoding::Utf8 : Encoding::Cp932;
            neither_ = std::max(utf8, cp932) < rest.size();
        }
        return text(bytes, bad, why);
    }

    /// The text of the bytes held back at the end, as decode gives it; false
    /// when they end inside a character.
    bool finish(QString* text, qsizetype* bad, QString* why) {
        if (!decided_ && !held_.isEmpty()) {
            // Only the end is not ASCII, and it is no whole UTF-8 character.
            decided_ = true;
            encoding_ = Encoding::Cp932;
        }
        *text = this->text(std::exchange(held_, QByteArray()), bad, why);
        return held_.isEmpty();
    }

    Encoding encoding() const { return encoding_; }

private:
    QString text(const QByteArray& bytes, qsizetype* bad, QString* why) {
        qsizetype whole = bytes.size();
        QString out;
        if (encoding_ == Encoding::Utf8) {
            whole -= unfinishedUtf8(bytes);
            QStringDecoder decoder(QStringDecoder::Utf8, kWholeText);
            out = decoder.decode(QByteArrayView(bytes).first(whole));
            *bad = decoder.hasError() ? out.indexOf(QChar(kReplacementChar)) : -1;
            *why = neither_ ? Words::tr("the text is neither UTF-8 nor code page 932")
                            : Words::tr("the text is not UTF-8");
        } else {
            // A lead byte at the end waits for its second byte.
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                if (cp932::isLeadByte(static_cast<unsigned char>(bytes[i]))) {
                    if (i + 1 == bytes.size()) {
                        whole = i;
                    }
                    ++i;
                }
            }
            out = cp932::decode(bytes.first(whole));
            *bad = out.indexOf(QChar(kReplacementChar));
            *why = Words::tr("the text is neither UTF-8 nor code page 932");
        }
        held_ = bytes.mid(whole);
        return out;
    }

    QByteArray held_; ///< the first bytes of a character, or bytes not yet told apart
    Encoding encoding_ = Encoding::Utf8;
    bool decided_ = false;
    bool neither_ = false; ///< the piece that decided reads as neither
    bool first_ = true;
};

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

bool toCp932(QByteArrayView utf8, QByteArray* out, QString* error) {
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes = cp932::encode(text);
    if (cp932::decode(bytes) == text) {
        *out = std::move(bytes);
        return true;
    }
    // Lines as the reader counts them: CR LF, CR or LF ends one.
    int line = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || text[i] == QLatin1Char('\n') ||
                         (text[i] == QLatin1Char('\r') &&
                          (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')));
        if (!end) {
            continue;
        }
        const QString part = text.mid(start, i - start);
        if (cp932::decode(cp932::encode(part)) != part) {
            break;
        }
        ++line;
        start = i + 1;
    }
    *error =
        Words::tr("line %1: the text holds characters that code page 932 cannot hold").arg(line);
    return false;
}

bool read(QIODevice& in, Table* table, QString* error) {
    RowBuilder builder;
    QString fault;
    RecordSplitter splitter([&](Record& rec) { return builder.take(rec, &fault); });
    CsvDecoder decoder;
    qsizetype bad = -1;
    QString why;
    while (true) {
        const QByteArray chunk = in.read(kChunkBytes);
        if (chunk.isEmpty()) {
            break;
        }
        const QString text = decoder.decode(chunk, &bad, &why);
        if (!splitter.feed(text, bad, why, &fault)) {
            *error = fault;
            return false;
        }
    }
    QString text;
    const bool whole = decoder.finish(&text, &bad, &why);
    if (!splitter.feed(text, bad, why, &fault) || !whole) {
        *error = whole ? fault : Words::tr("line %1: ").arg(splitter.line()) + why;
        return false;
    }
    if (!splitter.finish(&fault) || !builder.finish(splitter.line(), &fault)) {
        *error = fault;
        return false;
    }
    *table = std::move(builder.table());
    table->encoding = decoder.encoding();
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
