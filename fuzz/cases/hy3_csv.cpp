// A fare file to CSV and back gives the same bytes.
#include "FuzzCase.h"
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"

FUZZ_CASE(hy3_csv) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const FareFile::Parsed parsed = FareFile::parse(bytes);
    // Only a whole count a table can hold, with every counted record in the
    // file, converts to the same bytes; trailing bytes are left out.
    if (bytes.size() < FareFile::kCountBytes || parsed.count < 0 ||
        parsed.count > RouteData::kFareRows || parsed.endOffset > bytes.size()) {
        return;
    }
    if (platform::hasErrors(parsed.findings)) {
        // What no run can use (fewer than two stops) and bytes that are no
        // text (which no CSV can hold) are still converted, so that they can
        // be mended in a spreadsheet, with the fault told; the CSV reader
        // refuses them until they are.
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
