/*
 * Builds the display's context menu, carries out its entries and keeps their marks and texts in
 * step with the program. Clicks go out to the display, the panel, the auto driver and the
 * recorder; their signals come back to the show functions, which set the entries from the actual
 * state. Recent routes are held in m_recent and reach a file only after useExtraSettings has given
 * its path. The hooks editRoute and setFareFolderForRun may be empty and are tested before each
 * call, while the two that ask for a save path get a file dialog in the constructor.
 */
#include "app/DisplayMenu.h"

#include "app/AutoDriver.h"
#include "app/RouteListDialog.h"
#include "app/record/DisplayRecorder.h"
#include "audio/output/Mixer.h"
#include "core/platform/OleColor.h"
#include "core/settings/OptionRecords.h"
#include "core/settings/Options.h"
#include "core/unit/UnitScale.h"
#include "ui/common/MsgBox.h"
#include "ui/companion/Companion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/info/RunInfo.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace {

/// A scale's entry in the menu; one the screen cannot hold says so.
QString scaleText(int scale, bool fits) {
    // Both %1 are replaced by the one arg, so scale 2 reads "2倍(&2)" and the key 2 chooses it
    // while the menu is open.
    const QString text = QStringLiteral("%1倍(&%1)").arg(scale);
    return fits ? text : text + QStringLiteral("　（画面に収まりません）");
}

/// The guide's text box, large enough for the whole guide at the usual font.
constexpr int kGuideWidthPx = 480;
constexpr int kGuideHeightPx = 320;

/// The red mark of a recording running, as a recorder's lamp shows it.
constexpr int kRecordMarkPx = 16;
// The top byte is the alpha, here fully opaque. QColor::fromRgba takes it over, where the QColor
// constructor from a QRgb ignores it.
constexpr QRgb kRecordMarkColor = 0xffe01010;

QIcon recordMark() {
    QPixmap mark(kRecordMarkPx, kRecordMarkPx);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kRecordMarkColor));
    // A circle of 16 - 2 = 14 pixels leaves one clear pixel on each side, so its smoothed edge is
    // not cut off.
    p.drawEllipse(QRectF(1, 1, kRecordMarkPx - 2, kRecordMarkPx - 2));
    return QIcon(mark);
}

/// Adds an action named as its object for tests and automation.
QAction* addAction(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

/// The key colours the menu names, before "色を選ぶ...".
struct KeyChoice {
    const char* name;
    QString text;
    QColor colour;
};
// The order is a contract: entry i here is keyColors[i] in the menu, and showKeyColor finds the
// mark by that position. The first colour is an invalid QColor, which stands for no key colour.
std::array<KeyChoice, 4> keyChoices() {
    return {{
        {"MnuKeyNone", QStringLiteral("なし（黒）(&N)"), QColor()},
        {"MnuKeyGreen", QStringLiteral("グリーン(&G)"), DisplaySettings::kKeyGreen.colour},
        {"MnuKeyBlue", QStringLiteral("ブルー(&B)"), DisplaySettings::kKeyBlue.colour},
        {"MnuKeyMagenta", QStringLiteral("マゼンタ(&M)"), DisplaySettings::kKeyMagenta.colour},
    }};
}

} // namespace

