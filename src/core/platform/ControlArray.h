#pragma once

#include <QString>

namespace platform {

/// The name of member index of a control array as the platform writes it,
/// which is also its objectName: "Degit(12)". A negative index is a control
/// of its own, named plainly.
inline QString indexedName(const char* name, int index) {
    const QString plain = QString::fromUtf8(name);
    return index < 0 ? plain : QStringLiteral("%1(%2)").arg(plain).arg(index);
}

} // namespace platform
