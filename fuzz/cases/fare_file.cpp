// The fare file reader, the fare check over what it read, and writing the
// records back.
#include "FuzzCase.h"
#include "core/route/FareCheck.h"
#include "core/route/FareFile.h"

#include <algorithm>

namespace {

/// Whether the file read as a whole except for what write cannot give back
/// differently: trailing bytes are ignored, and the refused counts 0 and 1
/// are still records that write gives again.
bool readsWhole(const FareFile::Parsed& parsed) {
    return std::all_of(parsed.issues.begin(), parsed.issues.end(), [](const FareFile::Issue& i) {
        using P = FareFile::Problem;
        return i.problem == P::TrailingBytes || i.problem == P::CountZero ||
               i.problem == P::CountOne || i.problem == P::NameNotCp932;
    });
}

} // namespace

FUZZ_CASE(fare_file) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const FareFile::Parsed parsed = FareFile::parse(bytes);
    FUZZ_CHECK(parsed.records.size() == parsed.names.size());
    FUZZ_CHECK(parsed.records.size() <= static_cast<size_t>(RouteData::kFareRows));
    for (const FareFile::Issue& issue : parsed.issues) {
        FUZZ_CHECK(issue.offset >= 0 && issue.offset <= bytes.size());
        FUZZ_CHECK(issue.record >= 0 && issue.record <= 0x7FFF);
        FUZZ_CHECK(!issue.text.isEmpty());
    }
    for (const FareCheck::Finding& finding : FareCheck::check(parsed)) {
        FUZZ_CHECK(!FareCheck::describe(finding).isEmpty());
    }
    if (readsWhole(parsed)) {
        QByteArray written;
        QString error;
        FUZZ_CHECK(FareFile::write(parsed.records, parsed.names, &written, &error));
        FUZZ_CHECK(written == bytes.first(parsed.endOffset));
    }
}
