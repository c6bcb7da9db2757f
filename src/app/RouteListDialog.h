#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;

/// The route list: the fare files of the fare folder with their number of
/// stops, first and last stop and whether announcements exist; files that do
/// not load say why. Choosing one ends the dialog with that route.
class RouteListDialog final : public QDialog {
    Q_OBJECT
public:
    explicit RouteListDialog(const QString& fareFolder, QWidget* parent = nullptr);

    /// The route chosen, empty when none was.
    QString chosenRoute() const { return m_chosen; }

    QTableWidget* table = nullptr;

private:
    void choose(int row);

    QString m_chosen;
};