// Each group of entries is made, connected and then brought to the present state by its show
// function. The handlers look up members and hooks when they are triggered, so a hook may be set
// after its entry has been connected.
DisplayMenu::DisplayMenu(DisplayWindow& display, ControlPanel& panel, Options& options)
    : QObject(&display), m_display(display), m_panel(panel), m_options(options) {
    // A window of its own, not the display's child: a picture of the display
    // (a capture, a recording's first frame) then never lays out the menus.
    menu = new QMenu;
    menu->setObjectName(QStringLiteral("DisplayMenu"));
    routeList = addAction(menu, "MnuRouteList", QStringLiteral("系統一覧(&R)..."));
    editRouteAction = addAction(menu, "MnuEditRoute", QStringLiteral("路線データの編集(&E)..."));
    recentMenu = menu->addMenu(QStringLiteral("最近使った系統(&L)"));
    recentMenu->setObjectName(QStringLiteral("MnuRecentMenu"));
    recentMenu->menuAction()->setObjectName(QStringLiteral("MnuRecent"));
    // The recent list follows the panel's signal; the route list and the recent entries set a
    // route through the panel and note nothing themselves.
    connect(&panel, &ControlPanel::routeWasSet, this, [this] { noteRouteSet(); });
    showRecent();
    menu->addSeparator();
    scaleMenu = menu->addMenu(QStringLiteral("表示倍率(&Z)"));
    scaleMenu->setObjectName(QStringLiteral("MnuScaleMenu"));
    scaleMenu->menuAction()->setObjectName(QStringLiteral("MnuScale"));
    // An action group is exclusive by default: checking one scale takes the mark off the others.
    auto* scaleGroup = new QActionGroup(scaleMenu);
    static constexpr const char* kScaleNames[] = {"MnuScale1", "MnuScale2", "MnuScale3"};
    // Index i stands for scale i + 1, here and in showMode and markScalesThatDoNotFit. A further
    // slot in scales needs a further name in kScaleNames.
    for (int i = 0; i < static_cast<int>(scales.size()); ++i) {
        QAction* a = addAction(scaleMenu, kScaleNames[i], scaleText(i + 1, true));
        a->setCheckable(true);
        scaleGroup->addAction(a);
        scales[static_cast<size_t>(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { m_display.setDisplayScale(i + 1); });
    }
    // Whether a scale fits depends on the screen the window is on at that moment, so the texts are
    // worked out at each opening, not once here.
    connect(scaleMenu, &QMenu::aboutToShow, this, [this] { markScalesThatDoNotFit(); });
    // The control panel and the dialogs at the display's scale too.
    scaleMenu->addSeparator();
    panelZoom = addAction(scaleMenu, "MnuPanelZoom", QStringLiteral("パネルも拡大(&P)"));
    panelZoom->setCheckable(true);
    fullScreen = addAction(menu, "MnuFullScreen", QStringLiteral("全画面表示(&F)"));
    fullScreen->setCheckable(true);
    connect(fullScreen, &QAction::triggered, this,
            [this](bool on) { m_display.setFullScreen(on); });
    // Beside the sharp whole scale, the unit as large as the screen holds it,
    // for a video of the full screen.
    fullScreenFit =
        addAction(menu, "MnuFullScreenFit", QStringLiteral("全画面で画面に合わせる(&A)"));
    fullScreenFit->setCheckable(true);
    // Only a click writes the choice to the file. useExtraSettings sets the display directly when
    // it reads the value, so reading does not cause a write.
    connect(fullScreenFit, &QAction::triggered, this, [this](bool on) {
        m_display.setFullScreenFitted(on);
        // Until useExtraSettings has run there is no file to write to, and the choice lasts for
        // this run only.
        if (!m_recentPath.isEmpty()) {
            DisplaySettings::writeFullScreenFitted(m_recentPath, on);
        }
    });
    // The mode can change without this menu, as when Esc leaves the full screen, so the marks
    // follow the display's signal and not the clicks.
    connect(&display, &DisplayWindow::displayModeChanged, this, [this] { showMode(); });
    showMode();
    menu->addSeparator();
    saveImage = addAction(menu, "MnuSaveImage", QStringLiteral("画像として保存(&S)..."));
    copyImage = addAction(menu, "MnuCopyImage", QStringLiteral("コピー(&C)"));
    // The colour outside the unit, for cutting it out of a recording.
    saveTransparentImage = addAction(menu, "MnuSaveImageTransparent",
                                     QStringLiteral("画像として保存（外側を透明に）(&T)..."));
    keyColorMenu = menu->addMenu(QStringLiteral("背景色（クロマキー）(&B)"));
    keyColorMenu->setObjectName(QStringLiteral("MnuKeyColorMenu"));
    keyColorMenu->menuAction()->setObjectName(QStringLiteral("MnuKeyColor"));
    {
        auto* group = new QActionGroup(keyColorMenu);
        const std::array<KeyChoice, 4> fixed = keyChoices();
        for (size_t i = 0; i < fixed.size(); ++i) {
            QAction* a = addAction(keyColorMenu, fixed[i].name, fixed[i].text);
            // Copied for the handler to capture, since the array ends with this block while the
            // connection lives on.
            const QColor colour = fixed[i].colour;
            connect(a, &QAction::triggered, this,
                    [this, colour] { m_display.setKeyColor(colour); });
            keyColors[i] = a;
        }
        // The fifth slot, after the four fixed colours, is the one showKeyColor marks for any
        // other colour.
        keyColors[4] = addAction(keyColorMenu, "MnuKeyChoose", QStringLiteral("色を選ぶ(&O)..."));
        connect(keyColors[4], &QAction::triggered, this, [this] { chooseKeyColor(); });
        for (QAction* a : keyColors) {
            a->setCheckable(true);
            group->addAction(a);
        }
        connect(&display, &DisplayWindow::keyColorChanged, this, [this] { showKeyColor(); });
        connect(saveTransparentImage, &QAction::triggered, this, [this] {
            const QString path = askSavePath(&m_display);
            if (!path.isEmpty()) {
                saveImageTo(path, Outside::Transparent);
            }
        });
        showKeyColor();
    }
    menu->addSeparator();
    // The route run by itself: the entry to start and stop it, then how it goes.
    autoRun = new AutoDriver(panel, options, this);
    autoRunMenu = menu->addMenu(QStringLiteral("自動運転(&U)"));
    autoRunMenu->setObjectName(QStringLiteral("MnuAutoRunMenu"));
    autoRunMenu->menuAction()->setObjectName(QStringLiteral("MnuAutoRun"));
    {
        // The key is the keyboard's (KeyMap); it is named here only.
        autoRunStart = addAction(autoRunMenu, "MnuAutoRunStart", QString());
        autoRunStart->setCheckable(true);
        connect(autoRunStart, &QAction::triggered, this, [this] { toggleAutoRun(); });
        autoRunMenu->addSeparator();
        auto* speeds = new QActionGroup(autoRunMenu);
        for (size_t i = 0; i < AutoRun::kSpeeds.size(); ++i) {
            const int speed = AutoRun::kSpeeds[i];
            QAction* a = autoRunMenu->addAction(QStringLiteral("%1倍速").arg(speed));
            a->setObjectName(QStringLiteral("MnuAutoSpeed%1").arg(speed));
            a->setCheckable(true);
            // The driver was made before these entries, so its pace can give the first mark.
            a->setChecked(speed == autoRun->pace.speed);
            speeds->addAction(a);
            // Only stores the speed. showAutoRun disables these entries during a run, so the menu
            // cannot change the pace in the middle of one.
            connect(a, &QAction::triggered, this, [this, speed] { autoRun->pace.speed = speed; });
            autoRunSpeeds[i] = a;
        }
        autoRunMenu->addSeparator();
        auto* paces = new QActionGroup(autoRunMenu);
        // 0 is the timetable and the others are seconds per stop: 10 gives "10秒ごと" under the name
        // MnuAutoInterval10. A pace that is not in this list leaves all entries without a mark.
        static constexpr std::array<int, 5> kPaceSeconds{0, 5, 10, 20, 30};
        for (size_t i = 0; i < kPaceSeconds.size(); ++i) {
            const int seconds = kPaceSeconds[i];
            QAction* a = autoRunMenu->addAction(
                seconds == 0 ? QStringLiteral("時刻表どおり（なければ%1秒ごと）")
                                   .arg(AutoRun::kDefaultIntervalS)
                             : QStringLiteral("%1秒ごと").arg(seconds));
            a->setObjectName(seconds == 0 ? QStringLiteral("MnuAutoTimetable")
                                          : QStringLiteral("MnuAutoInterval%1").arg(seconds));
            a->setCheckable(true);
            a->setChecked(seconds == autoRun->pace.intervalS);
            paces->addAction(a);
            connect(a, &QAction::triggered, this,
                    [this, seconds] { autoRun->pace.intervalS = seconds; });
            autoRunPaces[i] = a;
        }
        connect(autoRun, &AutoDriver::runningChanged, this, [this] { showAutoRun(); });
        // Also gives the start entry its first text, as it was made with an empty one.
        showAutoRun();
    }
    menu->addSeparator();
    // Recording: the display with the program's own sound into a video file.
    recordStart = addAction(menu, "MnuRecordStart", QStringLiteral("録画開始(&V)...\tF9"));
    // Qt shows what follows the tab in the menu's key column and makes no shortcut of it, so both
    // entries can name F9 without a clash.
    recordStop = addAction(menu, "MnuRecordStop", QStringLiteral("録画停止(&V)\tF9"));
    recorder = new DisplayRecorder(m_display, sound::Mixer::instance(), this);
    connect(recorder, &DisplayRecorder::recordingChanged, this,
            [this](bool on) { showRecording(on); });
    connect(recordStart, &QAction::triggered, this, [this] {
        // An empty path means the dialog was cancelled, and no recording starts. The hook is read
        // at the click, so it does not matter that it is assigned further down.
        const QString path = askRecordPath(&m_display);
        if (!path.isEmpty()) {
            recorder->start(path);
        }
    });
    connect(recordStop, &QAction::triggered, this, [this] { recorder->stop(); });
    askRecordPath = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("録画開始"),
                                            QStringLiteral("417.mp4"),
                                            QStringLiteral("MP4 動画 (*.mp4);;WebM 動画 (*.webm)"));
    };
    // Shows the start entry alone until the recorder reports a recording.
    showRecording(false);
    menu->addSeparator();
    // The key is named here only; the shortcut below serves both windows.
    runInfo = addAction(menu, "MnuRunInfo", QStringLiteral("運行情報(&I)...\tI"));
    guide = addAction(menu, "MnuGuide", QStringLiteral("操作ガイド(&H)\tF1"));

    connect(routeList, &QAction::triggered, this, [this] { openRouteList(); });
    connect(editRouteAction, &QAction::triggered, this, [this] {
        // Without the hook the entry does nothing. The panel's display-clear button serves as the
        // sign that a route is set; while it is disabled the hook gets an empty text instead of a
        // number.
        if (editRoute) {
            // The route the run has set, once it has one.
            const bool routeSet = m_panel.displayClearButton->isEnabled();
            editRoute(routeSet ? RouteData::RouteNumberText(m_panel.run.RouteText) : QString());
        }
    });
    connect(saveImage, &QAction::triggered, this, [this] {
        const QString path = askSavePath(&m_display);
        if (!path.isEmpty()) {
            saveImageTo(path);
        }
    });
    connect(copyImage, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setImage(capture()); });
    connect(guide, &QAction::triggered, this, [this] { openGuide(); });
    // F1 opens the guide from either window. One shortcut for both: Qt counts
    // the panel, a window inside the display window, as the display's too,
    // so that a shortcut of each window made the key ambiguous there, and it
    // did nothing. A modal dialog holds the key, as it holds the windows.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &display);
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        const QWidget* active = QApplication::activeWindow();
        // The shortcut fires for the whole application, so the windows it serves are picked here.
        // The null test matters: with no active window and no guide made yet, both pointers are
        // null and would compare equal. F1 inside the guide only brings it forward again.
        if (active == &m_display || active == &m_panel ||
            (active != nullptr && active == guideWindow)) {
            openGuide();
        }
    });
    connect(runInfo, &QAction::triggered, this, [this] { openRunInfo(); });
    // I opens the run's information from either window, as F1 the guide.
    auto* infoKey = new QShortcut(QKeySequence(Qt::Key_I), &display);
    infoKey->setContext(Qt::ApplicationShortcut);
    connect(infoKey, &QShortcut::activated, this, [this] {
        const QWidget* active = QApplication::activeWindow();
        // Served windows are picked as for F1, with the information window in the guide's place
        // and the same null test.
        if (active == &m_display || active == &m_panel ||
            (active != nullptr && active == runInfoWindow)) {
            openRunInfo();
        }
    });
    // popup returns at once, where exec would hold the display's event handler until the menu
    // closes.
    display.contextMenu = [this](const QPoint& at) { menu->popup(at); };

    // Both entries that save an image ask through this hook and take an empty path as a cancel.
    askSavePath = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("画像として保存"),
                                            QStringLiteral("417.png"),
                                            QStringLiteral("PNG 画像 (*.png)"));
    };
}

