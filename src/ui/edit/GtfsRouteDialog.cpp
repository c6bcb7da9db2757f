/*
 * Shows the routes of a GTFS listing as a tree with their patterns beneath them, and turns the
 * chosen pattern into import options. The constructor copies the ids into the items' data, so the
 * listing is not needed once the dialog is built. choice() reads them back from the current item,
 * and both the import button and a double click depend on its result, so they agree on what can be
 * imported.
 */
#include "ui/edit/GtfsRouteDialog.h"

#include "core/edit/RouteFiles.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

/// The roles of a pattern's item: its route, direction and pattern id.
constexpr int kRouteRole = Qt::UserRole;
// Each value needs a role of its own, since all three are stored on column 0 of the same item.
constexpr int kDirectionRole = Qt::UserRole + 1;
constexpr int kPatternRole = Qt::UserRole + 2;
constexpr int kTreeWidthPx = 560;
constexpr int kTreeHeightPx = 320;

} // namespace

GtfsRouteDialog::GtfsRouteDialog(const Gtfs::Listing& listing, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GtfsRouteDialog"));
    setWindowTitle(QStringLiteral("GTFS-JPの取り込み"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("取り込む系統・方向・経路を選んでください(&S):"), this));
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("GtfsRoutes"));
    tree->setHeaderLabels({QStringLiteral("系統 / 経路"), QStringLiteral("方向"),
                           QStringLiteral("便数"), QStringLiteral("停留所数"),
                           QStringLiteral("始発 → 終点")});
    tree->setMinimumSize(kTreeWidthPx, kTreeHeightPx);
    for (const Gtfs::RouteSummary& r : listing.routes) {
        // A route without a short name is listed by its id, and its long name is then not shown.
        auto* routeItem = new QTreeWidgetItem(
            tree, {r.shortName.isEmpty() ? r.id : r.shortName + QStringLiteral("  ") + r.longName});
        // Leaves out the selectable flag. The row also gets no kRouteRole data, which is how
        // choice() tells a route from a pattern.
        routeItem->setFlags(Qt::ItemIsEnabled);
        for (const Gtfs::Pattern& p : r.patterns) {
            auto* item = new QTreeWidgetItem(
                routeItem,
                {p.id, p.direction < 0 ? QStringLiteral("なし") : QString::number(p.direction),
                 QString::number(p.trips), QString::number(p.stopIds.size()),
                 p.firstName + QStringLiteral(" → ") + p.lastName});
            item->setData(0, kRouteRole, r.id);
            // Stores the number itself, while the column shows a word for a negative direction;
            // choice() hands on the number.
            item->setData(0, kDirectionRole, p.direction);
            item->setData(0, kPatternRole, p.id);
        }
        routeItem->setExpanded(true);
    }
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(tree);
    auto* form = new QFormLayout;
    routeNumber = new QSpinBox(this);
    routeNumber->setObjectName(QStringLiteral("txtGtfsRouteNumber"));
    routeNumber->setRange(-1, RouteEdit::kMaxRouteNumber);
    // QSpinBox shows this text in place of its minimum, so -1 has to remain the lowest value of
    // the range for the text to stand for it.
    routeNumber->setSpecialValueText(QStringLiteral("系統の略称"));
    routeNumber->setValue(-1);
    form->addRow(QStringLiteral("系統番号(&N):"), routeNumber);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("取り込み"), QDialogButtonBox::AcceptRole);
    // Nothing is chosen at first; the handler below enables the button once the current item is a
    // pattern.
    ok->setEnabled(false);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, ok] { ok->setEnabled(choice().has_value()); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click on a route row gives no choice and so does not close the dialog.
        if (choice()) {
            accept();
        }
    });
    layout->addWidget(buttons);
}

std::optional<Gtfs::Options> GtfsRouteDialog::choice() const {
    const QTreeWidgetItem* item = tree->currentItem();
    // An item without the role gives an invalid QVariant, whose text is empty, so a route row
    // counts as no choice just as a missing current item does.
    if (item == nullptr || item->data(0, kRouteRole).toString().isEmpty()) {
        return std::nullopt;
    }
    Gtfs::Options o;
    o.route = item->data(0, kRouteRole).toString();
    o.direction = item->data(0, kDirectionRole).toInt();
    o.pattern = item->data(0, kPatternRole).toString();
    // Handed on as it is, including the -1 of the special text.
    o.routeNumber = routeNumber->value();
    return o;
}
