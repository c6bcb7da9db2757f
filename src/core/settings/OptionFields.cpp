/*
 * Moves options between a settings buffer and the extra settings file, driven by a table that
 * pairs each key with a field. A field's at function gives a typed pointer into the buffer, and
 * the pointer's type selects the text conversion. Reading changes just the fields whose stored
 * text converts; writing gathers the table's values and passes them to IniFile in one call.
 */
#include "core/settings/OptionFields.h"

#include "core/settings/IniFile.h"

#include <QFileInfo>
#include <cerrno>
#include <limits>

namespace Settings {

void readExtraOptions(const QString& path, SettingsBuffer& b, std::span<const ExtraOption> table) {
    if (table.empty() || path.isEmpty() || !QFileInfo(path).isFile()) {
        return;
    }
    const IniFile::Values ini = IniFile::read(path);
    for (const ExtraOption& option : table) {
        const auto stored = ini.find(QLatin1String(option.key));
        if (stored == ini.end()) {
            continue;
        }
        const FieldRef at = option.field.at(b);
        bool ok = false;
        if (int16_t* const* number = std::get_if<int16_t*>(&at)) {
            const int v = stored->second.toInt(&ok);
            // toInt accepts the full int range, so without this check a stored "40000" would wrap
            // to -25536 in the cast.
            if (ok && v >= std::numeric_limits<int16_t>::min() &&
                v <= std::numeric_limits<int16_t>::max()) {
                **number = static_cast<int16_t>(v);
            }
        } else if (Colour* const* colour = std::get_if<Colour*>(&at)) {
            const uint v = stored->second.toUInt(&ok);
            if (ok) {
                **colour = v;
            }
        } else {
            *std::get<QString*>(at) = stored->second;
        }
    }
}

platform::WriteResult writeExtraOptions(const QString& path, const SettingsBuffer& b,
                                        std::span<const ExtraOption> table) {
    if (table.empty()) {
        return {};
    }
    if (path.isEmpty()) {
        return {path, platform::WriteStep::Prepare, ENOENT};
    }
    // at takes a non-const buffer and returns writable pointers, so the fields are reached through
    // a copy of b.
    SettingsBuffer copy = b;
    IniFile::Values values;
    for (const ExtraOption& option : table) {
        const FieldRef at = option.field.at(copy);
        QString& v = values[QLatin1String(option.key)];
        if (int16_t* const* number = std::get_if<int16_t*>(&at)) {
            v = QString::number(**number);
        } else if (Colour* const* colour = std::get_if<Colour*>(&at)) {
            // Decimal, as toUInt reads it back: 0xFFFFFF is stored as "16777215".
            v = QString::number(**colour);
        } else {
            v = *std::get<QString*>(at);
        }
    }
    return IniFile::write(path, values);
}

} // namespace Settings