// The menu is a child of the display window and goes with it, and its hook
// with it.
DisplayMenu::~DisplayMenu() {
    // The menu was made without a parent, so this delete is what frees it, together with its
    // submenus and their actions.
    delete menu;
}

// setChecked emits toggled but not triggered, and the handlers listen to triggered. Setting the
// marks here therefore does not send the mode back to the display.
void DisplayMenu::showMode() {
    for (size_t i = 0; i < scales.size(); ++i) {
        scales[i]->setChecked(m_display.displayScale() == static_cast<int>(i) + 1);
    }
    fullScreen->setChecked(m_display.fullScreen());
    fullScreenFit->setChecked(m_display.fullScreenFitted());
}

// A scale the screen cannot hold is still offered (the window may go to a
// larger screen), but it says so before it is chosen.
void DisplayMenu::markScalesThatDoNotFit() {
    const QScreen* screen = m_display.screen();
    // The available area leaves out what the desktop keeps for itself, such as a taskbar. With no
    // screen there is nothing to compare, and every scale counts as fitting.
    const QSize area = screen != nullptr ? screen->availableGeometry().size() : QSize();
    for (size_t i = 0; i < scales.size(); ++i) {
        const int scale = static_cast<int>(i) + 1;
        // The whole text is set anew each time, so the note disappears again once the window is on
        // a screen that is large enough.
        scales[i]->setText(scaleText(
            scale, screen == nullptr || UnitScale::fits(DisplayWindow::kUnit.size, scale, area)));
    }
}

