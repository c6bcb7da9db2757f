/*
 * Shows the fares of a RouteDocument in a Qt view as an editable table, with colours and tool tips
 * for the findings on a cell. Values are read from the document on each request; the one derived
 * thing kept is the FareCells lookup. An edit goes from setData to the document, and the view
 * learns of the change through the document's signals, which end in refresh or resetAll. The
 * document counts rows and tickets from 1 and Qt from 0, so each crossing between them adds or
 * takes off one. In a QRect of cells, x is the ticket and y the row.
 */
#include "ui/edit/FareGridModel.h"

#include <QBrush>

using RouteEdit::RouteDocument;

FareGridModel::FareGridModel(RouteDocument& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc) {
    // A new route or a new order of stops can change the number of rows and what each row means,
    // so dataChanged would not be enough and the model is reset.
    connect(&doc, &RouteDocument::routeReset, this, [this] { resetAll(); });
    connect(&doc, &RouteDocument::stopsRearranged, this, [this] { resetAll(); });
    connect(&doc, &RouteDocument::faresChanged, this,
            [this](const QRect& cells) { refresh(cells); });
    // Marks and the cells without a fare (ticket numbers) may move anywhere.
    connect(&doc, &RouteDocument::findingsChanged, this,
            [this] { refresh(RouteEdit::fareBlock(m_doc.stopCount())); });
    // The cache is dropped before refresh, because whoever handles dataChanged may call data() at
    // once and would otherwise get the old grey cells.
    connect(&doc, &RouteDocument::stopsChanged, this, [this] {
        m_fareCells.reset();
        refresh(RouteEdit::fareBlock(m_doc.stopCount()));
    });
}

const RouteEdit::FareCells& FareGridModel::fareCells() const {
    // Built on the first request after a reset. The returned reference holds until m_fareCells is
    // reset again, so callers use it at once and don't store it.
    if (!m_fareCells) {
        m_fareCells.emplace(m_doc.route());
    }
    return *m_fareCells;
}

void FareGridModel::resetAll() {
    m_fareCells.reset();
    beginResetModel();
    endResetModel();
}

void FareGridModel::refresh(const QRect& cells) {
    // Clipping to the present block keeps index() within the table when the signal names cells
    // beyond it. A rectangle with x 3 to 4 and y 5 becomes the indexes (4, 2) to (4, 3).
    const QRect shown = cells.intersected(RouteEdit::fareBlock(m_doc.stopCount()));
    if (shown.isEmpty()) {
        return;
    }
    emit dataChanged(index(shown.top() - 1, shown.left() - 1),
                     index(shown.bottom() - 1, shown.right() - 1));
}

int FareGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_doc.stopCount();
}

int FareGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RouteEdit::kFareColumns;
}

QVariant FareGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row() + 1;
    const int ticket = index.column() + 1;
    const int16_t fare = m_doc.route().stop(row).fare(ticket);
    switch (role) {
    case Qt::DisplayRole: {
        const DigitRule::Rules rules = cellRules ? cellRules(ticket) : DigitRule::Rules{};
        return DigitRule::shownText(QVariant(static_cast<int>(fare)), rules);
    }
    case Qt::EditRole:
        // As text: the cell is typed into as a spreadsheet's is, and what
        // is no number is refused with the reason rather than kept out.
        return QString::number(fare);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const RouteEdit::RouteMarks& marks = m_doc.marks();
        // An error ends the search at once, while a warning is just remembered, since a later
        // finding of the same cell may still be an error.
        bool warning = false;
        for (const int i : marks.ofCell(row, ticket)) {
            const platform::Severity s = marks.findings()[static_cast<size_t>(i)].finding.severity;
            if (s == platform::Severity::Error) {
                return QBrush(kErrorBack);
            }
            warning = warning || s == platform::Severity::Warning;
        }
        // The check warns of a late-night fare too; its own colour says which.
        if (marks.doublesTooWide(row, ticket)) {
            return QBrush(kLateNightBack);
        }
        if (warning) {
            return QBrush(kWarningBack);
        }
        // Grey comes last, so a cell without a fare that also has a warning shows the warning
        // colour.
        if (!fareCells().holdsFare(row, ticket)) {
            return QBrush(kNoFareBack);
        }
        return {};
    }
    case Qt::ToolTipRole: {
        const RouteEdit::RouteMarks& marks = m_doc.marks();
        // Unlike the background, which shows one state, the tool tip gathers all the messages that
        // apply, one on each line.
        QStringList lines;
        for (const int i : marks.ofCell(row, ticket)) {
            lines << marks.findings()[static_cast<size_t>(i)].finding.message;
        }
        if (marks.doublesTooWide(row, ticket)) {
            lines << QStringLiteral("深夜料金では%1円になり、3桁に収まりません。")
                         .arg(2 * static_cast<int>(fare));
        }
        if (!fareCells().holdsFare(row, ticket)) {
            lines << QStringLiteral("この停留所では整理券%1番の運賃はありません。").arg(ticket);
        }
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    default:
        return {};
    }
}

bool FareGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    bool ok = false;
    const QString text = value.toString().trimmed();
    // An emptied cell means a fare of 0. toInt is not called then and ok stays false, which is why
    // the test below looks at the text as well.
    const int fare = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!text.isEmpty() && !ok) {
        m_refusal = QStringLiteral("運賃は数字で入力してください: ") + text;
        emit editRefused(m_refusal);
        return false;
    }
    // The number goes on as typed; the limits are the document's to enforce, and its reason comes
    // back in r.error.
    const RouteEdit::EditResult r = m_doc.setFare(index.row() + 1, index.column() + 1, fare);
    // Each typed cell is a step of its own for undo.
    m_doc.endTyping();
    if (!r) {
        m_refusal = r.error;
        emit editRefused(r.error);
        return false;
    }
    // No dataChanged is emitted here: refresh sends it when the document reports the change.
    m_refusal.clear();
    return true;
}

Qt::ItemFlags FareGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant FareGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole) {
        return orientation == Qt::Horizontal
                   ? QVariant(QStringLiteral("整理券%1番").arg(section + 1))
                   : QVariant(
                         QStringLiteral("%1 で降りる").arg(m_doc.route().stop(section + 1).name()));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return QString::number(section + 1);
    }
    // The name goes in last, so a percent sign followed by a digit inside it is not taken for a
    // place marker.
    return QStringLiteral("%1 %2").arg(section + 1).arg(m_doc.route().stop(section + 1).name());
}

QRect blockOfSelection(const QModelIndexList& indexes) {
    QRect block;
    for (const QModelIndex& i : indexes) {
        // Uniting with the null starting rectangle gives the other one unchanged. The indexes (0,
        // 0) and (2, 3) give x 1 to 4 and y 1 to 3: twelve cells, though two were selected.
        block |= QRect(i.column() + 1, i.row() + 1, 1, 1);
    }
    return block;
}
