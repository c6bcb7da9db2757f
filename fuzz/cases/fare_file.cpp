// The fare file reader, the fare check over what it read, and writing the
// records back.
#include "FuzzCase.h"
#include "core/route/FareCheck.h"
#include "core/route/FareFile.h"

namespace {

/// Whether the file read as a whole except for what write cannot give back
/// differently: a whole count that a table can hold (the refused counts 0
/// and 1 are still records that write gives again) and every counted record
/// inside the file; trailing bytes are ignored.
bool readsWhole(const FareFile::Parsed& parsed, QByteArrayView bytes) {
    return bytes.size() >= FareFile::kCountBytes && parsed.count >= 0 &&
           parsed.count <= RouteData::kFareRows && parsed.endOffset <= bytes.size();
}

} // namespace

FUZZ_CASE(fare_file) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const FareFile::Parsed parsed = FareFile::parse(bytes);
    FUZZ_CHECK(parsed.records.size() == parsed.names.size());
    FUZZ_CHECK(parsed.records.size() <= static_cast<size_t>(RouteData::kFareRows));
    for (const platform::Finding& f : parsed.findings) {
        FUZZ_CHECK(f.offset >= 0 && f.offset <= bytes.size());
        FUZZ_CHECK(f.line >= 0 && f.line <= 0x7FFF);
        FUZZ_CHECK(!f.message.isEmpty());
    }
    // Only the bytes after the counted records are a warning.
    FUZZ_CHECK(platform::countOf(parsed.findings, platform::Severity::Warning) ==
               (parsed.endOffset < bytes.size() ? 1 : 0));
    for (const platform::Finding& f : FareCheck::check(parsed)) {
        FUZZ_CHECK(!f.message.isEmpty());
        FUZZ_CHECK(f.offset >= 0 || (f.line >= 1 && f.line <= RouteData::kFareRows &&
                                     f.field.toInt() >= 1 && f.field.toInt() <= 152));
    }
    if (readsWhole(parsed, bytes)) {
        QByteArray written;
        QString error;
        FUZZ_CHECK(FareFile::write(parsed.records, parsed.names, &written, &error));
        FUZZ_CHECK(written == bytes.first(parsed.endOffset));
    }
}
