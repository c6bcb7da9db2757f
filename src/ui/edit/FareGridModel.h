#pragma once

#include "core/digits/DigitRule.h"
#include "core/edit/FareGrid.h"
#include "core/edit/RouteDocument.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <optional>

/// The fare grid of a route document as a table for a view: row r is the
/// stop where the passenger leaves, column t - 1 holds ticket t (1..30).
/// Edits go to the document; the model follows the document's signals.
class FareGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Background of a cell that cannot hold a fare (its ticket is issued
    /// only at this stop or later).
    static inline const QColor kNoFareBack{0xd8, 0xd8, 0xd8};
    /// Backgrounds of a cell with an error or a warning of the check.
    static inline const QColor kErrorBack{0xff, 0xb0, 0xb0};
    static inline const QColor kWarningBack{0xff, 0xee, 0x99};
    /// Background of a fare that "深夜料金" would double past three digits.
    static inline const QColor kLateNightBack{0xc8, 0xb8, 0xff};

    explicit FareGridModel(RouteEdit::RouteDocument& doc, QObject* parent = nullptr);

    /// How the display's cell of ticket t shows a value; the grid shows the
    /// fare as the unit would (-1, a blank zero). Unset: the cells' defaults.
    std::function<DigitRule::Rules(int ticket)> cellRules;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    /// The message of the last edit the document refused; empty when none.
    QString lastRefusal() const { return m_refusal; }

signals:
    /// The document refused an edit typed into the grid.
    void editRefused(const QString& why);

private:
    void refresh(const QRect& cells);
    void resetAll();
    /// Which cells hold a fare, kept until the stops or tickets change.
    const RouteEdit::FareCells& fareCells() const;

    RouteEdit::RouteDocument& m_doc;
    mutable std::optional<RouteEdit::FareCells> m_fareCells;
    QString m_refusal;
};

/// The block of the document's cells (see RouteEdit::fareBlock) that a
/// selection of the grid covers: its bounding rectangle, one off from the
/// view's rows and columns. Null when nothing is selected.
QRect blockOfSelection(const QModelIndexList& indexes);
