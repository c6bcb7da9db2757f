#pragma once

#include "core/digits/DigitFace.h"
#include "core/platform/OleColor.h"
#include "ui/companion/DigitSettingsDialog.h"

#include <QImage>
#include <QVariant>
#include <QWidget>
#include <cstdint>

class PropertyBag;

/// One block of seven-segment LED digits: Keta positions of unlit "8"s in
/// BaseForeColor with the value drawn over them, right-aligned, in
/// DegitForeColor, after the cell's zero rule, zero fill and shift.
///
/// The cell draws into a kept bitmap only when what it shows changes and
/// paints by copying that bitmap.
class FareCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(int Keta READ Keta WRITE setKeta)
    Q_PROPERTY(int DegitSize READ DegitSize WRITE setDegitSize)
    Q_PROPERTY(int DegitStyle READ DegitStyle WRITE setDegitStyle)
    Q_PROPERTY(int ZeroMode READ ZeroMode WRITE setZeroMode)
    Q_PROPERTY(int Shift READ Shift WRITE setShift)
    Q_PROPERTY(int FillZero READ FillZero WRITE setFillZero)
    Q_PROPERTY(uint BaseForeColor READ BaseForeColor WRITE setBaseForeColor)
    Q_PROPERTY(uint DegitForeColor READ DegitForeColor WRITE setDegitForeColor)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(bool UserSet READ UserSet WRITE setUserSet)
    Q_PROPERTY(QWidget* hwnd READ hwnd)

public:
    static constexpr int16_t kDefaultKeta = 4;
    static constexpr int16_t kMaxKeta = 15;
    static constexpr int16_t kDefaultDegitSize = 0;
    static constexpr int16_t kDegitSizeCount = 4;
    static constexpr platform::OleColor kDefaultBaseForeColor = 0x969696;
    static constexpr platform::OleColor kDefaultDegitForeColor = 0x72D2F8;
    static constexpr platform::OleColor kDefaultBackColor = 0x808080;

    /// Makes the preview cells of the companion's digit-settings dialog: a
    /// cell of the fare cells' size with the cell's positions.
    static DigitPreviewMaker settingsPreview();

    explicit FareCell(QWidget* parent = nullptr);

    /// The value as stored, never the text shown.
    QVariant Value() const { return m_value; }
    void setValue(const QVariant& v);
    int16_t Keta() const { return m_keta; }
    /// 1..15, anything else becomes 4; resizes the cell.
    void setKeta(int v);
    int16_t DegitSize() const { return m_degitSize; }
    /// 0..3, anything else becomes 0; resizes the cell.
    void setDegitSize(int v);
    int16_t DegitStyle() const { return m_degitStyle; }
    void setDegitStyle(int v);
    int16_t ZeroMode() const { return m_zeroMode; }
    /// 4 and above become 0. Shows at the next repaint.
    void setZeroMode(int v);
    int16_t Shift() const { return m_shift; }
    /// Clamped to 0..Keta-1. Shows at the next repaint.
    void setShift(int v);
    int16_t FillZero() const { return m_fillZero; }
    /// Above Keta becomes Keta. Shows at the next repaint.
    void setFillZero(int v);
    platform::OleColor BaseForeColor() const { return m_baseForeColor; }
    void setBaseForeColor(platform::OleColor c);
    platform::OleColor DegitForeColor() const { return m_degitForeColor; }
    void setDegitForeColor(platform::OleColor c);
    platform::OleColor BackColor() const { return m_backColor; }
    void setBackColor(platform::OleColor c);
    /// The three colours of the options' digit page at once: back, unlit
    /// segments, lit segments, set in that order.
    void setColours(platform::OleColor back, platform::OleColor unlit, platform::OleColor lit);
    /// Whether the container lets the operator open the settings dialog on
    /// this cell; the cell itself never reads it.
    bool UserSet() const { return m_userSet; }
    void setUserSet(bool v) { m_userSet = v; }
    /// The cell's own window.
    QWidget* hwnd() { return this; }

    /// True lights every segment of every position, False blanks the cell;
    /// the display rules are the same afterwards.
    void setAllSegments(bool lit);

    /// Opens the companion library's digit settings dialog for this cell,
    /// keeps what it leaves in ZeroMode, Shift and FillZero (as they are, even
    /// on cancel), repaints and returns the dialog's result (1 = confirmed).
    int32_t openSettingsDialog();

    /// Takes the defaults, without repainting (a new instance).
    void initProperties();
    /// Takes the stored design-time properties as they are: no range checks,
    /// no repaint.
    void readProperties(const PropertyBag& bag);
    /// Stores the design-time properties; defaults are left out.
    void writeProperties(PropertyBag& bag) const;

    /// The size its Keta and DegitSize give, at the display scale; layouts
    /// keep it.
    QSize sizeHint() const override;

    /// The whole-number scale the cell is shown at: the kept bitmap stays in
    /// the unit's pixels and each of them paints as a scale × scale block.
    /// The cell keeps its unit size and grows or shrinks around its top-left.
    int displayScale() const { return m_scale; }
    void setDisplayScale(int scale);
    /// The cell's size in the unit's pixels, whatever the scale.
    QSize unitSize() const { return QSize(width() / m_scale, height() / m_scale); }

    /// The text the last repaint showed.
    QString shownText() const { return m_lastShown; }
    /// The kept bitmap the cell paints from.
    const QImage& bitmap() const { return m_bitmap; }

signals:
    /// The operator double-clicked the cell.
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// Everything a repaint depends on; equal states draw equal pixels.
    struct DrawnState {
        QString shown;
        int keta = 0;
        int degitSize = 0;
        int degitStyle = 0;
        platform::OleColor base = 0, lit = 0, back = 0;
        QSize size;
        bool operator==(const DrawnState&) const = default;
    };

    void DrawDegit();
    void fitToKeta();
    DigitFace::Style style() const;

    QVariant m_value;
    int16_t m_keta = 0;
    int16_t m_degitSize = kDefaultDegitSize;
    int16_t m_degitStyle = 0;
    int16_t m_zeroMode = 0;
    int16_t m_shift = 0;
    int16_t m_fillZero = 0;
    platform::OleColor m_baseForeColor = kDefaultBaseForeColor;
    platform::OleColor m_degitForeColor = kDefaultDegitForeColor;
    platform::OleColor m_backColor = kDefaultBackColor;
    bool m_userSet = true;

    // Rendering variant, fixed at creation: the bold digits without extra
    // spacing of current systems.
    bool m_degitBold = true;
    int32_t m_degitCharExtra = 0;

    int m_scale = 1;
    QImage m_bitmap;
    QColor m_clearedTo;
    bool m_drawn = false;
    DrawnState m_lastDrawn;
    QString m_lastShown;
};
