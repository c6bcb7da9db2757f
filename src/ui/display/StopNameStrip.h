#pragma once

#include "core/platform/OleColor.h"
#include "core/platform/PropertyBag.h"
#include "core/strip/GlyphSampler.h"
#include "core/strip/StripScroll.h"
#include "ui/display/FramePacer.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <cstdint>

/// The one-line dot-matrix LED strip on which the next stop's name runs.
///
/// A name is drawn once into the drawing surface (the unit's Picture1), which
/// the widget shows through its fixed 432 × 56 window (Picture2) one pixel
/// above the window's top edge. A name longer than the window scrolls: a timer
/// on the screen's frame grid moves the surface, which is only blitted, never
/// redrawn.
class StopNameStrip : public QWidget {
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
    using ScrollState = strip::ScrollMachine::State;

    explicit StopNameStrip(QWidget* parent = nullptr);

    /// Setting the background repaints the strip plain in the new colour; the
    /// name shown is gone until the next showName.
    platform::OleColor BackColor() const { return m_backColor; }
    void setBackColor(platform::OleColor c);
    platform::OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(platform::OleColor c);
    /// Scroll step, Speed/200 pixels a pass; a running scroll follows at once.
    int16_t Speed() const { return m_speed; }
    void setSpeed(int v);
    /// Milliseconds the name rests at its start before each run.
    int32_t ScrollStartWait() const { return m_scrollStartWait; }
    void setScrollStartWait(int v);
    int16_t Mode() const { return m_mode; }
    void setMode(int v);
    int16_t Appearance() const { return m_appearance; }
    void setAppearance(int v);
    /// Faces of the name's characters, 0..4 (see strip::faceForName).
    int16_t FontMode() const { return m_fontMode; }
    void setFontMode(int v);
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool v);
    /// "次は" prefix: 0 none, 1 with a smaller "は", 2 both the same size; any
    /// other value is stored as 0.
    int16_t TsugiwaMode() const { return m_tsugiwaMode; }
    void setTsugiwaMode(int v);
    platform::OleColor TsugiwaColor() const { return m_tsugiwaColor; }
    void setTsugiwaColor(platform::OleColor c);
    /// Faces of the prefix, 0..3 (see strip::faceForPrefix).
    int16_t TsugiwaFontMode() const { return m_tsugiwaFontMode; }
    void setTsugiwaFontMode(int v);
    bool TsugiwaBold() const { return m_tsugiwaBold; }
    void setTsugiwaBold(bool v);

    /// The whole-number scale the strip is shown at: the drawing surface and
    /// the scroll stay in the unit's pixels and each dot paints as a scale ×
    /// scale block.
    int displayScale() const { return m_scale; }
    void setDisplayScale(int scale);

    /// Repaints the strip on the screen at once.
    void refresh();

    /// Draws a stop name and, when it needs more than eight cells, starts its
    /// scroll; returns at once. A non-empty name ends a running scroll. An
    /// empty name clears the strip and leaves layout and scroll as they are.
    void showName(const QString& name);
    /// Draws one piece of a name into the cell whose top-left corner is (x, y)
    /// of the drawing surface. The horizontal form of a vertical-writing piece
    /// is written back into piece.
    void drawCell(int32_t& x, int32_t& y, QString& piece);
    /// Draws "次は" into the first two cells.
    void drawPrefix();

    /// Writes the properties into the window's store, in order; a value equal
    /// to its store default is left out.
    void writeProperties(PropertyBag& bag) const;
    /// Takes the properties back from the window's store, without the
    /// setters' checks; a missing key reads as its store default.
    void readProperties(const PropertyBag& bag);

    /// Brings the scroll up to the clock's present time and repaints when the
    /// strip has moved on the screen.
    void advanceScroll();
    /// Runs one tick of the frame timer at the clock's present time: the
    /// scroll moves to the time of the frame the tick belongs to on the
    /// screen's frame grid, and the timer is armed for the next frame.
    void frameTick();
    ScrollState scrollState() const { return m_scroll.state(); }
    /// True when no scroll may run; false on creation and while a scroll runs.
    bool stopScroll() const { return m_stopScroll; }
    /// Left edge of the drawing surface in the window, in pixels.
    double pictureLeft() const { return m_scroll.left(); }
    int pictureWidth() const { return m_picture1.width(); }
    /// The drawing surface itself, all of its width.
    const QImage& picture() const { return m_picture1; }
    /// The hidden glyph box with the font settings the drawing left in it.
    const strip::GlyphBox& glyphBox() const { return m_glyphBox; }
    /// The frame timer that moves a scroll: running only while one runs.
    bool frameTimerActive() const { return m_frameTimer.isActive(); }
    /// Milliseconds until the frame timer's next tick.
    int frameIntervalMs() const { return m_frameTimer.interval(); }
    /// A frame of the screen the scroll started on.
    double framePeriodMs() const { return m_frames.periodMs(); }

signals:
    /// A setter changed a property, so the store of the window holding the
    /// control has something new to keep.
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Persisted;
    static const QList<Persisted>& persisted();
    /// A persisted value as the store holds it: 16 or 32 bits, or a Boolean.
    static QVariant storedValue(const Persisted& p, int32_t v);

    void resizePicture(int width);
    void clearPicture();
    void stampGlyph(int x, int y, platform::OleColor colour);
    void applyPrefixFace(strip::PrefixChar which);
    void startScroll();
    void stopScrolling();
    /// Brings a running scroll up to now with the values in force so far, so
    /// a change of Speed or ScrollStartWait counts only from the moment it is
    /// made. A scroll that started with Speed 0 leaves Speed at 1.
    void catchUpScroll();
    /// The same up to the time untilMs, which may fall between milliseconds.
    void catchUpScrollTo(double untilMs);
    /// Asks for a paint when the strip's pixel on the screen has changed.
    void updateWhenMoved();

    platform::OleColor m_backColor;
    platform::OleColor m_foreColor;
    int16_t m_speed;
    int32_t m_scrollStartWait;
    int16_t m_mode;
    int16_t m_appearance;
    int16_t m_fontMode;
    bool m_fontBold;
    int16_t m_tsugiwaMode;
    platform::OleColor m_tsugiwaColor;
    int16_t m_tsugiwaFontMode;
    bool m_tsugiwaBold;

    int m_scale = 1;
    bool m_stopScroll = false;
    QImage m_picture1;
    strip::GlyphBox m_glyphBox;
    strip::ScrollMachine m_scroll;
    QTimer m_frameTimer;
    FramePacer m_frames;
    int m_paintedLeft = 0;
};
