/*
 * Reads, writes and converts announcement lists, turning bytes into entries and back. Reading runs
 * from bytes to decoded text, then record by record through readRecord and toEntry; a record that
 * fails either step becomes a finding with its line number, and the loop goes on behind it.
 * Writing checks its output against the same byte and line limits and the same end mark as the
 * reader, so the two must change together. The two conversions work on the whole text without
 * splitting it into fields. The file lookups at the end ignore case and return an empty path when
 * nothing matches.
 */
#include "core/announce/AnnouncementList.h"

#include "core/text/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace Announcements {

namespace {

/// The words of the messages, in the user's language (translations/ja/).
struct Words {
    // Gives Words a static tr() whose translation context is "Announcements"; a changed name here
    // would no longer find the translated messages.
    Q_DECLARE_TR_FUNCTIONS(Announcements)
};

constexpr int kFieldCount = 3;
constexpr char kEndOfFileMark = 0x1A; // old editors end a text file with it
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QString kTapeSuffix = QStringLiteral("tp.csv");
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kComma = QLatin1Char(',');

QString num(qint64 v) {
    return QString::number(v);
}

/// A line of the list left out, and why.
platform::Finding leftOut(int line, const QString& why) {
    return platform::finding(platform::Severity::Error, why, line);
}

// U+3000 is the full-width space of Japanese text. Line ends are deliberately not blanks, since
// skipping blanks must not run into the next record.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000);
}

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// quoted is kept beside the text because an empty quoted cell and an empty bare one are treated
// differently later.
struct Field {
    QString text;
    bool quoted = false;
};

/// One record of the text, from a line start to the line end that is not
/// inside quotes.
struct Record {
    std::vector<Field> fields;
    qsizetype next = 0; ///< where the next record starts
    int lines = 1;      ///< physical lines it takes
    QString fault;      ///< why it cannot be read; empty when it can
};

/// Skips past the line end at p (CRLF, LF or CR); false at the end of text.
qsizetype pastLineEnd(const QString& t, qsizetype p) {
    // CR LF counts as one line end, so both characters are passed together. At the end of the text
    // p comes back unchanged.
    if (p < t.size() && t[p] == QLatin1Char('\r')) {
        ++p;
        if (p < t.size() && t[p] == QLatin1Char('\n')) {
            ++p;
        }
    } else if (p < t.size() && t[p] == QLatin1Char('\n')) {
        ++p;
    }
    return p;
}

qsizetype lineEndFrom(const QString& t, qsizetype p) {
    while (p < t.size() && !isLineEnd(t[p])) {
        ++p;
    }
    return p;
}

/// A faulty record: it ends with the line it starts on, so that one stray
/// quote costs one line and not the rest of the file.
Record faulty(const QString& t, qsizetype start, const QString& why) {
    // The search starts again at the record's start, not where the fault showed, as an open quote
    // may have run through many lines by then. lines stays 1 to match.
    Record r;
    r.fault = why;
    r.next = pastLineEnd(t, lineEndFrom(t, start));
    return r;
}

