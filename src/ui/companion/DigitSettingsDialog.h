#pragma once

#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

/// The cell on which the digit-settings dialog shows its rules at work. The
/// companion layer knows no cell of its own: the layer that has the panel's
/// cells makes it.
class DigitPreview {
public:
    virtual ~DigitPreview() = default;
    /// The preview's widget, a child of the dialog it was made for.
    virtual QWidget* widget() = 0;
    /// Positions of the cell, normalised as every cell does.
    virtual int positions() const = 0;
    /// Shows value under the three rules.
    virtual void show(int16_t zeroMode, int16_t shift, int16_t fillZero, const QVariant& value) = 0;
};

/// Makes the preview of a cell of keta positions inside parent.
using DigitPreviewMaker =
    std::function<std::unique_ptr<DigitPreview>(QWidget* parent, int16_t keta)>;

/// The companion library's digit-settings dialog behind digitSettingsDialog: zero
/// mode, shift and zero fill for a cell of keta positions. Returns 1 when the
/// operator confirmed; the three values are written back only then. Without a
/// preview maker the dialog has no preview. The title names owner by its
/// accessible name, when it has one (the fare cell's "整理券 12 の運賃").
int32_t runDigitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                               int16_t& fillZero, const DigitPreviewMaker& makePreview = {});
