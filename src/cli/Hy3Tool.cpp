#include "cli/Hy3Tool.h"

#include "core/announce/AnnouncementList.h"
#include "core/gtfs/GtfsImport.h"
#include "core/platform/FileSet.h"
#include "core/platform/Findings.h"
#include "core/platform/Version.h"
#include "core/plugin/TicketPlugin.h"
#include "core/route/FareCheck.h"
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <unordered_map>

namespace Hy3Tool {

namespace {

const QString kStdio = QStringLiteral("-");
/// What fromgtfs --all imported: a line a route file set.
const QString kIndexFile = QStringLiteral("index.csv");

/// The words of hy3tool's own messages, in the user's language
/// (translations/ja/cli.ts).
struct Words {
    Q_DECLARE_TR_FUNCTIONS(Hy3Tool)
};

QString num(qint64 v) {
    return QString::number(v);
}

void print(QIODevice* device, const QString& text) {
    if (device != nullptr) {
        device->write(text.toUtf8());
    }
}

/// How the places of a file are named: lines of a text, the rows and
/// columns of a fare table (and byte offsets where its bytes are wrong), or
/// the lines and columns of a fare table's CSV.
enum class Places { Lines, TableRows, CsvLines };

/// The one wording of a finding for the terminal: "SOURCE: [FILE: ][WHERE: ]
/// [SEVERITY: ]MESSAGE", WHERE being "offset 12", "row 4, column 5 (c3)" or
/// "line 22[, Text size]" (a CSV: "line 5, column 5 (c3)"). source is what the command was given;
/// file is named after it when the finding names one of its own (a file of a feed).
QString findingLine(const QString& source, const platform::Finding& f, Places places,
                    bool withSeverity = true) {
    const QString severity[] = {Words::tr("error"), Words::tr("warning"), Words::tr("note")};
    QStringList parts{source};
    if (!f.file.isEmpty()) {
        parts << f.file;
    }
    if (f.offset >= 0) {
        parts << Words::tr("offset %1").arg(f.offset);
    } else if (places != Places::Lines && f.line > 0) {
        QString where =
            (places == Places::TableRows ? Words::tr("row %1") : Words::tr("line %1")).arg(f.line);
        if (!f.field.isEmpty()) {
            where +=
                Words::tr(", column %1 (%2)").arg(f.field, FareCheck::columnName(f.field.toInt()));
        }
        parts << where;
    } else {
        QStringList where;
        if (f.line > 0) {
            where << Words::tr("line %1").arg(f.line);
        }
        if (!f.field.isEmpty()) {
            where << f.field;
        }
        if (!where.isEmpty()) {
            parts << where.join(QStringLiteral(", "));
        }
    }
    if (withSeverity) {
        parts << severity[static_cast<int>(f.severity)];
    }
    parts << f.message;
    return parts.join(QStringLiteral(": ")) + QLatin1Char('\n');
}

/// Prints each finding to device, one a line.
void printFindings(QIODevice* device, const QString& source, const platform::Findings& findings,
                   Places places) {
    for (const platform::Finding& f : findings) {
        print(device, findingLine(source, f, places));
    }
}

/// One finding per cause: findings that say the same at the same field are
/// told once, at the first, with how many there are and their first places
/// ("... (20 times; rows 11, 12, 13, …)"), so that a fault that repeats down
/// a file (a cut one) does not bury the others. Notes stay one a place: each
/// tells of its own stop or line, and nothing is wrong there.
struct Cause {
    platform::Finding first;
    int count = 0;
    QStringList places; // the first lines or rows where it is found
};

// (A qualified name before a function's name hides the function's words
// from lupdate; hence the alias.)
using Findings = platform::Findings;

Findings oneByCause(const Findings& findings, Places places) {
    constexpr std::size_t kPlacesShown = 3;
    std::vector<Cause> causes;
    std::unordered_map<QString, std::size_t> index; // what a finding says -> its cause
    for (const platform::Finding& f : findings) {
        std::size_t at = causes.size();
        if (f.severity != platform::Severity::Note) {
            const QString key = QStringList{num(static_cast<int>(f.severity)), f.file, f.field,
                                            num(f.offset), f.message}
                                    .join(QChar(0));
            at = index.try_emplace(key, causes.size()).first->second;
        }
        if (at == causes.size()) {
            causes.push_back({f, 0, {}});
        }
        Cause& c = causes[at];
        ++c.count;
        if (f.line > 0 && static_cast<std::size_t>(c.places.size()) <= kPlacesShown) {
            c.places << num(f.line);
        }
    }
    platform::Findings out;
    for (Cause& c : causes) {
        if (c.count > 1) {
            QString where;
            if (!c.places.isEmpty()) {
                const bool more = static_cast<std::size_t>(c.places.size()) > kPlacesShown;
                if (more) {
                    c.places.removeLast();
                    c.places << QStringLiteral("…");
                }
                const QString list = c.places.join(QStringLiteral(", "));
                if (places == Places::TableRows) {
                    where = Words::tr("; rows %1").arg(list);
                } else {
                    where = Words::tr("; lines %1").arg(list);
                }
            }
            c.first.message += Words::tr(" (%1 times%2)").arg(num(c.count), where);
        }
        out.push_back(std::move(c.first));
    }
    return out;
}

QString usageText() {
    return Words::tr(
        "usage: hy3tool tocsv [--all-columns] [--sjis] FILE.hy3 [OUT.csv]\n"
        "       hy3tool fromcsv [--force] FILE.csv OUT.hy3\n"
        "       hy3tool check FILE.hy3 | FILEtp.csv | FILE.4SP\n"
        "       hy3tool tp2csv [--sjis] FILEtp.csv [OUT.csv]\n"
        "       hy3tool csv2tp FILE.csv OUTtp.csv\n"
        "       hy3tool plugin check FILE.4SP\n"
        "       hy3tool gtfs FEED\n"
        "       hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID [--direction 0|1] [--pattern "
        "ID]\n"
        "                [--stops FROM-TO] [--trip ID] [--as N] [--fare-by-stop-name]\n"
        "       hy3tool fromgtfs FEED OUTDIR --all [--patterns] [--fare-by-stop-name]\n"
        "A file name - reads standard input or writes standard output; check - reads a\n"
        "fare file. FEED is a GTFS-JP feed, its zip file or its folder.\n"
        "fromcsv refuses a table in which check would find errors; --force writes it\n"
        "all the same. CSV is read as UTF-8, or as Shift-JIS (code page 932) when it is\n"
        "not UTF-8; tocsv and tp2csv write UTF-8, or code page 932 with --sjis.\n"
        "fromgtfs writes the times of a trip (--trip, or the pattern's first) as\n"
        "Nrun.csv, the timetable the automatic run follows.\n"
        "hy3tool --help prints this; hy3tool --version prints the version.\n");
}

int usage(const Streams& io) {
    print(io.err, usageText());
    return kExitUsage;
}

/// The bytes of an input, at most limit of them; cut tells that there were
/// more. Only a regular file or standard input: a pipe or a device given by
/// name could hand out bytes without end, and is refused like a missing file.
struct Input {
    QByteArray bytes;
    bool cut = false;
};

/// Whether path names a regular file; says why not otherwise.
bool isFile(const QString& path, const Streams& io) {
    const QFileInfo info(path);
    if (!info.exists()) {
        print(io.err, path + Words::tr(": no such file\n"));
        return false;
    }
    if (!info.isFile()) {
        print(io.err, path + Words::tr(": not a regular file (a folder, a pipe or a "
                                       "device); only files are read\n"));
        return false;
    }
    return true;
}

/// Opens path for reading, or gives standard input for "-".
QIODevice* openInput(const QString& path, QFile& file, const Streams& io) {
    if (path == kStdio) {
        return io.in;
    }
    if (!isFile(path, io)) {
        return nullptr;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        print(io.err, path + QStringLiteral(": ") + file.errorString() + QLatin1Char('\n'));
        return nullptr;
    }
    return &file;
}

std::optional<Input> readInput(const QString& path, qint64 limit, const Streams& io) {
    QFile file;
    QIODevice* device = openInput(path, file, io);
    if (device == nullptr) {
        return std::nullopt;
    }
    Input input;
    // One byte more than the limit tells a longer input from a full one.
    while (input.bytes.size() <= limit) {
        const QByteArray part = device->read(limit + 1 - input.bytes.size());
        if (part.isEmpty()) {
            break;
        }
        input.bytes += part;
    }
    if (input.bytes.size() > limit) {
        input.bytes.truncate(limit);
        input.cut = true;
    }
    return input;
}

/// Writes the whole output or nothing: a file through the project's writer,
/// which keeps the old file when anything fails, or standard output for "-",
/// flushed so that a failure there shows too. Says why on failure.
bool writeOutput(const QString& path, const QByteArray& bytes, const Streams& io) {
    if (path == kStdio || path.isEmpty()) {
        auto* file = qobject_cast<QFileDevice*>(io.out);
        if (io.out->write(bytes) != bytes.size() || (file != nullptr && !file->flush())) {
            print(io.err,
                  Words::tr("standard output: ") + io.out->errorString() + QLatin1Char('\n'));
            return false;
        }
        return true;
    }
    platform::FileSet output;
    output.add(path, bytes);
    if (const platform::WriteResult result = output.commit(); !result.ok()) {
        print(io.err, result.describe() + Words::tr("; nothing was written\n"));
        return false;
    }
    return true;
}

/// Why a file was read only in part: it is longer than what the simulator
/// reads (or than what a fare file can use).
enum class Most { SimulatorReads, FareFileUses };

QString cutText(qint64 limit, Most most) {
    return (most == Most::SimulatorReads
                ? Words::tr("the file is longer than %1 bytes, the most the simulator reads; the "
                            "rest is not read")
                : Words::tr("the file is longer than %1 bytes, the most a fare file of 301 "
                            "records can use; the rest is not read"))
        .arg(num(limit));
}

enum class Kind { Fare, List, Plugin };

Kind kindOf(const QString& path) {
    if (path.endsWith(QLatin1String("tp.csv"), Qt::CaseInsensitive)) {
        return Kind::List;
    }
    if (path.endsWith(QLatin1String(".4sp"), Qt::CaseInsensitive)) {
        return Kind::Plugin;
    }
    return Kind::Fare;
}

/// Says on standard error that the text of in was read as code page 932.
void noteCp932(const QString& in, const Streams& io) {
    print(io.err, findingLine(in,
                              platform::finding(platform::Severity::Note,
                                                Words::tr("the text is not UTF-8; it is "
                                                          "read as Shift-JIS (code page 932)")),
                              Places::Lines));
}

int toCsv(const QString& in, const QString& out, bool allColumns, bool sjis, const Streams& io) {
    const std::optional<Input> input = readInput(in, FareFile::kMaxLoadedBytes, io);
    if (!input) {
        return kExitUsage;
    }
    if (input->cut) {
        print(io.err, in + QStringLiteral(": ") +
                          cutText(FareFile::kMaxLoadedBytes, Most::SimulatorReads) +
                          QLatin1Char('\n'));
    }
    // Every counted record that is there is converted, also beyond the
    // table, so that a faulty file can be repaired in the spreadsheet.
    const FareFile::Parsed parsed = FareFile::parse(input->bytes, INT16_MAX);
    for (const platform::Finding& f : parsed.findings) {
        print(io.err, findingLine(in, f, Places::TableRows, false));
    }
    QByteArray csv = FareCsv::toCsv(parsed.records, parsed.names, allColumns);
    QString error;
    if (sjis && !FareCsv::toCp932(QByteArray(csv), &csv, &error)) {
        print(io.err, in + Words::tr(": the CSV, %1; without --sjis it is written as UTF-8, "
                                     "which holds them\n")
                               .arg(error));
        return kExitFaulty;
    }
    return writeOutput(out, csv, io) ? kExitOk : kExitUsage;
}

/// What check finds in the fare file made from a CSV's table, placed on the
/// lines of the CSV (a row can start further down than its number says, after
/// a name with a line break).
platform::Findings checkTable(const FareCsv::Table& table, const QByteArray& hy3) {
    platform::Findings findings = FareCheck::check(FareFile::parse(hy3));
    for (platform::Finding& f : findings) {
        const auto row = static_cast<std::size_t>(f.line);
        if (f.offset < 0 && row > 0 && row <= table.lines.size()) {
            f.line = table.lines[row - 1];
        }
    }
    return findings;
}

int fromCsv(const QString& in, const QString& out, bool force, const Streams& io) {
    QFile file;
    QIODevice* device = openInput(in, file, io);
    if (device == nullptr) {
        return kExitUsage;
    }
    FareCsv::Table table;
    QString error;
    if (!FareCsv::read(*device, &table, &error)) {
        print(io.err, in + QStringLiteral(": ") + error + QLatin1Char('\n'));
        return kExitFaulty;
    }
    if (table.encoding == FareCsv::Encoding::Cp932) {
        noteCp932(in, io);
    }
    QByteArray hy3;
    if (!FareFile::write(table.rows, table.names, &hy3, &error)) {
        print(io.err, in + QStringLiteral(": ") + error + QLatin1Char('\n'));
        return kExitFaulty;
    }
    // The errors and warnings of check, in its words; the notes (names that
    // scroll) are for check to tell.
    platform::Findings findings = checkTable(table, hy3);
    std::erase_if(findings, [](const platform::Finding& f) {
        return f.severity == platform::Severity::Note;
    });
    findings = oneByCause(findings, Places::CsvLines);
    printFindings(io.err, in, findings, Places::CsvLines);
    const int errors = platform::countOf(findings, platform::Severity::Error);
    const QString counts =
        Words::tr("%1 error(s), %2 warning(s)")
            .arg(num(errors), num(platform::countOf(findings, platform::Severity::Warning)));
    if (errors > 0 && !force) {
        print(io.err, in + QStringLiteral(": ") + counts +
                          Words::tr(": nothing was written; --force writes the file all the "
                                    "same\n"));
        return kExitFaulty;
    }
    if (!writeOutput(out, hy3, io)) {
        return kExitUsage;
    }
    if (errors > 0) {
        print(io.err, in + QStringLiteral(": ") + counts +
                          Words::tr(": written all the same, as --force asks\n"));
    }
    return kExitOk;
}

/// The last line of a check: what was found, and whether the file is usable.
int summary(const QString& path, const QString& what, const platform::Findings& findings,
            const Streams& io) {
    const int errors = platform::countOf(findings, platform::Severity::Error);
    const int warnings = platform::countOf(findings, platform::Severity::Warning);
    const int notes = platform::countOf(findings, platform::Severity::Note);
    QString text = path + QStringLiteral(": ") + what;
    if (errors > 0) {
        text += Words::tr("; %1 error(s), %2 warning(s), %3 note(s)")
                    .arg(num(errors), num(warnings), num(notes));
    } else if (warnings > 0) {
        text += Words::tr("; no errors, %1 warning(s), %2 note(s): the file can be used")
                    .arg(num(warnings), num(notes));
    } else if (notes > 0) {
        text += Words::tr(", no problems found, %1 note(s)").arg(notes);
    } else {
        text += Words::tr(", no problems found");
    }
    print(io.out, text + QLatin1Char('\n'));
    return errors > 0 ? kExitFaulty : kExitOk;
}

int checkFare(const QString& in, const Streams& io) {
    const std::optional<Input> input = readInput(in, FareFile::kMaxLoadedBytes, io);
    if (!input) {
        return kExitUsage;
    }
    const FareFile::Parsed parsed = FareFile::parse(input->bytes);
    platform::Findings findings = FareCheck::check(parsed);
    if (input->cut) {
        platform::Finding cut = platform::finding(
            platform::Severity::Warning, cutText(FareFile::kMaxLoadedBytes, Most::FareFileUses));
        cut.offset = FareFile::kMaxLoadedBytes;
        findings.insert(findings.begin(), cut);
    }
    findings = oneByCause(findings, Places::TableRows);
    printFindings(io.out, in, findings, Places::TableRows);
    const QString what =
        Words::tr("%1 stops, %2 bytes").arg(num(parsed.count), num(input->bytes.size()));
    return summary(in, what, findings, io);
}

int checkList(const QString& in, const Streams& io) {
    // Given one byte more than it takes, the reader says itself that the list is cut.
    const std::optional<Input> input = readInput(in, Announcements::kMaxTapeBytes + 1, io);
    if (!input) {
        return kExitUsage;
    }
    const Announcements::TapeRead read = Announcements::ReadTapeText(input->bytes);
    platform::Findings findings = oneByCause(read.findings, Places::Lines);
    if (read.entries.empty()) {
        findings.push_back(platform::finding(
            platform::Severity::Warning,
            Words::tr("no announcements; the frame stays disabled for the route")));
    }
    printFindings(io.out, in, findings, Places::Lines);
    return summary(in, Words::tr("%1 announcement(s)").arg(read.entries.size()), findings, io);
}

int checkPlugin(const QString& in, const Streams& io) {
    // As for lists, one byte more lets the parser tell a file that is too large.
    const std::optional<Input> input = readInput(in, TicketPlugin::kMaxFileBytes + 1, io);
    if (!input) {
        return kExitUsage;
    }
    platform::Findings findings;
    const std::optional<TicketPlugin::Plugin> plugin = TicketPlugin::parse(input->bytes, &findings);
    findings = oneByCause(findings, Places::Lines);
    printFindings(io.out, in, findings, Places::Lines);
    if (!plugin) {
        return summary(in, Words::tr("no plug-in: the simulator refuses it"), findings, io);
    }
    const TicketPlugin::Info& info = plugin->info;
    return summary(in,
                   Words::tr("%1 x %2 pixels, %3 drawing item(s), %4 company name(s)")
                       .arg(num(info.at(TicketPlugin::Info::kWidth)),
                            num(info.at(TicketPlugin::Info::kHeight)), num(plugin->items.size()),
                            num(plugin->companies.size())),
                   findings, io);
}

int check(const QString& in, const Streams& io) {
    switch (kindOf(in)) {
    case Kind::List:
        return checkList(in, io);
    case Kind::Plugin:
        return checkPlugin(in, io);
    case Kind::Fare:
        break;
    }
    return checkFare(in, io);
}

/// Reports what the simulator will leave out of a list, without stopping
/// the conversion: the list is being converted to be mended.
void warnList(const QString& path, const QByteArray& bytes, const Streams& io) {
    for (platform::Finding f :
         oneByCause(Announcements::ReadTapeText(bytes).findings, Places::Lines)) {
        f.severity = platform::Severity::Warning;
        print(io.err, findingLine(path, f, Places::Lines));
    }
}

int listToUtf8(const QString& in, const QString& out, bool sjis, const Streams& io) {
    const std::optional<Input> input = readInput(in, Announcements::kMaxTapeBytes, io);
    if (!input) {
        return kExitUsage;
    }
    if (input->cut) {
        print(io.err, in + QStringLiteral(": ") +
                          cutText(Announcements::kMaxTapeBytes, Most::SimulatorReads) +
                          QLatin1Char('\n'));
        return kExitFaulty;
    }
    QByteArray utf8;
    QString error;
    if (!Announcements::TapeToUtf8(input->bytes, &utf8, &error)) {
        print(io.err, in + QStringLiteral(": ") + error + QLatin1Char('\n'));
        return kExitFaulty;
    }
    warnList(in, input->bytes, io);
    // A list in code page 932 (TapeToUtf8 gives back only a marked UTF-8 one
    // as it is) is already what --sjis asks for, byte for byte.
    QByteArray cp932 = input->bytes;
    if (sjis && utf8 == input->bytes && !Announcements::TapeToCp932(utf8, &cp932, &error)) {
        print(io.err, in + QStringLiteral(": ") + error + QLatin1Char('\n'));
        return kExitFaulty;
    }
    return writeOutput(out, sjis ? cp932 : utf8, io) ? kExitOk : kExitUsage;
}

int listToCp932(const QString& in, const QString& out, const Streams& io) {
    // UTF-8 takes up to three bytes where code page 932 takes two.
    const qint64 limit = Announcements::kMaxTapeBytes * 3 / 2 + 3;
    const std::optional<Input> input = readInput(in, limit, io);
    if (!input) {
        return kExitUsage;
    }
    QByteArray cp932;
    QString error;
    bool wasCp932 = false;
    if (!input->cut && !Announcements::TapeToCp932(input->bytes, &cp932, &error, &wasCp932)) {
        print(io.err, in + QStringLiteral(": ") + error + QLatin1Char('\n'));
        return kExitFaulty;
    }
    if (wasCp932) {
        noteCp932(in, io);
    }
    if (input->cut || cp932.size() > Announcements::kMaxTapeBytes) {
        print(io.err, in + Words::tr(": the list takes more than %1 bytes in code page 932, "
                                     "the most the simulator reads\n")
                               .arg(Announcements::kMaxTapeBytes));
        return kExitFaulty;
    }
    warnList(in, cp932, io);
    return writeOutput(out, cp932, io) ? kExitOk : kExitUsage;
}

int listFeed(const QString& feed, const Streams& io) {
    const Gtfs::Listing listing = Gtfs::list(feed);
    printFindings(io.err, feed, listing.findings, Places::Lines);
    if (!listing.ok) {
        return kExitFaulty;
    }
    QString text = feed + Words::tr(": %1 route(s)\n").arg(listing.routes.size());
    for (const Gtfs::RouteSummary& r : listing.routes) {
        text += Words::tr("route %1").arg(r.id);
        if (!r.shortName.isEmpty()) {
            text += QStringLiteral(" \"%1\"").arg(r.shortName);
        }
        if (!r.longName.isEmpty()) {
            text += QStringLiteral(" %1").arg(r.longName);
        }
        text += r.patterns.empty() ? Words::tr(": no trips\n") : QStringLiteral(":\n");
        for (const Gtfs::Pattern& p : r.patterns) {
            text +=
                Words::tr("  %1, pattern %2: %3 stops, %4 trip(s), %5 → %6\n")
                    .arg(Gtfs::directionText(p.direction), p.id, QString::number(p.stopIds.size()),
                         QString::number(p.trips), p.firstName, p.lastName);
        }
    }
    text += Words::tr("Import one: hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID "
                      "[--direction 0|1] [--pattern ID] [--stops FROM-TO] [--as N]\n"
                      "Import all: hy3tool fromgtfs FEED OUTDIR --all [--patterns]\n");
    print(io.out, text);
    return kExitOk;
}

/// Writes one imported route into folder and says what it wrote; the exit
/// code of the import.
int writeImported(const Gtfs::Imported& imported, const QString& feed, const QString& folder,
                  const Streams& io) {
    printFindings(io.err, feed, imported.findings, Places::Lines);
    if (!imported.ok) {
        return imported.wrongChoice ? kExitUsage : kExitFaulty;
    }
    QStringList written;
    QString error;
    QStringList notes;
    const bool wrote = Gtfs::write(imported, folder, &written, &error, &notes);
    for (const QString& n : notes) {
        print(io.err, n + QLatin1Char('\n'));
    }
    if (!wrote) {
        print(io.err, error + QLatin1Char('\n'));
        return kExitUsage;
    }
    for (const QString& w : written) {
        print(io.out, Words::tr("wrote %1\n").arg(w));
    }
    if (imported.readings.empty()) {
        print(io.out, Words::tr("no readings in the feed: the readings file is left as it "
                                "is\n"));
    }
    QString cells =
        Words::tr("route %1 (%2): %3 stops, %4 fare cell(s), %5 without a fare")
            .arg(QString::number(imported.routeNumber), imported.routeId,
                 QString::number(imported.stops.size()), QString::number(imported.fareCells),
                 QString::number(imported.cellsWithoutFare));
    if (imported.cellsNotRidden > 0) {
        cells += Words::tr(", %1 no passenger rides (pickup_type or drop_off_type 1)")
                     .arg(imported.cellsNotRidden);
    }
    print(io.out, cells + QLatin1Char('\n'));
    return kExitOk;
}

/// A field of the index file, quoted when it has to be.
QString csvField(const QString& text) {
    static const QRegularExpression special(QStringLiteral("[\",\\r\\n]"));
    if (!text.contains(special) && text.trimmed() == text) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

/// Every route and direction (every pattern with patterns) of the feed into
/// the first free route numbers of folder, with the index file beside them.
int importAll(const QString& feed, const QString& folder, bool patterns, bool fareByStopName,
              const Streams& io) {
    const Gtfs::Listing listing = Gtfs::list(feed);
    printFindings(io.err, feed, listing.findings, Places::Lines);
    if (!listing.ok) {
        return kExitFaulty;
    }
    QStringList rows;
    QStringList failed;
    int cellsWithoutFare = 0;
    int code = kExitOk;
    for (const Gtfs::RouteSummary& route : listing.routes) {
        QList<int> directions;
        for (const Gtfs::Pattern& p : route.patterns) {
            // The patterns come by direction, most trips first: the first of
            // each direction is the one an import of the direction takes.
            if (!patterns && directions.contains(p.direction)) {
                continue;
            }
            directions << p.direction;
            Gtfs::Options options;
            options.route = route.id;
            options.folder = folder;
            options.direction = p.direction;
            options.fareByStopName = fareByStopName;
            if (patterns || p.direction < 0) {
                options.pattern = p.id;
            }
            options.routeNumber = Gtfs::firstFreeRouteNumber(folder);
            const QString what = Words::tr("route %1, %2, pattern %3")
                                     .arg(route.id, Gtfs::directionText(p.direction), p.id);
            if (options.routeNumber < 0) {
                print(io.err, folder + Words::tr(": every route number is taken; %1 and "
                                                 "the rest are not imported\n")
                                           .arg(what));
                failed << what;
                code = kExitUsage;
                break;
            }
            const Gtfs::Imported imported = Gtfs::import(feed, options);
            const int result = writeImported(imported, feed, folder, io);
            if (result != kExitOk) {
                failed << what;
                code = std::max(code, result);
                continue;
            }
            cellsWithoutFare += imported.cellsWithoutFare;
            rows << QStringList{QString::number(imported.routeNumber),
                                csvField(route.id),
                                imported.pattern.direction < 0
                                    ? QString()
                                    : QString::number(imported.pattern.direction),
                                csvField(imported.pattern.id),
                                csvField(imported.stops.front().name),
                                csvField(imported.stops.back().name)}
                        .join(QLatin1Char(','));
        }
    }
    // The index keeps the lines of earlier imports into the folder.
    const QString indexPath = QDir(folder).filePath(kIndexFile);
    QByteArray index;
    if (QFile old(indexPath); old.open(QIODevice::ReadOnly)) {
        index = old.readAll();
    }
    if (index.isEmpty()) {
        index = "number,route_id,direction,pattern,first_stop,last_stop\n";
    } else if (!index.endsWith('\n')) {
        index += '\n';
    }
    index += (rows.join(QLatin1Char('\n')) + (rows.isEmpty() ? QString() : QStringLiteral("\n")))
                 .toUtf8();
    if (!rows.isEmpty()) {
        if (!writeOutput(indexPath, index, io)) {
            return kExitUsage;
        }
        print(io.out, Words::tr("wrote %1\n").arg(indexPath));
    }
    QString summary =
        Words::tr("%1: %2 route file set(s) written into %3, %4 fare cell(s) "
                  "without a fare")
            .arg(feed, QString::number(rows.size()), folder, QString::number(cellsWithoutFare));
    if (!failed.isEmpty()) {
        summary += Words::tr("; %1 not imported: %2")
                       .arg(QString::number(failed.size()), failed.join(QStringLiteral("; ")));
    }
    print(io.out, summary + QLatin1Char('\n'));
    return code;
}

int importFeed(const QStringList& arguments, const Streams& io) {
    QStringList paths;
    Gtfs::Options options;
    bool haveRoute = false;
    bool all = false;
    bool patterns = false;
    bool other = false; // an option that chooses one route's part, which --all does not take
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!a.startsWith(QLatin1String("--"))) {
            paths << a;
            continue;
        }
        if (a == QLatin1String("--all")) {
            all = true;
            continue;
        }
        if (a == QLatin1String("--patterns")) {
            patterns = true;
            continue;
        }
        if (a == QLatin1String("--fare-by-stop-name")) {
            options.fareByStopName = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            return usage(io);
        }
        const QString value = arguments[++i];
        bool ok = true;
        other = true;
        if (a == QLatin1String("--route")) {
            options.route = value;
            haveRoute = true;
        } else if (a == QLatin1String("--direction")) {
            ok = value == QLatin1String("0") || value == QLatin1String("1");
            options.direction = value.toInt();
        } else if (a == QLatin1String("--pattern")) {
            options.pattern = value;
        } else if (a == QLatin1String("--stops")) {
            options.stops = value;
        } else if (a == QLatin1String("--trip")) {
            options.trip = value;
        } else if (a == QLatin1String("--as")) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
            ok = digits.match(value).hasMatch();
            options.routeNumber = value.toInt();
        } else {
            return usage(io);
        }
        if (!ok) {
            print(io.err, a + QStringLiteral(" ") + value +
                              Words::tr(": --direction takes 0 or 1, --as a route number of "
                                        "up to five digits\n"));
            return kExitUsage;
        }
    }
    if (paths.size() != 2 || (all ? other : (!haveRoute || patterns))) {
        return usage(io);
    }
    if (all) {
        return importAll(paths[0], paths[1], patterns, options.fareByStopName, io);
    }
    options.folder = paths[1];
    return writeImported(Gtfs::import(paths[0], options), paths[0], paths[1], io);
}

} // namespace