// Each turn of the loop reads one field and goes on only after a comma; a line end or the end of
// the text closes the record. So "a," gives two fields, the second empty, and an empty line gives
// one empty field. With start inside the text, next lies beyond start, which keeps the caller's
// loop moving.
Record readRecord(const QString& t, const qsizetype start) {
    Record r;
    const qsizetype n = t.size();
    qsizetype p = start;
    while (true) {
        while (p < n && isBlank(t[p])) {
            ++p;
        }
        Field f;
        if (p < n && t[p] == kQuote) {
            f.quoted = true;
            ++p;
            bool closed = false;
            while (p < n) {
                if (t[p] == kQuote) {
                    // Two quotes in a row stand for one: "a""b" in the file gives a"b. The check
                    // must come before the closing case, or the cell would end at the first of the
                    // pair.
                    if (p + 1 < n && t[p + 1] == kQuote) {
                        f.text += kQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    closed = true;
                    break;
                }
                // Counts LF and a lone CR. The CR of a CR LF pair is passed over here because its
                // LF is counted on the next turn.
                if (t[p] == QLatin1Char('\n') ||
                    (t[p] == QLatin1Char('\r') && (p + 1 >= n || t[p + 1] != QLatin1Char('\n')))) {
                    ++r.lines; // a line break inside the cell
                }
                f.text += t[p++];
            }
            if (!closed) {
                return faulty(t, start, Words::tr("a quote is left open"));
            }
            while (p < n && isBlank(t[p])) {
                ++p;
            }
            if (p < n && t[p] != kComma && !isLineEnd(t[p])) {
                return faulty(t, start, Words::tr("text follows the closing quote"));
            }
        } else {
            // A quote that is not the first character of a field is plain text here and does not
            // protect a comma.
            const qsizetype from = p;
            while (p < n && t[p] != kComma && !isLineEnd(t[p])) {
                ++p;
            }
            f.text = t.mid(from, p - from).trimmed();
        }
        r.fields.push_back(std::move(f));
        if (p < n && t[p] == kComma) {
            ++p;
            continue;
        }
        r.next = pastLineEnd(t, p);
        return r;
    }
}

/// A flag: a decimal integer within 16 bits, or one written with zeros after
/// the point.
bool readFlag(const Field& f, int16_t& value, QString* why, const QString& name) {
    // A quoted flag still has its inner blanks, so it is trimmed here as well.
    QString t = f.text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // "2.00" is cut to "2", and "1." too, since an empty fraction passes the test. "1.5" stays
    // whole and fails in toShort; ".0" has nothing before the point, is not cut and fails as well.
    if (point > 0) {
        const QStringView fraction = QStringView(t).mid(point + 1);
        if (std::all_of(fraction.begin(), fraction.end(),
                        [](QChar c) { return c == QLatin1Char('0'); })) {
            t.truncate(point);
        }
    }
    bool ok = false;
    value = t.toShort(&ok, 10);
    if (!ok) {
        *why = Words::tr("the %1 \"%2\" is no whole number from -32768 to 32767").arg(name, f.text);
    }
    return ok;
}

// Brings the record to exactly three fields before reading the flags: empty ones are dropped from
// the end, missing ones added, surplus ones joined into the text. The record's fields are changed
// on the way, and on failure entry may be partly filled, so the caller must drop it.
bool toEntry(Record& r, TapeEntry& entry, QString* why) {
    std::vector<Field>& fields = r.fields;
    while (fields.size() > 1 && fields.back().text.isEmpty()) {
        fields.pop_back(); // the empty cells a spreadsheet writes after the last one
    }
    while (fields.size() < static_cast<size_t>(kFieldCount)) {
        fields.push_back(Field{});
    }
    if (fields.size() > static_cast<size_t>(kFieldCount)) {
        if (fields.front().quoted) {
            *why = Words::tr("%1 fields after the quoted text, where two flags belong")
                       .arg(fields.size() - 1);
            return false;
        }
        QStringList text;
        // Everything but the last two fields is text: a,b,1,2 has four fields, so a and b are
        // joined to "a,b" and 1 and 2 remain as flags. Blanks around the inner commas are already
        // gone, as each field was trimmed.
        for (size_t k = 0; k + 2 < fields.size(); ++k) {
            text << fields[k].text;
        }
        // The new list is built in full from the old fields before it is assigned, so reading
        // fields on the right side is valid.
        fields = {Field{text.join(kComma), false}, fields[fields.size() - 2],
                  fields[fields.size() - 1]};
    }
    entry.SpeakText = fields[0].text;
    // A faulty step flag stops the evaluation, so why names the first faulty flag only.
    return readFlag(fields[1], entry.StepFlag, why, Words::tr("step flag")) &&
           readFlag(fields[2], entry.SoundFlag, why, Words::tr("sound flag"));
}

// A quoted empty text does not count as blank. That lets an entry without text, written as "",0,0,
// come back as an entry.
bool isBlankRecord(const Record& r) {
    return std::all_of(r.fields.begin(), r.fields.end(),
                       [](const Field& f) { return !f.quoted && f.text.isEmpty(); });
}

/// The line on which each position of the text starts counts from 1.
int lineAt(const QString& t, qsizetype upTo) {
    int line = 1;
    for (qsizetype i = 0; i < upTo && i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\n') ||
            (t[i] == QLatin1Char('\r') && (i + 1 >= t.size() || t[i + 1] != QLatin1Char('\n')))) {
            ++line;
        }
    }
    return line;
}

} // namespace

