// The announcement list reader, and its conversions between code page 932
// and UTF-8: a list converted reads as the same announcements.
#include "FuzzCase.h"
#include "companion/Cp932.h"
#include "sound/TapeList.h"

FUZZ_CASE(tape_list) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const mdlH_Tape::TapeRead read = mdlH_Tape::ReadTapeText(bytes);
    FUZZ_CHECK(read.ok == read.faults.empty());
    FUZZ_CHECK(read.entries.size() <= static_cast<size_t>(mdlH_Tape::kMaxTapeLines));
    FUZZ_CHECK(read.ok ? read.faultyLine == 0 : read.faultyLine == read.faults.front().line);
    int previous = 0;
    for (const mdlH_Tape::TapeFault& fault : read.faults) {
        FUZZ_CHECK(fault.line > previous && !fault.reason.isEmpty());
        previous = fault.line;
    }
    FUZZ_CHECK(read.ok == mdlH_Tape::TapeFaultText(QStringLiteral("t.csv"), read).isEmpty());

    QByteArray utf8;
    QString error;
    if (!mdlH_Tape::TapeToUtf8(bytes, &utf8, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    const mdlH_Tape::TapeRead fromUtf8 = mdlH_Tape::ReadTapeText(utf8);
    FUZZ_CHECK(fromUtf8.entries == read.entries);
    QByteArray back;
    if (mdlH_Tape::TapeToCp932(utf8, &back, &error)) {
        FUZZ_CHECK(mdlH_Tape::ReadTapeText(back).entries == read.entries);
    }
}
