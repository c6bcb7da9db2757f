#pragma once

#include "ui/display/DisplayWindow.h"
#include "ui/options/OptionsDialog.h"
#include "ui/settings/SettingsStore.h"

#include <memory>

class DisplayMenu;
class KeyMap;
class ControlPanel;
class EditorWindow;

/// The three windows of the run, built and wired in this one place: the
/// options dialog, the fare display window and the control panel, a Qt child
/// of the display window so that it stays above it and has no task-bar entry
/// of its own. Each gets the references it needs; no window looks another up.
///
/// The layers below run one way: app builds on farerun (the control panel
/// and the run), which builds on settings, sound, appearance and display, on
/// top of companion and platform.
class Windows {
public:
    Windows();
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    /// The start: the display window's load, which ends with the settings
    /// file. The scale the extra settings keep (or, on a first start, the one
    /// that fits the screen) comes before it, so that the load places the
    /// window at its size; full screen comes after it, once the settings file
    /// has given the window's place. On X the panel reaches the screen just
    /// after the display, so that the window manager keeps it above.
    void start();
    /// Shows the display after the start (the load has shown the panel),
    /// unless the run is off the screen.
    void show();

    /// Puts no window on a screen: a run that only captures the display
    /// loads and places the control panel but never shows it, and shows the
    /// display only in full screen, whose size the screen gives; no other
    /// window is made, polished or painted. A picture of the display is the
    /// same shown or not. Set before start().
    bool offScreen = false;

    /// The extra settings of the display window; empty keeps none (tests).
    /// Each change of scale or full screen after the start is written there.
    QString displaySettingsPath;

    /// Holds the control panel's painting until the display window has
    /// painted, so that the display shows first; the panel is loaded, shown
    /// and placed in its turn all the same; the sounds are prepared after
    /// that paint too. Called before start().
    void paintDisplayFirst();

    /// The zoom of the control panel and the dialogs (zoom::setCurrent): the
    /// display's scale while "パネルも拡大" is checked, else the one the
    /// display's screen asks for. The display window itself is never zoomed.
    void applyZoom();

    /// What the settings file reads and writes.
    Settings::SettingsWindows settingsWindows();

    /// "路線データの編集", made when first asked for, wired to the display
    /// (its preview), the options (what a stop shows, the folders) and the
    /// control panel's speech.
    EditorWindow& editor();
    /// Opens the editor on a route number of the run's folders (a number
    /// without files starts a new route to be saved under it), on a fare
    /// file, or, for an empty target, on what it has; brought to the front.
    /// False when the route could not be opened or the user kept the one
    /// with unsaved changes.
    bool openEditor(const QString& target);
    /// The display as the run shows it, after the editor's preview: the
    /// control panel's current row, or dark when no route is set or the
    /// display is cleared.
    void giveDisplayBack();

    OptionsDialog options;
    DisplayWindow display;
    ControlPanel& panel;
    DisplayMenu& menu; ///< the display window's right-button menu and the guide
    KeyMap& keys;      ///< the keyboard of both windows

private:
    bool m_started = false;
    std::unique_ptr<EditorWindow> m_editor;
};
