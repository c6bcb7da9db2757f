#include "core/settings/OptionFields.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <limits>

namespace Settings {

void readExtraOptions(const QString& path, SettingsBuffer& b, std::span<const ExtraOption> table) {
    if (table.empty() || path.isEmpty() || !QFileInfo(path).isFile()) {
        return;
    }
    const QSettings ini(path, QSettings::IniFormat);
    for (const ExtraOption& option : table) {
        const QVariant stored = ini.value(QLatin1String(option.key));
        if (!stored.isValid()) {
            continue;
        }
        const FieldRef at = option.field.at(b);
        bool ok = false;
        if (int16_t* const* number = std::get_if<int16_t*>(&at)) {
            const int v = stored.toInt(&ok);
            if (ok && v >= std::numeric_limits<int16_t>::min() &&
                v <= std::numeric_limits<int16_t>::max()) {
                **number = static_cast<int16_t>(v);
            }
        } else if (Colour* const* colour = std::get_if<Colour*>(&at)) {
            const uint v = stored.toUInt(&ok);
            if (ok) {
                **colour = v;
            }
        } else {
            *std::get<QString*>(at) = stored.toString();
        }
    }
}

bool writeExtraOptions(const QString& path, const SettingsBuffer& b,
                       std::span<const ExtraOption> table) {
    if (table.empty()) {
        return true;
    }
    if (path.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    SettingsBuffer copy = b;
    for (const ExtraOption& option : table) {
        const FieldRef at = option.field.at(copy);
        QVariant v;
        if (int16_t* const* number = std::get_if<int16_t*>(&at)) {
            v = static_cast<int>(**number);
        } else if (Colour* const* colour = std::get_if<Colour*>(&at)) {
            v = static_cast<uint>(**colour);
        } else {
            v = *std::get<QString*>(at);
        }
        ini.setValue(QLatin1String(option.key), v);
    }
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace Settings
