#pragma once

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
    QMenu* scaleMenu = nullptr;         ///< "表示倍率"
    /// "1倍", "2倍", "3倍": checkable, one checked, the window's scale.
    std::array<QAction*, 3> scales{};
    QAction* fullScreen = nullptr; ///< "全画面表示", checked while it is
    QAction* saveImage = nullptr;  ///< "画像として保存..."
    QAction* copyImage = nullptr;  ///< "コピー"
    QAction* guide = nullptr;      ///< "操作ガイド"
    /// The guide's window "操作ガイド", made when it first opens. It is no
    /// dialog to answer: the run goes on beside it.
    QDialog* guideWindow = nullptr;

    /// The display as it shows now, at its scale (in full screen the unit
    /// without the black around it).
    QImage capture() const;
    /// Saves the display as PNG at path; false (and a box) when it cannot.
    bool saveImageTo(const QString& path);
    /// The route list; choosing a route sets it as the keypad would, from
    /// section 1, or opens it in the editor ("編集").
    void openRouteList();
    /// The short operating guide, in its window, brought to the front.
    void openGuide();
    static QString guideText();

    /// Opens the route editor on a route number, or on a new route when
    /// empty; the application wires it. Unset: the entry does nothing.
    std::function<void(const QString& route)> editRoute;

    /// Where "画像として保存..." asks for the file; empty when cancelled.
    /// Tests answer it.
    std::function<QString(QWidget* owner)> askSavePath;

private:
    /// The checks follow the window, also when Escape ends full screen.
    void showMode();

    DisplayWindow& m_display;
    ControlPanel& m_panel;
    Options& m_options;
};