int run(const QStringList& arguments, const Streams& io) {
    if (arguments.size() == 1 &&
        (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h"))) {
        print(io.out, usageText());
        return kExitOk;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("--version")) {
        print(io.out, QStringLiteral("hy3tool %1\n").arg(QLatin1String(platform::kVersion)));
        return kExitOk;
    }
    if (arguments.value(0) == QLatin1String("gtfs")) {
        return arguments.size() == 2 && !arguments[1].startsWith(QLatin1String("--"))
                   ? listFeed(arguments[1], io)
                   : usage(io);
    }
    if (arguments.value(0) == QLatin1String("fromgtfs")) {
        return importFeed(arguments, io);
    }
    QStringList args;
    QStringList flags;
    for (const QString& a : arguments) {
        (a.startsWith(QLatin1String("--")) ? flags : args) << a;
    }
    if (args.size() < 2) {
        return usage(io);
    }
    const QString& command = args[0];
    bool allColumns = false;
    bool force = false;
    bool sjis = false;
    // Each option with the commands that take it.
    const struct {
        QLatin1StringView name;
        QStringList commands;
        bool* value;
    } options[] = {
        {QLatin1StringView("--all-columns"), {QStringLiteral("tocsv")}, &allColumns},
        {QLatin1StringView("--force"), {QStringLiteral("fromcsv")}, &force},
        {QLatin1StringView("--sjis"), {QStringLiteral("tocsv"), QStringLiteral("tp2csv")}, &sjis},
    };
    for (const QString& flag : flags) {
        const auto* option = std::find_if(std::begin(options), std::end(options),
                                          [&](const auto& o) { return flag == o.name; });
        if (option == std::end(options) || !option->commands.contains(command)) {
            return usage(io);
        }
        *option->value = true;
    }
    if (command == QLatin1String("tocsv") && args.size() <= 3) {
        return toCsv(args[1], args.value(2), allColumns, sjis, io);
    }
    if (command == QLatin1String("fromcsv") && args.size() == 3) {
        return fromCsv(args[1], args[2], force, io);
    }
    if (command == QLatin1String("check") && args.size() == 2) {
        return check(args[1], io);
    }
    if (command == QLatin1String("tp2csv") && args.size() <= 3) {
        return listToUtf8(args[1], args.value(2), sjis, io);
    }
    if (command == QLatin1String("csv2tp") && args.size() == 3) {
        return listToCp932(args[1], args[2], io);
    }
    if (command == QLatin1String("plugin") && args.size() == 3 &&
        args[1] == QLatin1String("check")) {
        return checkPlugin(args[2], io);
    }
    return usage(io);
}

} // namespace Hy3Tool
