#pragma once

#include <cstdint>

class QWidget;

/// The companion library's digit-settings dialog behind Call_dlg100: zero
/// mode, shift and zero fill for a cell of keta positions. Returns 1 when the
/// operator confirmed; the three values are written back only then.
int32_t runDigitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                               int16_t& fillZero);