TapeRead ReadTapeText(const QByteArray& bytes) {
    TapeRead read;
    QByteArray body = bytes;
    bool cutBytes = false;
    if (body.size() > kMaxTapeBytes) {
        // Only whole lines of the part that is read.
        body.truncate(kMaxTapeBytes);
        // Neither CP932 nor UTF-8 uses CR, LF or the end mark's byte inside a multi-byte
        // character, so these can be searched for before decoding. Without a line end both
        // searches give -1 and nothing is kept.
        const qsizetype lastEnd = std::max(body.lastIndexOf('\n'), body.lastIndexOf('\r'));
        body.truncate(lastEnd + 1);
        cutBytes = true;
    }
    const qsizetype mark = body.indexOf(kEndOfFileMark);
    if (mark >= 0) {
        body.truncate(mark);
        // The list ended at the mark, before the cut, so the cut lost nothing worth a finding.
        cutBytes = false;
    }
    const QString text = body.startsWith(kUtf8Bom) ? QString::fromUtf8(body.mid(kUtf8Bom.size()))
                                                   : cp932::decode(body);
    qsizetype p = 0;
    int line = 1;
    while (p < text.size()) {
        // Tests the line a record starts on; one that starts on the last permitted line is still
        // read to its end.
        if (line > kMaxTapeLines) {
            read.findings.push_back(
                leftOut(line, Words::tr("the list is longer than %1 lines; this line and the ones "
                                        "after it are left out")
                                  .arg(kMaxTapeLines)));
            // The finding just added already covers the rest of the list, so the byte limit does
            // not add a second one.
            cutBytes = false;
            break;
        }
        Record r = readRecord(text, p);
        if (!r.fault.isEmpty()) {
            read.findings.push_back(leftOut(line, r.fault));
            line += 1;
        } else {
            if (!isBlankRecord(r)) {
                TapeEntry entry;
                QString why;
                if (toEntry(r, entry, &why)) {
                    read.entries.push_back(std::move(entry));
                } else {
                    read.findings.push_back(leftOut(line, why));
                }
            }
            line += r.lines;
        }
        p = r.next;
    }
    if (cutBytes) {
        // The cut text ends with a line end, so its end position already counts as the first line
        // left out.
        read.findings.push_back(leftOut(
            lineAt(text, text.size()),
            Words::tr("the list is longer than %1 bytes; this line and the ones after it are "
                      "left out")
                .arg(kMaxTapeBytes)));
    }
    return read;
}

bool WriteTapeText(const std::vector<TapeEntry>& entries, QByteArray* out, QString* error) {
    const QString lineEnd = QStringLiteral("\r\n");
    // Collected here and handed to out only after the last entry, so a failure leaves out as it
    // was.
    QByteArray bytes;
    int line = 1; // where the next entry starts
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const TapeEntry& entry = entries[k];
        const QString which = Words::tr("entry %1").arg(k + 1);
        if (line > kMaxTapeLines) {
            *error = Words::tr("%1 would start after line %2, where the list is no longer "
                               "read")
                         .arg(which, num(kMaxTapeLines));
            return false;
        }
        if (entry.SpeakText.contains(QChar(kEndOfFileMark))) {
            *error = Words::tr("%1: the text holds the end-of-file mark, which ends the list "
                               "there")
                         .arg(which);
            return false;
        }
        QString text = entry.SpeakText;
        text.replace(kQuote, QStringLiteral("\"\""));
        const QString record = kQuote + text + kQuote + kComma + num(entry.StepFlag) + kComma +
                               num(entry.SoundFlag) + lineEnd;
        const QByteArray encoded = cp932::encode(record);
        // Decoding the result again and comparing finds any character that does not survive the
        // round trip, without a table of permitted ones.
        if (cp932::decode(encoded) != record) {
            *error = Words::tr("%1: \"%2\" holds characters that code page 932 cannot hold")
                         .arg(which, entry.SpeakText);
            return false;
        }
        bytes += encoded;
        if (bytes.size() > kMaxTapeBytes) {
            *error = Words::tr("%1 ends past byte %2, where the list is no longer read")
                         .arg(which, num(kMaxTapeBytes));
            return false;
        }
        // Counts the breaks in the record, its own line end included: a text "a\nb" gives 3 - 1 =
        // 2 lines.
        line += lineAt(record, record.size()) - 1;
    }
    *out = bytes;
    return true;
}

namespace {

TapeRead readTapeFile(const QString& path) {
    TapeRead read;
    // A pipe or a device could hand out bytes forever or block the route set.
    if (!QFileInfo(path).isFile()) {
        read.findings.push_back(leftOut(0, Words::tr("no such file")));
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.findings.push_back(leftOut(0, file.errorString()));
        return read;
    }
    // One byte more than is read tells a list that is too long.
    const QByteArray bytes = file.read(kMaxTapeBytes + 1);
    // A failed read can return an empty array just as an empty file does; only error() tells them
    // apart.
    if (file.error() != QFileDevice::NoError) {
        read.findings.push_back(leftOut(0, file.errorString()));
        return read;
    }
    return ReadTapeText(bytes);
}

} // namespace

