#pragma once

#include "core/platform/PropertyBag.h"
#include "core/unit/DisplaySurface.h"
#include "core/unit/UnitModel.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

class StopNameStrip;
class FareCell;
class QLabel;
class QTimer;
namespace platform {
class SavedPlace;
}

/// The fare display window: the borderless panel of the unit's model with its
/// fare cells, their ticket-number labels and the stop-name strip. It is the
/// display surface of the fare run, forwarding to its cells and strip; the
/// control panel and the options dialog also reach into its controls by name.
class DisplayWindow : public QWidget, public DisplaySurface {
    Q_OBJECT

public:
    /// Window position as the settings file keeps it, in twips.
    struct FormInfo {
        int32_t left = 0;
        int32_t top = 0;
        bool operator==(const FormInfo&) const = default;
    };

    explicit DisplayWindow(QWidget* parent = nullptr);
    ~DisplayWindow() override;

    /// The unit this window shows.
    static constexpr const UnitModel& kUnit = kModel417;

    /// Fare cells 1..fareCells; 0 is the hidden spare.
    std::array<FareCell*, kUnit.fareCells + 1> fareCell{};
    /// Ticket-number labels 1..fareCells (0 unused).
    std::array<QLabel*, kUnit.fareCells + 1> ticketLabels{};
    StopNameStrip* stopNameStrip = nullptr;
    /// Clock cells, hidden on this model.
    std::array<FareCell*, kUnit.clockRects.size()> clockCells{};
    /// The clock's tick, 1000 ms, off until the control panel starts it.
    QTimer* clockTimer = nullptr;
    /// Picture holders: 0 the panel picture, 1 and 2 backlight ON1 and ON2.
    std::array<QPixmap, 3> panelPictures;

    // The display surface, on the cells fareCell(1..fareCells) and the strip.
    const UnitModel& unit() const override { return kUnit; }
    void setCell(int cell, const QVariant& value) override;
    void blankCell(int cell) override;
    void blankAllCells() override;
    void lampTest() override;
    void setTsugiwaMode(int mode) override;
    void setStopName(const QString& name, bool withTsugiwa) override;
    void clearStopName() override;
    void setScrollPace(int speed, int startWaitMs) override;
    void setClockRunning(bool running) override;
    /// The cell colours go to the clock cells too, as the options paint them.
    void applyStyle(const DisplayStyle& style) override;

    /// The window's background picture.
    const QPixmap& Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);

    /// The window's load, the start of the system: the model's routines
    /// (cells blank, then the model defaults), the control panel loaded,
    /// shown and raised, this window at the top-left and the control panel at
    /// the bottom-right corner of the screen, then the settings file.
    void load();

    /// The steps of the load that belong to the layers above this window;
    /// the application wires them. An unset step is skipped.
    struct LoadSteps {
        std::function<void()> modelDefaults;    ///< cells blank, model defaults
        std::function<void()> loadControlPanel; ///< the control panel's load
        std::function<void()> loadSettings;     ///< the settings file, last
        /// False leaves the loaded control panel hidden: a run that only
        /// captures the display never puts the panel on a screen.
        bool showControlPanel = true;
    };
    LoadSteps loadSteps;

    /// The right button's menu on the window, anywhere on the panel; the
    /// application builds it. Unset: no menu.
    std::function<void(const QPoint& globalPos)> contextMenu;

    /// The window position for the settings file.
    FormInfo windowPlace() const;
    /// Puts the window where the settings file says; a place that lies mostly
    /// off every screen is fitted onto the nearest one, while the file keeps
    /// the saved place until the operator moves the window.
    void restoreWindowPlace(const FormInfo& info);

    /// The scale the operator chose for the window, 1..3: the whole unit is
    /// shown that many times larger, while every rule, the layout and the
    /// window position the settings file keeps stay in the unit's pixels.
    int displayScale() const { return m_scale; }
    void setDisplayScale(int scale);
    /// Full screen on the screen the window is on: the unit at the largest
    /// whole scale that fits, or fitted to the screen (fullScreenFitted),
    /// centred, black around. Escape leaves it. The settings file keeps the
    /// place the window had before.
    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on);
    /// How full screen sizes the unit: off, at the largest whole scale that
    /// fits (every unit pixel a sharp block); on, as large as the screen
    /// holds it, drawn at the next whole scale up and smoothly shrunk to fit,
    /// so that it fills the screen's width or height. Chosen outside full
    /// screen, it waits for the next one.
    bool fullScreenFitted() const { return m_fitted; }
    void setFullScreenFitted(bool on);
    /// The whole scale the unit is drawn at now: the chosen one, in full
    /// screen the one that fits the screen, fitted to the screen the one its
    /// picture is shrunk from.
    int shownScale() const { return m_shownScale; }
    /// Screen pixels per unit pixel across and down as shown: the whole
    /// scale, or fitted to the screen the fitted size over the unit's.
    QSizeF shownFactor() const;
    /// Where the unit lies in the window, in the window's pixels.
    QRect unitRect() const;

    /// The colour outside the unit's shape, for a recorder's chroma key: the
    /// corners beyond the rounded outline and, in full screen, the field
    /// around the unit. Invalid for none: the picture's own corners and a
    /// black field.
    QColor keyColor() const { return m_keyColor; }
    void setKeyColor(const QColor& colour);
    /// The pixels of the unit that lie outside its shape (the four rounded
    /// corners), in the unit's pixels: a pixel is outside when its centre is.
    static QRegion outsideShape();
    /// The same in the window's pixels, at the shown scale: each unit pixel
    /// a block, as the picture is drawn.
    QRegion outsideShapeShown() const;

    /// The control panel window: placed and shown by the load, disabled while
    /// a cell's settings dialog is open.
    void setControlPanel(QWidget* panel) { m_controlPanel = panel; }
    QWidget* controlPanel() const { return m_controlPanel; }

    /// The design-time property store of a control on this window, by its
    /// name ("Degit(3)").
    PropertyBag& propertyStore(const QString& controlName) { return m_propertyStores[controlName]; }

    /// Double-click on fare cell index (1..fareCells).
    void openCellSettings(int index);
    /// The clock's tick: hour and minute into the clock cells.
    void clockTick();

