#pragma once

#include "core/settings/OptionRecords.h"
#include "core/settings/SettingsFile.h"

#include <QByteArray>

/// A settings buffer whose every number is 0 and every text empty, as a file of
/// zero bytes reads; unlike a default-constructed one, it holds none of the
/// options' defaults.
inline Settings::SettingsBuffer zeroBuffer() {
    return SettingsFile::decode(QByteArray(SettingsFile::kEmptyTextsSize, '\0'));
}
