#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class Form1;
class Options;
class frmCtl;

/// What the right button offers on the display window, and the operating
/// guide (also on F1 in either window): the route list, the display as a
/// picture to save or copy, the guide.
class DisplayMenu final : public QObject {
    Q_OBJECT
public:
    DisplayMenu(Form1& display, frmCtl& panel, Options& options);
    ~DisplayMenu() override;

    QMenu* menu = nullptr;
    QAction* routeList = nullptr; ///< "系統一覧..."
    QAction* saveImage = nullptr; ///< "画像として保存..."
    QAction* copyImage = nullptr; ///< "コピー"
    QAction* guide = nullptr;     ///< "操作ガイド"

    /// The display as it shows now.
    QImage capture() const;
    /// Saves the display as PNG at path; false (and a box) when it cannot.
    bool saveImageTo(const QString& path);
    /// The route list; choosing a route sets it as the keypad would, from
    /// section 1.
    void openRouteList();
    /// The short operating guide.
    void openGuide();
    static QString guideText();

    /// Where "画像として保存..." asks for the file; empty when cancelled.
    /// Tests answer it.
    std::function<QString(QWidget* owner)> askSavePath;

private:
    Form1& m_display;
    frmCtl& m_panel;
    Options& m_options;
};
