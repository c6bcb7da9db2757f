#pragma once

#include "core/edit/RouteDocument.h"

#include <QAbstractTableModel>

/// The stops of a route document as a table for a view, one row a stop in
/// the order of travel: the name as the strip shows it, a note on it, the
/// ticket number, the step sound class (column 31), the distance (column
/// 32, shown in kilometres), the stop's announcement line and its step flag.
/// Edits go to the document.
class StopTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        NoteColumn,
        TicketColumn,
        SoundColumn,
        DistanceColumn,
        LineColumn,
        StepColumn,
        kColumnCount
    };
    /// The mark before a note where code page 932 cannot hold a character.
    static inline const QString kWarningMark = QStringLiteral("⚠");
    /// Hundred-metre units of column 32 in a kilometre.
    static constexpr int kUnitsPerKm = 10;

    explicit StopTableModel(RouteEdit::RouteDocument& doc, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    /// The note of row's name: the warning and the scroll, empty when none.
    QString noteOf(int row) const;

signals:
    void editRefused(const QString& why);

private:
    void refreshRows(int first, int last);
    bool refuse(const QString& why);

    RouteEdit::RouteDocument& m_doc;
};
