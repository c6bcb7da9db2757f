// The fare CSV reader, and writing what it read: the CSV written reads back
// as the same table and is written again as the same bytes.
#include "FuzzCase.h"
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"

#include <QBuffer>

FUZZ_CASE(fare_csv) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FareCsv::Table table;
    QString error;
    const bool ok = FareCsv::fromCsv(bytes, &table, &error);
    FUZZ_CHECK(ok || !error.isEmpty());

    // The stream reader agrees with the bytes reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    FareCsv::Table streamed;
    QString streamError;
    FUZZ_CHECK(FareCsv::read(buffer, &streamed, &streamError) == ok);
    if (!ok) {
        FUZZ_CHECK(streamed.rows.empty() && streamed.names.empty());
        return;
    }
    FUZZ_CHECK(streamed.rows == table.rows && streamed.names == table.names);
    FUZZ_CHECK(table.rows.size() == table.names.size());
    FUZZ_CHECK(table.rows.size() <= static_cast<size_t>(RouteData::kFareRows + 1));

    const QByteArray csv = FareCsv::toCsv(table.rows, table.names);
    FareCsv::Table again;
    FUZZ_CHECK(FareCsv::fromCsv(csv, &again, &error));
    FUZZ_CHECK(again.rows == table.rows);
    FUZZ_CHECK(again.names == table.names);
    FUZZ_CHECK(FareCsv::toCsv(again.rows, again.names) == csv);

    QByteArray hy3;
    if (FareFile::write(table.rows, table.names, &hy3, &error)) {
        const FareFile::Parsed parsed = FareFile::parse(hy3);
        if (table.rows.size() <= static_cast<size_t>(RouteData::kFareRows)) {
            FUZZ_CHECK(parsed.names == table.names);
            FUZZ_CHECK(parsed.records == table.rows);
        }
    }
}
