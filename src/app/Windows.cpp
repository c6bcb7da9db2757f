#include "app/Windows.h"

#include "app/AutoDriver.h"
#include "app/DisplayMenu.h"
#include "app/DisplaySettings.h"
#include "app/KeyMap.h"
#include "app/record/DisplayRecorder.h"
#include "core/announce/AnnouncementList.h"
#include "ui/common/FormZoom.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"
#include "ui/edit/EditorWindow.h"
#include "ui/panel/ControlPanel.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

namespace {

/// Lets the control panel paint once the display window has painted, or
/// after a short while at the latest (a window system may never expose a
/// display window that starts covered).
class PanelAfterDisplay final : public QObject {
public:
    PanelAfterDisplay(QWidget& display, QWidget& panel, std::function<void()> afterwards)
        : QObject(&display), m_panel(&panel), m_afterwards(std::move(afterwards)) {
        panel.setUpdatesEnabled(false);
        display.installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { release(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // After this paint has been drawn.
            QTimer::singleShot(0, this, [this] { release(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kLatestMs = 250;

    void release() {
        if (m_panel) {
            m_panel->setUpdatesEnabled(true);
        }
        if (m_afterwards) {
            std::exchange(m_afterwards, nullptr)();
        }
        deleteLater();
    }

    QPointer<QWidget> m_panel;
    std::function<void()> m_afterwards; ///< once, when the display has painted
};

/// Maps the control panel only once the display window is mapped. An X
/// window manager keeps a window above the one it is transient for only when
/// that one was mapped first; the load shows the panel before the display,
/// so the panel is shown there without being put on the screen, and put on it
/// here, without taking the focus from the display. The panel is visible to
/// the program all along.
class PanelAboveDisplay final : public QObject {
public:
    PanelAboveDisplay(QWidget& display, QWidget& panel) : QObject(&display), m_panel(&panel) {
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        display.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // Queued: the display is mapped right after this event.
            QTimer::singleShot(0, this, [this] {
                putPanelOnScreen();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void putPanelOnScreen() {
        if (!m_panel) {
            return;
        }
        const bool shown = m_panel->isVisible();
        m_panel->hide();
        m_panel->setAttribute(Qt::WA_DontShowOnScreen, false);
        if (shown) {
            m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
            m_panel->show();
            m_panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    }

    QPointer<QWidget> m_panel;
};

/// Unsaved changes in the editor are settled before the program's exit
/// question: "キャンセル" keeps the program running and asks nothing more.
class EditorBeforeExit final : public QObject {
public:
    EditorBeforeExit(QWidget& panel, EditorWindow& editor) : QObject(&panel), m_editor(editor) {
        panel.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !m_asking && m_editor.document().isModified()) {
            const QScopedValueRollback asking(m_asking, true);
            if (!m_editor.settleChanges()) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EditorWindow& m_editor;
    bool m_asking = false;
};

} // namespace

Windows::Windows()
    : panel(*new ControlPanel(display, options, &display)),
      menu(*new DisplayMenu(display, panel, options)), keys(*new KeyMap(display, panel)) {
    options.setDisplay(&display);
    options.setControlPanel(&panel);
    display.setControlPanel(&panel);
    display.loadSteps.modelDefaults = [this] {
        display.blankAllCells();
        // The model's defaults: the options it presets, then its labels and
        // pictures.
        options.presetModelDefaults(Model417::kOptionDefaults);
        Model417::applyModelDefaults(display);
    };
    display.loadSteps.loadControlPanel = [this] { panel.load(); };
    display.loadSteps.loadSettings = [this] { Settings::LoadSettings(settingsWindows()); };
    // The settings file is written last before the program ends.
    panel.saveSettings = [this] { Settings::SaveSettings(settingsWindows()); };
    menu.editRoute = [this](const QString& route) { openEditor(route); };
    keys.bindActions({QKeySequence(Qt::Key_F9)}, {menu.recordStart, menu.recordStop});
    // A recording ends with the run, on the picture the run showed last.
    panel.onEndRun = [this] { menu.recorder->stop(true); };
    menu.setFareFolderForRun = [this](const QString& folder) {
        options.setFareFolderForRun(folder);
    };
    QObject::connect(&display, &DisplayWindow::displayModeChanged, &display, [this] {
        if (m_started && !displaySettingsPath.isEmpty()) {
            DisplaySettings::write(displaySettingsPath,
                                   {display.displayScale(), display.fullScreen()});
        }
    });
    keys.bindAction(QKeySequence(Qt::Key_D), menu.autoRunStart);
    // The display keeps the font it has at zoom 1: its pixels are its own
    // scale's. The options dialog is a fixed form that follows the zoom; its
    // preview cell sizes itself. Dialogs laid out by Qt follow the
    // application's font, which the zoom enlarges.
    display.setFont(zoom::baseApplicationFont());
    for (FareCell* cell : options.findChildren<FareCell*>()) {
        zoom::keepOwnSize(*cell);
    }
    zoom::follow(options);
    QObject::connect(&display, &DisplayWindow::displayModeChanged, &display,
                     [this] { applyZoom(); });
    QObject::connect(menu.panelZoom, &QAction::toggled, &display, [this](bool on) {
        applyZoom();
        if (m_started && !displaySettingsPath.isEmpty()) {
            DisplaySettings::writePanelFollowsScale(displaySettingsPath, on);
        }
    });
    QObject::connect(&display, &DisplayWindow::keyColorChanged, &display, [this] {
        if (m_started && !displaySettingsPath.isEmpty()) {
            DisplaySettings::writeKeyColor(displaySettingsPath, display.keyColor());
        }
    });
}

Windows::~Windows() {
    // The editor gives the display back as it goes, while the display is there.
    m_editor.reset();
    // The options dialog outlives the display window and its control panel,
    // which read it until they go.
    options.setDisplay(nullptr);
    options.setControlPanel(nullptr);
    // The zoom was these windows'.
    zoom::setCurrent(zoom::kMinZoom);
}

void Windows::start() {
    const DisplaySettings::Mode fitting = displaySettingsPath.isEmpty()
                                              ? DisplaySettings::Mode{}
                                              : DisplaySettings::firstStart(display.screen());
    const DisplaySettings::Mode mode =
        DisplaySettings::read(displaySettingsPath, fitting.scale).value_or(fitting);
    display.setDisplayScale(mode.scale);
    display.setKeyColor(DisplaySettings::readKeyColor(displaySettingsPath));
    // Before the load, which places the panel at its zoomed size.
    menu.panelZoom->setChecked(DisplaySettings::readPanelFollowsScale(displaySettingsPath));
    applyZoom();
    menu.useExtraSettings(displaySettingsPath);
    display.loadSteps.showControlPanel = !offScreen;
    if (!offScreen && QGuiApplication::platformName() == QLatin1String("xcb")) {
        new PanelAboveDisplay(display, panel);
    }
    display.load();
    menu.describeDoubleClicks();
    if (mode.fullScreen) {
        display.setFullScreen(true);
    }
    if (QWindow* window = display.windowHandle()) {
        QObject::connect(window, &QWindow::screenChanged, &display, [this] { applyZoom(); });
    }
    m_started = true;
}

void Windows::show() {
    if (!offScreen) {
        display.show();
    }
}

void Windows::applyZoom() {
    zoom::setCurrent(menu.panelZoom->isChecked() ? display.displayScale()
                                                 : zoom::forScreen(display.screen()));
}

void Windows::paintDisplayFirst() {
    // The sounds' preparation waits as well: it opens the audio device.
    new PanelAfterDisplay(display, panel,
                          [this] { Announcements::Announcer::prepareSounds(options); });
}

Settings::SettingsWindows Windows::settingsWindows() {
    return Settings::SettingsWindows{options, &display, &panel};
}

EditorWindow& Windows::editor() {
    if (m_editor) {
        return *m_editor;
    }
    EditorLinks links;
    links.display = &display;
    links.showContext = [this] {
        FareRun::ShowContext context;
        context.info = FareRun::infoDigits(options.degitInfo());
        context.tsugiwaMode = options.chimeiInfo().tsugiwaMode;
        return context;
    };
    links.giveBack = [this] { giveDisplayBack(); };
    links.cellRules = [this](int ticket) {
        const FareCell* cell = display.fareCell[static_cast<size_t>(ticket)];
        return DigitRule::Rules{cell->Keta(), cell->ZeroMode(), cell->Shift(), cell->FillZero()};
    };
    links.folders = [this] {
        const Settings::FolderInfo folders = options.folderInfo();
        return RouteEdit::RouteFiles{folders.fareFolder, folders.tapeFolder};
    };
    // The run's own speech object, with the readings of the route's folder.
    links.speak = [this](const QString& text) {
        speech::SpeechEngine* engine = panel.announcer.speechObject();
        if (engine == nullptr) {
            return false;
        }
        engine->setReadings(Announcements::ReadingsOf(RouteData::FolderWithSeparator(
            m_editor->document().files().isSet() ? m_editor->document().files().tapeFolder
                                                 : options.folderInfo().tapeFolder)));
        return engine->Stop() && engine->Speak(text);
    };
    m_editor = std::make_unique<EditorWindow>(std::move(links));
    new EditorBeforeExit(panel, *m_editor);
    return *m_editor;
}

bool Windows::openEditor(const QString& target) {
    EditorWindow& window = editor();
    bool isNumber = !target.isEmpty();
    const int number = target.toInt(&isNumber);
    bool opened = true;
    if (isNumber && number >= 0 && number <= RouteEdit::kMaxRouteNumber) {
        const Settings::FolderInfo folders = options.folderInfo();
        const RouteEdit::RouteFiles files{folders.fareFolder, folders.tapeFolder, number};
        opened = QFileInfo::exists(files.farePath()) ? window.openRoute(number)
                                                     : window.newRoute(number);
    } else if (!target.isEmpty()) {
        opened = window.openFile(target);
    }
    window.show();
    window.raise();
    window.activateWindow();
    return opened;
}

void Windows::giveDisplayBack() {
    // The panel shows a route once one is set: "表示消去" is usable from then on.
    const bool routeShown =
        panel.displayClearButton->isEnabled() && !panel.displayClearButton->isChecked();
    if (routeShown) {
        panel.showRow(static_cast<int16_t>(panel.run.CurrentIndex + 1));
        return;
    }
    display.clearStopName();
    display.blankAllCells();
}