// Adds the path in one place, so the findings of the early returns carry it as well as those of
// the text.
TapeRead ReadTapeFile(const QString& path) {
    TapeRead read = readTapeFile(path);
    for (platform::Finding& f : read.findings) {
        f.file = path;
    }
    return read;
}

bool TapeToUtf8(const QByteArray& cp932, QByteArray* out, QString* error) {
    if (cp932.startsWith(kUtf8Bom)) {
        *out = cp932;
        return true;
    }
    // The parameter shares its name with the namespace, but before :: only namespaces and types
    // are looked up, so this still reaches the decoder.
    const QString text = cp932::decode(cp932);
    // U+FFFD, the replacement character, is taken as the sign of bytes that could not be decoded.
    const qsizetype bad = text.indexOf(QChar(0xFFFD));
    if (bad >= 0) {
        *error = Words::tr("line %1: bytes that are no code page 932 text").arg(lineAt(text, bad));
        return false;
    }
    *out = kUtf8Bom + text.toUtf8();
    return true;
}

bool TapeToCp932(const QByteArray& list, QByteArray* out, QString* error, bool* wasCp932) {
    const bool marked = list.startsWith(kUtf8Bom);
    const QByteArray body = marked ? list.mid(kUtf8Bom.size()) : list;
    // Stateless: a character cut off at the end of the list is an error too,
    // not something kept back for more input that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoder does its work when the result is converted to QString, so hasError() means
    // something only after this line.
    const QString text = decoder.decode(body);
    if (wasCp932 != nullptr) {
        *wasCp932 = false;
    }
    // UTF-8 is tried first, so plain ASCII and other bytes valid in both count as UTF-8 and leave
    // wasCp932 false. A marked list has declared itself UTF-8 and gets no second try as CP932.
    if (decoder.hasError() && !marked) {
        const QString cp932Text = cp932::decode(body);
        const qsizetype bad = cp932Text.indexOf(QChar(0xFFFD));
        if (bad >= 0) {
            *error = Words::tr("line %1: the text is neither UTF-8 nor code page 932")
                         .arg(lineAt(cp932Text, bad));
            return false;
        }
        if (wasCp932 != nullptr) {
            *wasCp932 = true;
        }
        *out = body;
        return true;
    }
    if (decoder.hasError()) {
        const qsizetype bad = text.indexOf(QChar(0xFFFD));
        *error = Words::tr("line %1: the text is not UTF-8").arg(lineAt(text, bad));
        return false;
    }
    QByteArray bytes;
    qsizetype p = 0;
    // Converts a line at a time so that an error can name its line. Each part keeps its own line
    // end, so mixed line ends pass through unchanged.
    for (int line = 1; p < text.size(); ++line) {
        const qsizetype end = pastLineEnd(text, lineEndFrom(text, p));
        const QString part = text.mid(p, end - p);
        const QByteArray encoded = cp932::encode(part);
        if (cp932::decode(encoded) != part) {
            *error = Words::tr("line %1: \"%2\" holds characters that code page 932 cannot "
                               "hold")
                         .arg(num(line), part.trimmed());
            return false;
        }
        bytes += encoded;
        p = end;
    }
    *out = bytes;
    return true;
}

/// A file of folder named name, matched without regard to case; empty when
/// there is none.
QString FindNoCase(const QString& folder, const QString& name) {
    // folder and name are joined as they are, without a separator. An exact match wins over names
    // that differ only in case.
    const QFileInfo wanted(folder + name);
    if (wanted.isFile()) {
        return wanted.filePath();
    }
    const QDir dir = wanted.dir();
    // Hidden and System add files that entryList would otherwise pass over.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

QString FindTapeFile(const QString& folder, const QString& route) {
    // Compares with ASCII digits because QChar::isDigit would also accept full-width ones. It also
    // keeps separators and dots out of the path. Leading zeros stay: "007" looks for 007tp.csv.
    if (route.isEmpty() || !std::all_of(route.begin(), route.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return {};
    }
    return FindNoCase(folder, route + kTapeSuffix);
}

speech::Readings ReadingsOf(const QString& folder) {
    speech::Readings readings = speech::Readings::standard();
    const QString path = FindNoCase(folder, speech::kReadingsFile);
    // Without a file the standard readings are returned alone; that is no error.
    if (!path.isEmpty()) {
        readings.addFile(path);
    }
    return readings;
}

} // namespace Announcements
