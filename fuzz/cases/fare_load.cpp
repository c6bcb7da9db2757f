// The loader of a route's fare file, with the run's state checked after each
// input: a refused file leaves the state as it was, an accepted one describes
// the file, and stepping never leaves the records.
#include "FuzzCase.h"
#include "core/route/FareFile.h"
#include "core/route/FareRun.h"
#include "core/route/RunState.h"

FUZZ_CASE(fare_load) {
    // One state for the whole run, as the control panel keeps one.
    static RouteData::RunState state;
    if (size < 2) {
        return;
    }
    const int16_t section = static_cast<int16_t>(data[0] | (data[1] << 8));
    const QByteArrayView file(data + 2, static_cast<qsizetype>(size - 2));
    if (fuzz::writeScratch(QStringLiteral("7.hy3"), file).isEmpty()) {
        return;
    }
    const RouteData::RunState before = state;
    const RouteData::LoadResult result = state.LoadFareFile(
        RouteData::FolderWithSeparator(fuzz::scratchDir()), QStringLiteral("7"), section);
    FUZZ_CHECK(result.loaded == result.findings.empty());
    if (!result.loaded) {
        FUZZ_CHECK(result.findings.size() == 1 && platform::hasErrors(result.findings) &&
                   !result.findings[0].message.isEmpty());
        FUZZ_CHECK(state.FareTable == before.FareTable);
        FUZZ_CHECK(state.RecordCount == before.RecordCount);
        FUZZ_CHECK(state.CurrentIndex == before.CurrentIndex);
        return;
    }
    const FareFile::Parsed parsed = FareFile::parse(file);
    FUZZ_CHECK(state.RecordCount == parsed.count);
    FUZZ_CHECK(state.RecordCount >= FareFile::kMinUsableCount &&
               state.RecordCount <= RouteData::kFareRows);
    FUZZ_CHECK(state.CurrentIndex >= 0 && state.CurrentIndex < state.RecordCount);
    for (int r = 1; r <= state.RecordCount; ++r) {
        FUZZ_CHECK(state.FareTable[r] == parsed.records[static_cast<size_t>(r - 1)]);
    }
    // Steps driven by the remaining bits of the section word.
    for (int i = 0; i < 8; ++i) {
        FareRun::step(state.CurrentIndex, state.RecordCount, ((data[1] >> i) & 1) != 0);
        FUZZ_CHECK(state.CurrentIndex >= 0 && state.CurrentIndex < state.RecordCount);
    }
}