// Start and stop are two entries of which one is visible at a time, so they look like one that
// changes. The stop entry carries the red mark only during a recording.
void DisplayMenu::showRecording(bool recording) {
    recordStart->setVisible(!recording);
    recordStop->setVisible(recording);
    recordStop->setIcon(recording ? recordMark() : QIcon());
}

QImage DisplayMenu::capture() const {
    return captureUnit(m_display);
}

// The failure has already been shown to the user when this returns false, so a caller needs no
// message of its own. Without an outside given, the default of the declaration applies.
bool DisplayMenu::saveImageTo(const QString& path, Outside outside) {
    if (writePng(captureUnit(m_display, outside), path)) {
        return true;
    }
    platform::MsgBox(QStringLiteral("画像を保存できません：") + path,
                     platform::vbOKOnly + platform::vbCritical);
    return false;
}

void DisplayMenu::toggleAutoRun() {
    if (autoRun->running()) {
        autoRun->stop();
        return;
    }
    if (!autoRun->start()) {
        // The click itself has already put the check mark on the entry. A refused start leaves
        // nothing running, so the mark is taken back before the message box waits for an answer.
        showAutoRun();
        platform::MsgBox(autoRun->refusal(), platform::vbOKOnly + platform::vbExclamation);
    }
}

// Sets the start entry's mark and text from the driver, and locks speed and interval while it
// runs; they can be chosen again once it stops.
void DisplayMenu::showAutoRun() {
    const bool running = autoRun->running();
    autoRunStart->setChecked(running);
    autoRunStart->setText(running ? QStringLiteral("自動運転を停止(&S)\tD")
                                  : QStringLiteral("自動運転を開始(&S)\tD"));
    for (QAction* a : autoRunSpeeds) {
        a->setEnabled(!running);
    }
    for (QAction* a : autoRunPaces) {
        a->setEnabled(!running);
    }
}

