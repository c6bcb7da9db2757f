#include "app/DisplayMenu.h"

#include "app/ImageFile.h"
#include "app/RouteListDialog.h"
#include "app/record/DisplayRecorder.h"
#include "audio/output/Mixer.h"
#include "core/settings/Options.h"
#include "ui/common/MsgBox.h"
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
#include <QShortcut>
#include <QVBoxLayout>

namespace {

/// The guide's text box, large enough for the whole guide at the usual font.
constexpr int kGuideWidthPx = 480;
constexpr int kGuideHeightPx = 320;

/// The red mark of a recording running, as a recorder's lamp shows it.
constexpr int kRecordMarkPx = 16;
constexpr QRgb kRecordMarkColor = 0xffe01010;

QIcon recordMark() {
    QPixmap mark(kRecordMarkPx, kRecordMarkPx);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kRecordMarkColor));
    p.drawEllipse(QRectF(1, 1, kRecordMarkPx - 2, kRecordMarkPx - 2));
    return QIcon(mark);
}

/// Adds an action named as its object for tests and automation.
QAction* addAction(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

DisplayMenu::DisplayMenu(DisplayWindow& display, ControlPanel& panel, Options& options)
    : QObject(&display), m_display(display), m_panel(panel), m_options(options) {
    menu = new QMenu(&display);
    menu->setObjectName(QStringLiteral("DisplayMenu"));
    routeList = addAction(menu, "MnuRouteList", QStringLiteral("系統一覧(&R)..."));
    editRouteAction = addAction(menu, "MnuEditRoute", QStringLiteral("路線データの編集(&E)..."));
    recentMenu = menu->addMenu(QStringLiteral("最近使った系統(&L)"));
    recentMenu->setObjectName(QStringLiteral("MnuRecentMenu"));
    recentMenu->menuAction()->setObjectName(QStringLiteral("MnuRecent"));
    connect(&panel, &ControlPanel::routeWasSet, this, [this] { noteRouteSet(); });
    showRecent();
    menu->addSeparator();
    scaleMenu = menu->addMenu(QStringLiteral("表示倍率(&Z)"));
    scaleMenu->setObjectName(QStringLiteral("MnuScaleMenu"));
    scaleMenu->menuAction()->setObjectName(QStringLiteral("MnuScale"));
    auto* scaleGroup = new QActionGroup(scaleMenu);
    static constexpr const char* kScaleNames[] = {"MnuScale1", "MnuScale2", "MnuScale3"};
    for (int i = 0; i < static_cast<int>(scales.size()); ++i) {
        QAction* a = addAction(scaleMenu, kScaleNames[i], QStringLiteral("%1倍(&%1)").arg(i + 1));
        a->setCheckable(true);
        scaleGroup->addAction(a);
        scales[static_cast<size_t>(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { m_display.setDisplayScale(i + 1); });
    }
    fullScreen = addAction(menu, "MnuFullScreen", QStringLiteral("全画面表示(&F)"));
    fullScreen->setCheckable(true);
    connect(fullScreen, &QAction::triggered, this,
            [this](bool on) { m_display.setFullScreen(on); });
    connect(&display, &DisplayWindow::displayModeChanged, this, [this] { showMode(); });
    showMode();
    menu->addSeparator();
    saveImage = addAction(menu, "MnuSaveImage", QStringLiteral("画像として保存(&S)..."));
    copyImage = addAction(menu, "MnuCopyImage", QStringLiteral("コピー(&C)"));
    menu->addSeparator();
    // Recording: the display with the program's own sound into a video file.
    recordStart = addAction(menu, "MnuRecordStart", QStringLiteral("録画開始(&V)...\tF9"));
    recordStop = addAction(menu, "MnuRecordStop", QStringLiteral("録画停止(&V)\tF9"));
    recorder = new DisplayRecorder([this] { return capture(); }, sound::Mixer::instance(), this);
    connect(recorder, &DisplayRecorder::recordingChanged, this,
            [this](bool on) { showRecording(on); });
    connect(recordStart, &QAction::triggered, this, [this] {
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
    showRecording(false);
    menu->addSeparator();
    // The key is named here only; the shortcut below serves both windows.
    runInfo = addAction(menu, "MnuRunInfo", QStringLiteral("運行情報(&I)...\tI"));
    guide = addAction(menu, "MnuGuide", QStringLiteral("操作ガイド(&H)\tF1"));

    connect(routeList, &QAction::triggered, this, [this] { openRouteList(); });
    connect(editRouteAction, &QAction::triggered, this, [this] {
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
        if (active == &m_display || active == &m_panel ||
            (active != nullptr && active == runInfoWindow)) {
            openRunInfo();
        }
    });
    display.contextMenu = [this](const QPoint& at) { menu->popup(at); };

    askSavePath = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("画像として保存"),
                                            QStringLiteral("417.png"),
                                            QStringLiteral("PNG 画像 (*.png)"));
    };
}

// The menu is a child of the display window and goes with it, and its hook
// with it.
DisplayMenu::~DisplayMenu() = default;

void DisplayMenu::showMode() {
    for (size_t i = 0; i < scales.size(); ++i) {
        scales[i]->setChecked(m_display.displayScale() == static_cast<int>(i) + 1);
    }
    fullScreen->setChecked(m_display.fullScreen());
}

void DisplayMenu::showRecording(bool recording) {
    recordStart->setVisible(!recording);
    recordStop->setVisible(recording);
    recordStop->setIcon(recording ? recordMark() : QIcon());
}

QImage DisplayMenu::capture() const {
    return m_display.grab(m_display.unitRect()).toImage();
}

bool DisplayMenu::saveImageTo(const QString& path) {
    if (writePng(capture(), path)) {
        return true;
    }
    platform::MsgBox(QStringLiteral("画像を保存できません：") + path,
                     platform::vbOKOnly + platform::vbCritical);
    return false;
}

void DisplayMenu::openRouteList() {
    RouteListDialog dialog(m_options.folderInfo().fareFolder, &m_display);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRoute().isEmpty()) {
        return;
    }
    if (dialog.editChosen()) {
        if (editRoute) {
            editRoute(dialog.chosenRoute());
        }
        return;
    }
    m_panel.setRouteFromKeypad(dialog.chosenRoute(), QStringLiteral("1"));
}

void DisplayMenu::keepRecentRoutes(const QString& path) {
    m_recentPath = path;
    m_recent = DisplaySettings::readRecent(path);
    showRecent();
}

void DisplayMenu::setRecentRoute(const DisplaySettings::RecentRoute& recent) {
    if (setFareFolderForRun) {
        setFareFolderForRun(recent.folder);
    }
    m_panel.setRouteFromKeypad(recent.route, QStringLiteral("1"));
}

void DisplayMenu::noteRouteSet() {
    const DisplaySettings::RecentRoute set{m_options.folderInfo().fareFolder,
                                           RouteData::RouteNumberText(m_panel.run.RouteText)};
    const DisplaySettings::RecentRoutes list = DisplaySettings::withRecent(m_recent, set);
    if (list == m_recent) {
        return; // the route in front set again
    }
    m_recent = list;
    showRecent();
    if (!m_recentPath.isEmpty()) {
        DisplaySettings::writeRecent(m_recentPath, m_recent);
    }
}

void DisplayMenu::showRecent() {
    recentMenu->clear();
    if (m_recent.empty()) {
        QAction* none = recentMenu->addAction(QStringLiteral("（まだありません）"));
        none->setEnabled(false);
        return;
    }
    for (size_t i = 0; i < m_recent.size(); ++i) {
        const DisplaySettings::RecentRoute& recent = m_recent[i];
        const QString folder = recent.folder.isEmpty()
                                   ? QStringLiteral("（既定のフォルダ）")
                                   : QString(recent.folder).replace(u'&', QStringLiteral("&&"));
        QAction* a = recentMenu->addAction(
            QStringLiteral("&%1 系統 %2　%3").arg(i + 1).arg(recent.route, folder));
        a->setObjectName(QStringLiteral("MnuRecent%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, recent] { setRecentRoute(recent); });
    }
}

void DisplayMenu::openRunInfo() {
    if (runInfoWindow == nullptr) {
        runInfoWindow = new RunInfoWindow(m_panel, m_options, &m_display);
    }
    runInfoWindow->show();
    runInfoWindow->raise();
    runInfoWindow->activateWindow();
}

void DisplayMenu::describeDoubleClicks() {
    m_panel.entryFrames[0]->setToolTip(
        QStringLiteral("枠の空いた所をダブルクリックするとテンキーに切り替わります"));
    m_panel.entryFrames[1]->setToolTip(
        QStringLiteral("枠の空いた所をダブルクリックすると数字の一覧に切り替わります"));
    for (int n = 1; n < static_cast<int>(m_display.fareCell.size()); ++n) {
        FareCell* cell = m_display.fareCell[static_cast<size_t>(n)];
        cell->setToolTip(cell->UserSet() ? QStringLiteral("ダブルクリックで「デジタル部品の設定」"
                                                          "（ゼロと −1 の表示など、全運賃欄）")
                                         : QString());
    }
}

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
        buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::rejected, guideWindow, &QDialog::reject);
        layout->addWidget(buttons);
    }
    guideWindow->show();
    guideWindow->raise();
    guideWindow->activateWindow();
}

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
        "F5 F6 F7 バックライト OFF ON1 ON2、I 運行情報、F9 録画開始・録画停止、F1 このガイド。"
        "ボタンが使えないときはキーも働きません。"
        "Tab でボタンなどを選ぶと Enter か Space でそれを押せます。"
        "マウスでどこかを押すと選択は外れ、Space などのキーはまた運行に働きます。\r\n"
        "表示器の上で右ボタンを押すと、系統一覧、路線データの編集、"
        "最近使った系統（最後に設定した8系統）、"
        "表示倍率と全画面表示（Escで戻ります）、画像の保存とコピー、"
        "録画（表示盤とこのプログラムの音を動画に。録画中は赤い印）、"
        "運行情報（フォルダ、系統、停留所、次の放送、深夜料金、音の状態）ができます。");
}
