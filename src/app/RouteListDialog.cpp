/*
 * Shows the routes of a fare folder in a table and hands back the one chosen. The folder is read
 * once, in the constructor, and each cell stores its row's route under Qt::UserRole, left empty
 * for a file that was refused. The set button, the edit button and a double click all lead to
 * choose, which reads that stored value, keeps it with the edit flag and accepts the dialog.
 * Closing it otherwise leaves the chosen route empty.
 */
#include "app/RouteListDialog.h"

#include "core/route/RouteCatalog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

RouteListDialog::RouteListDialog(const QString& fareFolder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RouteListDialog"));
    setWindowTitle(QStringLiteral("系統一覧"));
    auto* layout = new QVBoxLayout(this);
    const QString shown = fareFolder.isEmpty() ? QStringLiteral("（現在のフォルダ）") : fareFolder;
    layout->addWidget(new QLabel(QStringLiteral("運賃データ：") + shown, this));

    const std::vector<RouteCatalog::Entry> routes = RouteCatalog::list(fareFolder);
    table = new QTableWidget(static_cast<int>(routes.size()), 6, this);
    table->setObjectName(QStringLiteral("RouteTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("系統"), QStringLiteral("停留所数"),
                                      QStringLiteral("始発"), QStringLiteral("終点"),
                                      QStringLiteral("放送"), QStringLiteral("状態")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(routes.size()); ++r) {
        const RouteCatalog::Entry& e = routes[static_cast<size_t>(r)];
        // Null means that no error was found; the message below is read only when it is not null.
        const platform::Finding* refusal = platform::firstError(e.findings);
        const bool usable = refusal == nullptr;
        // The order must match the six header labels. A refused file shows no stop count, and
        // simplified() folds line breaks in its message into spaces so that it fits one row.
        const QStringList cells{e.route,
                                usable ? QString::number(e.stops) : QString(),
                                e.firstStop,
                                e.lastStop,
                                e.hasAnnouncements ? QStringLiteral("あり")
                                                   : QStringLiteral("なし"),
                                usable ? QStringLiteral("使用可") : refusal->message.simplified()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!usable) {
                // A file the route set refuses cannot be chosen.
                item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            }
            // An empty route makes choose ignore the row, independently of the item flags.
            item->setData(Qt::UserRole, usable ? e.route : QString());
            table->setItem(r, c, item);
        }
    }
    // Needs the filled cells, as the widths come from their contents.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(620, 240);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* set = buttons->addButton(QStringLiteral("系統設定"), QDialogButtonBox::AcceptRole);
    set->setObjectName(QStringLiteral("cmdSetRoute"));
    QPushButton* edit =
        buttons->addButton(QStringLiteral("編集(&E)..."), QDialogButtonBox::ActionRole);
    edit->setObjectName(QStringLiteral("cmdEditRoute"));
    edit->setToolTip(QStringLiteral("選んだ系統を「路線データの編集」で開きます。"));
    buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(edit, &QPushButton::clicked, this, [this] { choose(table->currentRow(), true); });
    // Goes through choose and not straight to accept, so the dialog stays open when no usable row
    // is current.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(table->currentRow()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
}

// row may be -1, which currentRow gives when no cell is current; nothing happens then.
void RouteListDialog::choose(int row, bool edit) {
    const QTableWidgetItem* item = row >= 0 ? table->item(row, 0) : nullptr;
    if (item == nullptr || item->data(Qt::UserRole).toString().isEmpty()) {
        return;
    }
    // Both results are stored before accept, which ends the dialog and lets the caller read them.
    m_chosen = item->data(Qt::UserRole).toString();
    m_edit = edit;
    accept();
}