void DisplayMenu::showKeyColor() {
    // A colour other than the named ones is the chosen one's.
    const std::array<KeyChoice, 4> fixed = keyChoices();
    // Two invalid colours compare equal, so a display without a key colour finds the first entry,
    // "なし".
    const auto at = std::find_if(fixed.begin(), fixed.end(), [&](const KeyChoice& c) {
        return c.colour == m_display.keyColor();
    });
    // The position found is the index of the action: blue stands at 2, so keyColors[2] is checked.
    // If nothing matches, fixed.size() is 4, the entry for a chosen colour.
    keyColors[at != fixed.end() ? static_cast<size_t>(at - fixed.begin()) : fixed.size()]
        ->setChecked(true);
}

void DisplayMenu::chooseKeyColor() {
    // The dialog needs a real colour to start from, so green stands in while no key colour is set.
    const QColor now =
        m_display.keyColor().isValid() ? m_display.keyColor() : DisplaySettings::kKeyGreen.colour;
    uint32_t colour = platform::fromQColor(now);
    // The variable goes in as the dialog's first colour and is read back as the choice, converted
    // both ways between QColor and the OLE form. A result of 0 leaves the display's colour alone.
    if (companion().colourDialog(&m_display, colour, Settings::buffer().customColors) != 0) {
        m_display.setKeyColor(platform::toQColor(colour));
    }
    // A cancel keeps the colour, and the check goes back to it.
    showKeyColor();
}