signals:
    /// The scale or full screen changed, by a call or by Escape.
    void displayModeChanged();
    /// The key colour changed.
    void keyColorChanged();

protected:
    /// A close request (task bar, Alt+F4) goes to the control panel, whose
    /// one confirmation decides for both windows.
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Stage;

    void CreateWidgets();
    void ConnectWidgets();
    /// Puts every control where the layout tables say, at the shown scale.
    void layoutUnit();
    /// The panel's picture, and the key colour in its corners, within r of a
    /// unit at origin drawn at scale.
    void paintPanel(QPainter& p, const QRect& r, QPoint origin, int scale) const;

    // Fitted to the screen, the controls live on a stage that is never shown,
    // at the whole scale; the window shows the stage's picture shrunk to fit,
    // and a paint a control asks for becomes the window's at its place there.
    bool showsStage() const { return m_fullScreen && m_fitted; }
    /// The unit's controls, all of them, onto parent (the stage or this).
    void moveControlsTo(QWidget* parent);
    void paintFitted(QPainter& p, const QRect& r);
    /// A rectangle of the stage in the window's pixels, grown to whole ones.
    QRect stageToWindow(const QRect& r) const;
    QPointF windowToStage(const QPointF& at) const;
    /// The control under a window position, or none; at is set to the
    /// position in it.
    QWidget* stageControlAt(const QPointF& windowPos, QPointF& at) const;
    /// A mouse event on the window handed to the control of the stage under
    /// it; false when none is there.
    bool forwardToStage(QMouseEvent* event);

    QPixmap m_picture;
    /// The control panel at the screen's bottom-right corner, by its frame.
    void placePanelInCorner();
    void checkPanelCorner();

    QPointer<QWidget> m_controlPanel;
    QTimer* m_cornerWatch = nullptr;
    QPoint m_cornerAt;
    QSize m_cornerFrame;
    int m_cornerChecks = 0;
    static constexpr int kCornerChecks = 40;
    /// The place the settings file gave, kept until the operator moves the
    /// window.
    platform::SavedPlace* m_place = nullptr;
    std::map<QString, PropertyBag> m_propertyStores;
    int m_scale = 1;
    int m_shownScale = 1;
    bool m_fullScreen = false;
    bool m_fitted = false;
    Stage* m_stage = nullptr;
    QImage m_stageImage; ///< the stage drawn, at the whole scale
    QSize m_fittedSize;  ///< the unit's size on the screen, fitted
    bool m_renderingStage = false;
    QColor m_keyColor;
    QPoint m_unitOrigin; ///< the unit's top-left in the window
    QPoint m_normalPos;  ///< the window's place before full screen
    // A drag the window system could not take over is done here.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
