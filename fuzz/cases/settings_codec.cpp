// The settings file's codec: whatever it accepts, it writes back at the same
// size, and what it writes it reads and writes again unchanged.
#include "FuzzCase.h"
#include "core/platform/RunError.h"
#include "core/settings/SettingsFile.h"

FUZZ_CASE(settings_codec) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Settings::SettingsBuffer buffer;
    try {
        buffer = SettingsFile::decode(bytes);
    } catch (const platform::RunError& e) {
        FUZZ_CHECK(e.number() == SettingsFile::kErrCutShort ||
                   e.number() == SettingsFile::kErrBadFormat);
        FUZZ_CHECK(!SettingsFile::fileFormat().reads(bytes));
        return;
    }
    FUZZ_CHECK(SettingsFile::fileFormat().reads(bytes));
    FUZZ_CHECK(bytes.size() <= SettingsFile::kMaxFileSize);
    const QByteArray written = SettingsFile::encode(buffer);
    FUZZ_CHECK(written.size() == bytes.size());
    Settings::SettingsBuffer again;
    try {
        again = SettingsFile::decode(written);
    } catch (const platform::RunError&) {
        FUZZ_CHECK(!"the codec refuses what it wrote");
    }
    FUZZ_CHECK(SettingsFile::encode(again) == written);
}
