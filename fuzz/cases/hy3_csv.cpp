// A fare file to CSV and back gives the same bytes.
#include "FuzzCase.h"
#include "farerun/FareCsv.h"
#include "farerun/FareFile.h"

#include <algorithm>

FUZZ_CASE(hy3_csv) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const FareFile::Parsed parsed = FareFile::parse(bytes);
    using P = FareFile::Problem;
    const auto has = [&](P problem) {
        return std::any_of(parsed.issues.begin(), parsed.issues.end(),
                           [&](const FareFile::Issue& i) { return i.problem == problem; });
    };
    const bool whole =
        std::all_of(parsed.issues.begin(), parsed.issues.end(), [](const FareFile::Issue& i) {
            return i.problem == P::TrailingBytes || i.problem == P::CountZero ||
                   i.problem == P::CountOne || i.problem == P::NameNotCp932;
        });
    if (!whole) {
        return;
    }
    if (has(P::NameNotCp932)) {
        // Bytes that are no text cannot stand in a CSV; the converter says so
        // when it writes the CSV, and the CSV reader refuses the name.
        FareCsv::Table table;
        QString error;
        FUZZ_CHECK(!FareCsv::fromCsv(FareCsv::toCsv(parsed.records, parsed.names), &table, &error));
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    for (const bool allColumns : {false, true}) {
        const QByteArray csv = FareCsv::toCsv(parsed.records, parsed.names, allColumns);
        FareCsv::Table table;
        QString error;
        FUZZ_CHECK(FareCsv::fromCsv(csv, &table, &error));
        FUZZ_CHECK(table.names == parsed.names);
        FUZZ_CHECK(table.rows == parsed.records);
        QByteArray back;
        FUZZ_CHECK(FareFile::write(table.rows, table.names, &back, &error));
        FUZZ_CHECK(back == bytes.first(parsed.endOffset));
    }
}
