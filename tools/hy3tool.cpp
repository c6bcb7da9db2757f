// hy3tool: converts the simulator's fare files (.hy3) to CSV and back, and
// checks a fare file for what would make the simulator refuse or pad it.
//
//   hy3tool tocsv FILE.hy3 [OUT.csv]   CSV on standard output when OUT is left out
//   hy3tool fromcsv FILE.csv OUT.hy3
//   hy3tool check FILE.hy3
//
// Exit codes: 0 done (check: nothing wrong), 1 the input is faulty (check:
// something is wrong), 2 wrong arguments or a file that cannot be read or written.
// Nothing is written when a command fails.

#include "farerun/FareCsv.h"
#include "farerun/FareFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFaulty = 1;
constexpr int kExitUsage = 2;

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

int usage() {
    print(stderr, QStringLiteral("usage: hy3tool tocsv FILE.hy3 [OUT.csv]\n"
                                 "       hy3tool fromcsv FILE.csv OUT.hy3\n"
                                 "       hy3tool check FILE.hy3\n"));
    return kExitUsage;
}

bool readFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("%1: %2\n").arg(path, file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        print(stderr, QStringLiteral("%1: %2\n").arg(path, file.errorString()));
        return false;
    }
    return true;
}

/// Writes the whole file or nothing.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        print(stderr, QStringLiteral("%1: %2\n").arg(path, file.errorString()));
        return false;
    }
    return true;
}

void printIssues(FILE* stream, const QString& path, const FareFile::Parsed& parsed) {
    for (const FareFile::Issue& issue : parsed.issues) {
        print(stream,
              QStringLiteral("%1: offset %2: %3\n").arg(path).arg(issue.offset).arg(issue.text));
    }
}

int toCsv(const QString& in, const QString& out) {
    QByteArray bytes;
    if (!readFile(in, &bytes)) {
        return kExitUsage;
    }
    // Every counted record is converted, also beyond the table, so that a
    // faulty file can be repaired in the spreadsheet.
    const FareFile::Parsed parsed = FareFile::parse(bytes, INT16_MAX);
    printIssues(stderr, in, parsed);
    const QByteArray csv = FareCsv::toCsv(parsed.records);
    if (out.isEmpty()) {
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
        return kExitOk;
    }
    return writeFile(out, csv) ? kExitOk : kExitUsage;
}

int fromCsv(const QString& in, const QString& out) {
    QByteArray bytes;
    if (!readFile(in, &bytes)) {
        return kExitUsage;
    }
    std::vector<DataIo::FareRow> rows;
    QString error;
    if (!FareCsv::fromCsv(bytes, &rows, &error)) {
        print(stderr, QStringLiteral("%1: %2\n").arg(in, error));
        return kExitFaulty;
    }
    QByteArray hy3;
    if (!FareFile::write(rows, &hy3, &error)) {
        print(stderr, QStringLiteral("%1: %2\n").arg(in, error));
        return kExitFaulty;
    }
    return writeFile(out, hy3) ? kExitOk : kExitUsage;
}

int check(const QString& in) {
    QByteArray bytes;
    if (!readFile(in, &bytes)) {
        return kExitUsage;
    }
    const FareFile::Parsed parsed = FareFile::parse(bytes, 0);
    printIssues(stdout, in, parsed);
    if (!parsed.issues.empty()) {
        print(stdout,
              QStringLiteral("%1: %2 problem(s) found\n").arg(in).arg(parsed.issues.size()));
        return kExitFaulty;
    }
    print(stdout, QStringLiteral("%1: %2 stops, %3 bytes, no problems found\n")
                      .arg(in)
                      .arg(parsed.count)
                      .arg(bytes.size()));
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        return usage();
    }
    const QString& command = args[0];
    if (command == QLatin1String("tocsv") && args.size() <= 3) {
        return toCsv(args[1], args.value(2));
    }
    if (command == QLatin1String("fromcsv") && args.size() == 3) {
        return fromCsv(args[1], args[2]);
    }
    if (command == QLatin1String("check") && args.size() == 2) {
        return check(args[1]);
    }
    return usage();
}
