// The settings file loaded into the three windows and saved again: whatever
// the file held, the save writes a file the codec reads, and loading and
// saving that file gives it back unchanged.
#include "FuzzCase.h"
#include "app/Windows.h"
#include "core/platform/RunError.h"
#include "core/settings/SettingsFile.h"
#include "ui/settings/SettingsStore.h"

#include <QFile>

namespace {

/// The windows of the whole run, kept to the end of the process (see
/// route_set).
Windows& windows() {
    static Windows* made = new Windows;
    return *made;
}

QByteArray saved() {
    QFile file(fuzz::WindowSeams::settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

FUZZ_CASE(settings_load) {
    const fuzz::WindowSeams seams;
    const Settings::SettingsWindows three = windows().settingsWindows();
    if (fuzz::writeScratch(QStringLiteral("417.in4"),
                           QByteArrayView(data, static_cast<qsizetype>(size)))
            .isEmpty()) {
        return;
    }
    Settings::LoadSettings(three);
    Settings::SaveSettings(three);
    const QByteArray first = saved();
    try {
        SettingsFile::decode(first);
    } catch (const platform::RunError&) {
        FUZZ_CHECK(!"the save wrote a file the codec refuses");
    }
    Settings::LoadSettings(three);
    Settings::SaveSettings(three);
    FUZZ_CHECK(saved() == first);
}
