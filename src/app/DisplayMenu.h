#pragma once

#include "app/DisplaySettings.h"
#include "app/ImageFile.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;
class DisplayWindow;
class Options;
class ControlPanel;
class RunInfoWindow;
class AutoDriver;
class DisplayRecorder;

/// What the right button offers on the display window, and the operating
/// guide (also on F1 in either window): the route list, the scale and full
/// screen, the display as a picture to save or copy, the guide.
class DisplayMenu final : public QObject {
    Q_OBJECT
public:
    DisplayMenu(DisplayWindow& display, ControlPanel& panel, Options& options);
    ~DisplayMenu() override;

    QMenu* menu = nullptr;
    QAction* routeList = nullptr;       ///< "系統一覧..."
    QAction* editRouteAction = nullptr; ///< "路線データの編集...", on the route the run has set
    /// "最近使った系統": the routes last set, newest first, each with its
    /// fare folder ("MnuRecent1"...); choosing one sets it from section 1.
    QMenu* recentMenu = nullptr;
    QMenu* scaleMenu = nullptr; ///< "表示倍率"
    /// "1倍", "2倍", "3倍": checkable, one checked, the window's scale.
    std::array<QAction*, 3> scales{};
    /// "パネルも拡大": checked, the control panel and the dialogs are zoomed to
    /// the display's scale; unchecked, to the screen's density. The
    /// application wires it.
    QAction* panelZoom = nullptr;
    QAction* fullScreen = nullptr; ///< "全画面表示", checked while it is
    /// "全画面で画面に合わせる": checked, full screen fills the screen's width
    /// or height, smoothly; unchecked, the largest whole scale, sharp.
    QAction* fullScreenFit = nullptr;
    QAction* saveImage = nullptr; ///< "画像として保存..."
    QAction* copyImage = nullptr; ///< "コピー"
    /// "画像として保存（外側を透明に）...": the unit alone, alpha 0 outside its shape.
    QAction* saveTransparentImage = nullptr;
    /// "背景色（クロマキー）": the colour outside the unit's shape.
    QMenu* keyColorMenu = nullptr;
    /// "なし（黒）", "グリーン", "ブルー", "マゼンタ", "色を選ぶ...": checkable,
    /// one checked, the display's key colour ("色を選ぶ" for any other colour).
    std::array<QAction*, 5> keyColors{};
    /// "自動運転": the route run by itself, its start and stop (also on D in
    /// either window), its speed and its pace.
    QMenu* autoRunMenu = nullptr;
    /// "自動運転を開始" / "自動運転を停止": checked while the run goes.
    QAction* autoRunStart = nullptr;
    /// "1倍速" ... "10倍速", as AutoRun::kSpeeds: one checked.
    std::array<QAction*, 4> autoRunSpeeds{};
    /// "時刻表どおり" (the route's timetable, else every 10 s), then every 5,
    /// 10, 20 and 30 s: one checked.
    std::array<QAction*, 5> autoRunPaces{};
    /// The driver of the automatic run.
    AutoDriver* autoRun = nullptr;
    /// Starts or stops the automatic run as the menu entry does: a start that
    /// cannot be made says why in a box.
    void toggleAutoRun();
    QAction* guide = nullptr; ///< "操作ガイド"
    /// "録画開始...", while no recording runs; asks for the file.
    QAction* recordStart = nullptr;
    /// "録画停止", while a recording runs, marked red meanwhile. F9 is
    /// either, whichever is there.
    QAction* recordStop = nullptr;
    /// The display recorded with the program's sound.
    DisplayRecorder* recorder = nullptr;
    QAction* runInfo = nullptr; ///< "運行情報", also on I in either window
    /// The window "運行情報", made when it first opens.
    RunInfoWindow* runInfoWindow = nullptr;
    /// The guide's window "操作ガイド", made when it first opens. It is no
    /// dialog to answer: the run goes on beside it.
    QDialog* guideWindow = nullptr;

    /// The display as it shows now, at its scale (in full screen the unit
    /// without the black around it).
    QImage capture() const;
    /// Saves the display as PNG at path, with a transparent outside when asked;
    /// false (and a box) when it cannot.
    bool saveImageTo(const QString& path, Outside outside = Outside::AsShown);
    /// Any key colour the operator likes, through the companion's colour
    /// dialog, starting at the one in use; a cancel keeps it.
    void chooseKeyColor();
    /// The route list; choosing a route sets it as the keypad would, from
    /// section 1, or opens it in the editor ("編集").
    void openRouteList();
    /// The short operating guide, in its window, brought to the front.
    void openGuide();
    /// The window "運行情報", brought to the front.
    void openRunInfo();
    /// Names in tool tips what a double-click opens: on each entry frame the
    /// other one (the digit lists or the keypad), on each fare cell that takes
    /// settings the dialog "デジタル部品の設定". Called once the display has
    /// loaded, when the cells know whether they take settings.
    void describeDoubleClicks();
    static QString guideText();

    /// Reads what the menu keeps in the extra settings at path, where each
    /// later change is written: the recent routes, and whether full screen
    /// fits the screen, which the display takes at once. An empty path keeps
    /// nothing (tests).
    void useExtraSettings(const QString& path);
    const DisplaySettings::RecentRoutes& recentRoutes() const { return m_recent; }
    /// Sets a recent route: its folder as the fare folder of the run, then
    /// the route from section 1, as the command line's --data and --route do.
    void setRecentRoute(const DisplaySettings::RecentRoute& recent);

    /// Makes folder the fare folder of this run alone; the application wires
    /// it to the options.
    std::function<void(const QString& folder)> setFareFolderForRun;

    /// Opens the route editor on a route number, or on a new route when
    /// empty; the application wires it. Unset: the entry does nothing.
    std::function<void(const QString& route)> editRoute;

    /// Where "画像として保存..." asks for the file; empty when cancelled.
    /// Tests answer it.
    std::function<QString(QWidget* owner)> askSavePath;
    /// Where "録画開始..." asks for the video file; empty when cancelled.
    std::function<QString(QWidget* owner)> askRecordPath;

private:
    /// The checks follow the window, also when Escape ends full screen.
    void showMode();
    void markScalesThatDoNotFit();
    /// The menu follows the automatic run: the entry's check and text, the
    /// speed and pace fixed while it goes.
    void showAutoRun();
    /// The checks of the key colours follow the display's.
    void showKeyColor();
    /// The recent list puts the route just set in front, and the menu follows.
    void noteRouteSet();
    void showRecent();
    /// The entries follow the recorder: one of start and stop, and the red
    /// mark while it records.
    void showRecording(bool recording);

    DisplayWindow& m_display;
    ControlPanel& m_panel;
    Options& m_options;
    DisplaySettings::RecentRoutes m_recent;
    QString m_recentPath; ///< the extra settings, for the routes and the fit
};
