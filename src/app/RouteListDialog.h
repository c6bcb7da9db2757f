#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;

/// The route list: the fare files of the fare folder with their number of
/// stops, first and last stop and whether announcements exist; files that do
/// not load say why. Choosing one ends the dialog with that route, to be set
/// ("系統設定") or edited ("編集").
class RouteListDialog final : public QDialog {
    Q_OBJECT
public:
    explicit RouteListDialog(const QString& fareFolder, QWidget* parent = nullptr);

    /// The route chosen, empty when none was.
    QString chosenRoute() const { return m_chosen; }
    /// The route was chosen for the editor.
    bool editChosen() const { return m_edit; }

    QTableWidget* table = nullptr;

private:
    void choose(int row, bool edit = false);

    QString m_chosen;
    bool m_edit = false;
};
