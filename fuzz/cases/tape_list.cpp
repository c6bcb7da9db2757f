// The announcement list reader, and its conversions between code page 932
// and UTF-8: a list converted reads as the same announcements.
#include "FuzzCase.h"
#include "core/announce/AnnouncementList.h"
#include "core/text/Cp932.h"

// Reads the raw bytes as a list, converts them to UTF-8 and from there back to code page 932. The
// entries read at each stage are compared with those of the first reading, not the bytes.
FUZZ_CASE(tape_list) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Announcements::TapeRead read = Announcements::ReadTapeText(bytes);
    FUZZ_CHECK(read.entries.size() <= static_cast<size_t>(Announcements::kMaxTapeLines));
    // Starting at 0 with a strict comparison demands line numbers from 1 up and one finding a line
    // at most.
    int previous = 0;
    for (const platform::Finding& f : read.findings) {
        FUZZ_CHECK(f.line > previous && !f.message.isEmpty());
        FUZZ_CHECK(f.severity == platform::Severity::Error && f.file.isEmpty());
        previous = f.line;
    }

    QByteArray utf8;
    QString error;
    if (!Announcements::TapeToUtf8(bytes, &utf8, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    const Announcements::TapeRead fromUtf8 = Announcements::ReadTapeText(utf8);
    FUZZ_CHECK(fromUtf8.entries == read.entries);
    QByteArray back;
    if (Announcements::TapeToCp932(utf8, &back, &error)) {
        FUZZ_CHECK(Announcements::ReadTapeText(back).entries == read.entries);
    }
}
