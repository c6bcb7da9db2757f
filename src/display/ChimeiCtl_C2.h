/*
 * Holds the strip's look and scroll settings as Qt properties, each backed by one member, so they
 * can be reached by name as well as through the accessors. The number setters take the property's
 * int and narrow it where the member is 16 bits wide. setBackColor also schedules a repaint, while
 * the other setters only store their value.
 */
#pragma once

#include "platform/OleColor.h"

#include <QWidget>
#include <cstdint>

/// The one-line dot-matrix LED strip on which the next stop's name runs.
class ChimeiCtl_C2 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int Speed READ Speed WRITE setSpeed)
    Q_PROPERTY(int ScrollStartWait READ ScrollStartWait WRITE setScrollStartWait)
    Q_PROPERTY(int Mode READ Mode WRITE setMode)
    Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(int FontMode READ FontMode WRITE setFontMode)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(int TsugiwaMode READ TsugiwaMode WRITE setTsugiwaMode)
    Q_PROPERTY(uint TsugiwaColor READ TsugiwaColor WRITE setTsugiwaColor)
    Q_PROPERTY(int TsugiwaFontMode READ TsugiwaFontMode WRITE setTsugiwaFontMode)
    Q_PROPERTY(bool TsugiwaBold READ TsugiwaBold WRITE setTsugiwaBold)

public:
    explicit ChimeiCtl_C2(QWidget* parent = nullptr);

    platform::OleColor BackColor() const { return m_backColor; }
    void setBackColor(platform::OleColor c);
    platform::OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(platform::OleColor c) { m_foreColor = c; }
    int16_t Speed() const { return m_speed; }
    // Keeps the low 16 bits: 70000 is stored as 4464.
    void setSpeed(int v) { m_speed = static_cast<int16_t>(v); }
    int32_t ScrollStartWait() const { return m_scrollStartWait; }
    // Stored unnarrowed, unlike the speed: a wait of 40000 stays 40000, where 16 bits would make
    // it -25536.
    void setScrollStartWait(int v) { m_scrollStartWait = v; }
    int16_t Mode() const { return m_mode; }
    void setMode(int v) { m_mode = static_cast<int16_t>(v); }
    int16_t Appearance() const { return m_appearance; }
    void setAppearance(int v) { m_appearance = static_cast<int16_t>(v); }
    int16_t FontMode() const { return m_fontMode; }
    void setFontMode(int v) { m_fontMode = static_cast<int16_t>(v); }
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool v) { m_fontBold = v; }
    int16_t TsugiwaMode() const { return m_tsugiwaMode; }
    // The range is tested on the full int before narrowing: 65537 gives 0, where narrowing first
    // would have let it through as 1. -1 and 3 give 0 too.
    void setTsugiwaMode(int v) { m_tsugiwaMode = static_cast<int16_t>(v < 0 || v > 2 ? 0 : v); }
    platform::OleColor TsugiwaColor() const { return m_tsugiwaColor; }
    void setTsugiwaColor(platform::OleColor c) { m_tsugiwaColor = c; }
    int16_t TsugiwaFontMode() const { return m_tsugiwaFontMode; }
    void setTsugiwaFontMode(int v) { m_tsugiwaFontMode = static_cast<int16_t>(v); }
    bool TsugiwaBold() const { return m_tsugiwaBold; }
    void setTsugiwaBold(bool v) { m_tsugiwaBold = v; }

    /// Draws a stop name; an empty name clears the strip.
    void SetChimei(QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::OleColor m_backColor = 0x808080;
    // OLE colours run blue, green, red from the high byte down: 0x80C0FF is red 255, green 192,
    // blue 128, the same colour as Form1's kStripForeColor.
    platform::OleColor m_foreColor = 0x80C0FF;
    int16_t m_speed = 5;
    int32_t m_scrollStartWait = 1500;
    int16_t m_mode = 0;
    int16_t m_appearance = 1;
    int16_t m_fontMode = 0;
    bool m_fontBold = false;
    int16_t m_tsugiwaMode = 0;
    platform::OleColor m_tsugiwaColor = 0x79B9FF;
    int16_t m_tsugiwaFontMode = 0;
    bool m_tsugiwaBold = false;
};
