#pragma once

#include "core/route/FareRun.h"
#include "core/route/RunState.h"
#include "core/settings/Options.h"
#include "ui/announce/Announcements.h"
#include "ui/common/LayoutTable.h"
#include "ui/panel/PanelWidgets.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class DisplayWindow;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QAction;
class QRadioButton;
class QScrollBar;
class SeirikenPreviewBox;

/// The control panel ("集中操作盤"): route entry and route set, stepping,
/// display clear, backlight, scroll settings, late-night fare, settings and
/// version. It drives the display window it is given, reads the options it
/// is given and owns the state of the run and its announcements.
class ControlPanel : public QDialog, public ControlPanelLink {
    Q_OBJECT
public:
    /// parent is the Qt parent; the display window is the usual one, so that
    /// the panel stays above it and has no task-bar entry of its own.
    ControlPanel(DisplayWindow& display, Options& options, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // --- route and section entry ---
    std::array<EntryFrame*, 2> entryFrames{};
    QLabel* listsTitle = nullptr;
    QLabel* routeCaption = nullptr;
    QLabel* sectionCaption = nullptr;
    std::array<QListWidget*, 5> routeDigitLists{};
    QFrame* listsSeparator = nullptr;
    std::array<QListWidget*, 3> sectionDigitLists{};
    std::array<PanelButton*, 2> resetButtons{};
    QLabel* keypadReadoutFrame = nullptr;
    std::array<QLabel*, 3> keypadReadouts{};
    std::array<PanelButton*, 12> keypadKeys{};

    // --- stepping and display clear ---
    PanelButton* displayClearButton = nullptr; ///< "表示消去", a toggle button
    std::array<PanelButton*, 2> stepButtons{};

    // --- announcements, backlight, scroll ---
    QGroupBox* announcementFrame = nullptr;
    PanelButton* announceBackButton = nullptr; ///< "戻し"
    PanelButton* announceNextButton = nullptr; ///< "送り"
    PanelButton* announceStopButton = nullptr; ///< "■"
    PanelButton* voiceAdjustButton = nullptr;  ///< "調整"
    QGroupBox* backlightFrame = nullptr;
    std::array<PanelButton*, 3> backlightButtons{};
    QGroupBox* scrollFrame = nullptr;
    std::array<QLabel*, 2> scrollCaptions{};
    std::array<QLabel*, 2> scrollValues{};
    std::array<QScrollBar*, 2> scrollBars{};
    QCheckBox* lateNightCheck = nullptr; ///< "深夜料金"
    PanelButton* settingsButton = nullptr;
    PanelButton* versionButton = nullptr;
    PanelButton* previewButton = nullptr; ///< ">>", opens the ticket preview

    // --- ticket preview (right of the window's edge until opened) ---
    QLabel* previewCaption = nullptr;
    SeirikenPreviewBox* previewPicture = nullptr; ///< white box with a persistent bitmap
    QComboBox* companyCombo = nullptr;
    QMenu* previewMenu = nullptr;
    QAction* previewCopyAction = nullptr;

    // --- state of the window ---
    FareRun::Keypad keypad;             ///< KeypadTarget and the two displays
    int16_t BackEntryFrame = 0;         ///< the entry frame last sent to the back
    QString TicketDate;                 ///< mm-dd-yyyy of the last route set
    RouteData::RunState run;            ///< the fare table and where the run stands
    Announcements::Announcer announcer; ///< the route's announcements

    /// Shows row n of the fare table: fares, information digits, the ticket
    /// preview and the stop name.
    void showRow(int16_t n);

    /// Applies backlight state index (0 "OFF", 1 "ON1", 2 "ON2"): the panel
    /// picture and the ticket-number colour of that state.
    void applyBacklight(int16_t index) override;

    // ControlPanelLink: what the options and the settings file reach here.
    int16_t backlightState() const override;
    SeirikenPreviewBox* previewBox() override { return previewPicture; }
    QComboBox* companyList() override { return companyCombo; }

    /// Lays the window out at factor (see zoom::applyToForm): every control at
    /// factor times its place and size, its text factor times as large, the
    /// keys' shapes and the opened preview's width with them. The panel
    /// follows zoom::current() on its own; a window on the screen keeps its
    /// bottom-right corner.
    void setZoom(int factor);
    /// The zoom the window is laid out at.
    int zoomFactor() const;

    /// Runs the load of the window: display caption, key shapes, announcements.
    void load();

    /// Copies the window position (twips), the scroll values, BackEntryFrame,
    /// lateNightCheck and previewButton into record 7 of the settings buffer.
    void captureSettings() override;
    /// Restores record 7: position, scroll bars, BackEntryFrame, previewButton,
    /// lateNightCheck, then replays the double-click on entryFrames. The scroll bars' and
    /// previewButton's handlers run as for the operator. A value a control refuses
    /// throws (optctl::ControlValueError, Settings::SettingsError); what was
    /// set before stays set.
    void restoreSettings() override;

    // Handlers, named for what the operator's press does.
    /// "リセット" beside the digit lists: the route and section they show.
    void resetFromLists();
    /// "リセット" of the keypad: the route and section of its two displays.
    void resetFromKeypad();
    /// Sets route and section (digits; an empty section is 1) as the keypad
    /// and its "リセット" would, for a route asked on the command line.
    void setRouteFromKeypad(const QString& route, const QString& section);
    /// Keypad key 0 to 9, or kKeyRoute / kKeySection.
    void pressKeypadKey(int key);
    void routeDigitPicked(int list);
    void sectionDigitPicked(int list);
    /// A double click on entry frame index sends it behind the other one.
    void sendEntryFrameBack(int index);
    /// "データ送り": the next stop, with its step sound.
    void stepForward();
    /// "データ戻し": the stop before.
    void stepBack();
    void displayClearToggled();
    void scrollSettingChanged(int index);
    /// "深夜料金": the current row's fares again, doubled or not.
    void lateNightToggled();
    void openSettings();
    void showVersion();
    /// ">>" / "<<": widens the window to show the ticket preview or narrows it.
    void ticketPreviewToggled();
    /// The company chosen in companyCombo: the preview drawn again for it.
    void companyChosen();
    /// A press on the preview: the right button pops up previewMenu at globalPos.
    void previewPressed(Qt::MouseButton button, const QPoint& globalPos);
    /// "コピー(&C)": the preview's bitmap onto the clipboard.
    void copyTicketPreview();
    void announcePrevious();
    void announceNext();
    void stopAnnouncement();
    void adjustVoice();

    /// The text of the version window.
    static QString versionText();
    /// The line after the words of a refused route set: the route number
    /// looked for and the folder it was looked for in.
    static QString routeSearchedLine(const QString& routeText, const QString& fareFolder);
    /// What ">>" says when the options have the ticket preview switched off.
    static QString previewOffText();

    /// The end of the run as "はい" in the exit question makes it, without
    /// asking: the strip emptied, the sounds closed, the speech released, the
    /// settings saved, then onShutdown. Only the first call does anything.
    void endRun();

    /// What happens after the exit has been confirmed and the windows are
    /// emptied; the application installs the real end (settings written,
    /// program ended). Tests install a recorder.
    std::function<void()> onShutdown;
    /// Writes the settings file; called last before the program ends.
    std::function<void()> saveSettings;
    /// Called first when the run ends, while the windows still show it (a
    /// recording is closed on the run's last picture).
    std::function<void()> onEndRun;

signals:
    /// A route set has succeeded: run holds its route, from its first row.
    void routeWasSet();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    /// Tab and Shift+Tab visit only the controls the operator can see and
    /// use, in the order of the layout table.
    bool focusNextPrevChild(bool next) override;

private:
    /// Builds the controls from the layout table, in its order.
    void CreateWidgets();
    /// Points the members at the controls CreateWidgets made.
    void BindMembers();
    /// Wires every control to its handler.
    void ConnectWidgets();
    void shapeKeys();
    /// The window's width at its zoom, with the preview open or not.
    int windowWidth() const;
    void playOption(int soundIndex, const char* channel, bool wait);
    /// The route set of "リセット": from the lists (entry 0) or the keypad (1).
    void resetRoute(int entry);
    void routeSet(int entry);
    /// One row forward or back, with the step sound of the row reached.
    void step(bool forward);
    /// The fare cells of row n: fares and information digits.
    void showFares(int16_t n);
    /// What row n shows under the options and the run as they are now.
    FareRun::StopView viewOf(int16_t n) const;
    void showTicketPreview(int16_t n);
    /// The row the run stands at: CurrentIndex + 1.
    int16_t currentRow() const;
    /// The entry frame that lies in front.
    QWidget* frontEntryFrame() const;
    /// Whether Tab may stop at w: visible, enabled, in sight and taking focus.
    bool isTabStop(const QWidget* w) const;
    /// Focus to the first Tab stop inside container, or else the next one.
    void focusFirstIn(const QWidget* container);

    /// The controls CreateWidgets made, by objectName.
    layout::Controls m_controls;
    /// The window: its caption, its picture, enabled while the panel waits.
    DisplayWindow& m_display;
    /// The same window as the unit: what a stop shows goes here.
    DisplaySurface& m_surface;
    Options& m_options;
    /// Pixels the window moved left when the preview opened, so that the wide
    /// window stays on the screen; it moves back when the preview closes.
    int m_previewShiftPx = 0;
    /// True while the settings restore the window: its saved place holds.
    bool m_restoring = false;
    /// previewButton was restored from a stored 2 and not pressed since.
    bool m_previewGrayed = false;
    /// The exit was confirmed; the program is ending.
    bool m_shutDown = false;
    /// The exit question is open.
    bool m_asking = false;
    /// A route is set: its rows are what the display shows.
    bool m_routeLoaded = false;
};
