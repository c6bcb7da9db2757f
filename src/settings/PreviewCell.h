#pragma once

#include "platform/OleColor.h"

#include <QVariant>
#include <QWidget>

// SEAM: the preview cell H_Degit1 of the digit page is an H_Degit, which is
// being written alongside. Until it is in the tree this stand-in holds the
// cell's place with the same property names (DegitSize, Value, BackColor,
// BaseForeColor, DegitForeColor), so the dialog only sets properties and the
// switch to the real cell is one line in makePreviewCell().
class PreviewCellStandIn final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int DegitSize READ DegitSize WRITE setDegitSize)
    Q_PROPERTY(QVariant Value READ Value WRITE setValue)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint BaseForeColor READ BaseForeColor WRITE setBaseForeColor)
    Q_PROPERTY(uint DegitForeColor READ DegitForeColor WRITE setDegitForeColor)
public:
    explicit PreviewCellStandIn(QWidget* parent = nullptr);

    int DegitSize() const { return m_size; }
    void setDegitSize(int size);
    QVariant Value() const { return m_value; }
    void setValue(const QVariant& value);
    platform::OleColor BackColor() const { return m_back; }
    void setBackColor(platform::OleColor c);
    platform::OleColor BaseForeColor() const { return m_base; }
    void setBaseForeColor(platform::OleColor c);
    platform::OleColor DegitForeColor() const { return m_fore; }
    void setDegitForeColor(platform::OleColor c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size = 0;
    QVariant m_value = 0;
    platform::OleColor m_back = 0x808080;
    platform::OleColor m_base = 0x969696;
    platform::OleColor m_fore = 0x72D2F8;
};

/// The preview cell of the digit page.
QWidget* makePreviewCell(QWidget* parent);