// The list is made anew at each opening, so it shows the fare folder in use at that time. A dialog
// accepted without a chosen route counts as a cancel.
void DisplayMenu::openRouteList() {
    RouteListDialog dialog(m_options.folderInfo().fareFolder, &m_display);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRoute().isEmpty()) {
        return;
    }
    // Editing and running exclude each other: a route chosen for editing is not set on the panel,
    // even when there is no editor hook.
    if (dialog.editChosen()) {
        if (editRoute) {
            editRoute(dialog.chosenRoute());
        }
        return;
    }
    // The dialog gives a route but no section, so the run begins with section 1.
    m_panel.setRouteFromKeypad(dialog.chosenRoute(), QStringLiteral("1"));
}

// Has to be called once for anything to be kept between runs: it gives the path that later writes
// use. The list read from the file replaces the one in memory, and the menu is rebuilt from it.
void DisplayMenu::useExtraSettings(const QString& path) {
    m_recentPath = path;
    m_recent = DisplaySettings::readRecent(path);
    showRecent();
    m_display.setFullScreenFitted(DisplaySettings::readFullScreenFitted(path));
}

void DisplayMenu::setRecentRoute(const DisplaySettings::RecentRoute& recent) {
    // The folder comes first, because the route number is meant within it; in another folder the
    // same number may be another route.
    if (setFareFolderForRun) {
        setFareFolderForRun(recent.folder);
    }
    m_panel.setRouteFromKeypad(recent.route, QStringLiteral("1"));
}

void DisplayMenu::noteRouteSet() {
    // The folder is stored beside the number, so that setRecentRoute can go back to both.
    const DisplaySettings::RecentRoute set{m_options.folderInfo().fareFolder,
                                           RouteData::RouteNumberText(m_panel.run.RouteText)};
    const DisplaySettings::RecentRoutes list = DisplaySettings::withRecent(m_recent, set);
    if (list == m_recent) {
        return; // the route in front set again
    }
    m_recent = list;
    showRecent();
    // The menu is already up to date at this point; without a path the new list just stays in
    // memory.
    if (!m_recentPath.isEmpty()) {
        DisplaySettings::writeRecent(m_recentPath, m_recent);
    }
}

// Throws away the old entries and builds the submenu from m_recent, with one disabled line in
// place of an empty list.
void DisplayMenu::showRecent() {
    recentMenu->clear();
    if (m_recent.empty()) {
        QAction* none = recentMenu->addAction(QStringLiteral("（まだありません）"));
        none->setEnabled(false);
        return;
    }
    for (size_t i = 0; i < m_recent.size(); ++i) {
        const DisplaySettings::RecentRoute& recent = m_recent[i];
        // A single & would be taken as the mark of a key, so a folder "A&B" is written "A&&B" and
        // shown as it is named.
        const QString folder = recent.folder.isEmpty()
                                   ? QStringLiteral("（既定のフォルダ）")
                                   : QString(recent.folder).replace(u'&', QStringLiteral("&&"));
        // The leading & makes the entry's number its key. Route and folder go into one arg call,
        // which fills both at once; in separate calls a "%3" inside the route would be replaced by
        // the folder.
        QAction* a = recentMenu->addAction(
            QStringLiteral("&%1 系統 %2　%3").arg(i + 1).arg(recent.route, folder));
        a->setObjectName(QStringLiteral("MnuRecent%1").arg(i + 1));
        // The entry is captured by value, since noteRouteSet replaces m_recent and a reference
        // into the list would not outlive that.
        connect(a, &QAction::triggered, this, [this, recent] { setRecentRoute(recent); });
    }
}

void DisplayMenu::openRunInfo() {
    // Made at the first use and kept, so opening it again shows the same window. Raising and
    // activating it matters when it is already open behind another one.
    if (runInfoWindow == nullptr) {
        runInfoWindow = new RunInfoWindow(m_panel, m_options, &m_display);
    }
    runInfoWindow->show();
    runInfoWindow->raise();
    runInfoWindow->activateWindow();
}

// Can be called again when the cells change: a cell whose UserSet is false has its tip cleared,
// not just left out.
void DisplayMenu::describeDoubleClicks() {
    m_panel.entryFrames[0]->setToolTip(
        QStringLiteral("枠の空いた所をダブルクリックするとテンキーに切り替わります"));
    m_panel.entryFrames[1]->setToolTip(
        QStringLiteral("枠の空いた所をダブルクリックすると数字の一覧に切り替わります"));
    // Starts at 1, so the cell at index 0 gets no tip from here.
    for (int n = 1; n < static_cast<int>(m_display.fareCell.size()); ++n) {
        FareCell* cell = m_display.fareCell[static_cast<size_t>(n)];
        cell->setToolTip(cell->UserSet() ? QStringLiteral("ダブルクリックで「デジタル部品の設定」"
                                                          "（ゼロと −1 の表示など、全運賃欄）")
                                         : QString());
    }
}

