#pragma once

#include <QIcon>

namespace AppIcon {

/// The application's icon: the model number in lit seven-segment digits on
/// the unit's black face, drawn by code at the usual icon sizes.
QIcon make();

} // namespace AppIcon
