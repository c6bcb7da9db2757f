// The settings file loaded into the three windows and saved again: whatever
// the file held, the save writes a file the codec reads, and loading and
// saving that file gives it back unchanged.
#include "FuzzCase.h"
#include "app/Windows.h"
#include "platform/RunError.h"
#include "settings/SettingsFile.h"
#include "settings/mdlIniIoEx.h"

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
    const mdlIniIoEx::SettingsWindows three = windows().settingsWindows();
    if (fuzz::writeScratch(QStringLiteral("417.in4"),
                           QByteArrayView(data, static_cast<qsizetype>(size)))
            .isEmpty()) {
        return;
    }
    mdlIniIoEx::LoadSettings(three);
    mdlIniIoEx::SaveSettings(three);
    const QByteArray first = saved();
    try {
        SettingsFile::decode(first);
    } catch (const platform::RunError&) {
        FUZZ_CHECK(!"the save wrote a file the codec refuses");
    }
    mdlIniIoEx::LoadSettings(three);
    mdlIniIoEx::SaveSettings(three);
    FUZZ_CHECK(saved() == first);
}