// Shown with show and not exec, so the display and the panel can be used beside it. Closing goes
// through reject, which hides the dialog without deleting it, and the next opening reuses it.
void DisplayMenu::openGuide() {
    if (guideWindow == nullptr) {
        guideWindow = new QDialog(&m_display);
        guideWindow->setObjectName(QStringLiteral("GuideWindow"));
        guideWindow->setWindowTitle(QStringLiteral("操作ガイド"));
        auto* layout = new QVBoxLayout(guideWindow);
        auto* text = new QPlainTextEdit(guideText(), guideWindow);
        text->setObjectName(QStringLiteral("GuideText"));
        text->setReadOnly(true);
        text->setMinimumSize(kGuideWidthPx, kGuideHeightPx);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(guideWindow);
        // The reject role makes the button emit rejected, which the next line leads to the dialog.
        buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::rejected, guideWindow, &QDialog::reject);
        layout->addWidget(buttons);
    }
    guideWindow->show();
    guideWindow->raise();
    guideWindow->activateWindow();
}

// Keys, speeds and the count of recent routes are written out in this text, not taken from the
// code. Whoever changes a shortcut, AutoRun::kSpeeds or the length of the recent list has to
// change the guide as well.
QString DisplayMenu::guideText() {
    return QStringLiteral(
        "操作ガイド\r\n\r\n"
        "1. 系統設定：集中操作盤の系統・区間の数字を選び「リセット」を押します。"
        "テンキーなら「系統」「区間」で入力先を選んで数字を押し、下の「リセット」を押します。"
        "数字の一覧とテンキーは、枠の空いた所をダブルクリックすると切り替わります。"
        "右ボタンの「系統一覧...」からも選べます。\r\n"
        "2. 運行：「データ送り」で次の停留所へ、「データ戻し」で一つ前へ進みます。\r\n"
        "3. 表示消去：「表示消去」で表示器を消し、もう一度押すと戻ります。\r\n"
        "4. 深夜料金：「深夜料金」にチェックすると運賃が倍額で表示されます。\r\n"
        "5. 放送：「音合使用可」の「送り」「戻し」で放送を進め、「■」で止め、"
        "「調整」で声の速さ・高さ・音量を変えます。\r\n"
        "6. 数字の表示：表示器の運賃の数字をダブルクリックすると「デジタル部品の設定」が開き、"
        "ゼロと −1 の表示などを変えられます（全運賃欄に効きます）。\r\n\r\n"
        "キー（どちらの窓でも）：→ Space PageDown データ送り、← PageUp データ戻し、"
        "C 表示消去、N 深夜料金、A 放送送り、Shift+A 放送戻し、S 放送停止、"
        "F5 F6 F7 バックライト OFF ON1 ON2、D 自動運転の開始・停止、F9 録画開始・録画停止、I "
        "運行情報、"
        "F1 このガイド。"
        "ボタンが使えないときはキーも働きません。"
        "Tab でボタンなどを選ぶと Enter か Space でそれを押せます。"
        "マウスでどこかを押すと選択は外れ、Space などのキーはまた運行に働きます。\r\n"
        "表示器の上で右ボタンを押すと、系統一覧、路線データの編集、"
        "最近使った系統（最後に設定した8系統）、"
        "表示倍率と全画面表示（Escで戻ります）、"
        "全画面で画面に合わせる（整数倍でなく画面の幅か高さいっぱいに、なめらかに拡大）、"
        "画像の保存とコピー、"
        "背景色（クロマキー用のグリーン・ブルー・マゼンタか好きな色。表示器の角と全画面の周りの色）"
        "、"
        "外側を透明にした画像（アルファ付きPNG）の保存、"
        "自動運転（各停留所の放送のあとデータ送り。系統の時刻表（Nrun.csv）か一定の間隔で、"
        "1・2・5・10倍速。最後の停留所で終わります）、"
        "録画（表示盤とこのプログラムの音を動画に。録画中は赤い印）、"
        "運行情報（フォルダ、系統、停留所、次の放送、深夜料金、音の状態）ができます。");
}
