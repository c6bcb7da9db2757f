/*
 * Shows the stops of a RouteDocument as a table with one row for each stop, and sends edits back
 * to it. data() reads the document afresh at each call, so the signals connected in the
 * constructor have only to tell the views which rows to read again. Sound and distance belong to
 * the stop itself, while the last two columns belong to its announcement, found through
 * lineOfStop, which is negative for a stop without one. An edit that the document turns down
 * leaves through refuse(), which emits the reason.
 */
#include "ui/edit/StopTableModel.h"

#include "core/edit/StopAnnouncements.h"
#include "core/strip/StripLayout.h"
#include "ui/edit/FareGridModel.h"

#include <QBrush>
#include <cmath>

using RouteEdit::RouteDocument;

StopTableModel::StopTableModel(RouteDocument& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc) {
    // Used where the number or order of the stops may differ, so that views drop their old
    // indexes.
    const auto resetAll = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&doc, &RouteDocument::routeReset, this, resetAll);
    connect(&doc, &RouteDocument::stopsRearranged, this, resetAll);
    connect(&doc, &RouteDocument::stopsChanged, this,
            [this](int first, int last) { refreshRows(first, last); });
    // This signal and the next are handled without a range of rows, so the whole table is
    // refreshed.
    connect(&doc, &RouteDocument::announcementsChanged, this,
            [this] { refreshRows(1, m_doc.stopCount()); });
    connect(&doc, &RouteDocument::findingsChanged, this,
            [this] { refreshRows(1, m_doc.stopCount()); });
}

void StopTableModel::refreshRows(int first, int last) {
    // Rows count from 1 here. With 12 stops, a call for 0 to 20 becomes 1 to 12 and reports the
    // indexes 0 to 11; with no stops, first stays above last and nothing is emitted.
    first = std::max(first, 1);
    last = std::min(last, m_doc.stopCount());
    if (first <= last) {
        // Spans all the columns, because one change can show in several: a new name also affects
        // the note.
        emit dataChanged(index(first - 1, 0), index(last - 1, kColumnCount - 1));
    }
}

int StopTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_doc.stopCount();
}

int StopTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString StopTableModel::noteOf(int row) const {
    const QString name = m_doc.route().stop(row).name();
    QStringList notes;
    // The two tests are independent, so a name can get both notes. The tool tip of NoteColumn in
    // data() repeats them, and a change to either belongs in both places.
    if (name.contains(QChar::ReplacementCharacter)) {
        notes << kWarningMark + QStringLiteral("文字");
    }
    // The name as row shows it: after "次は" from the second row on.
    if (strip::layoutName(name, strip::prefixBeforeName(row)).layout.scrolls()) {
        notes << QStringLiteral("流れる");
    }
    return notes.join(QLatin1Char(' '));
}

QVariant StopTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row() + 1;
    const RouteData::Stop& stop = m_doc.route().stop(row);
    const int line = m_doc.lineOfStop(row);
    // Stays null for a stop without an announcement; the columns below have to test it before use.
    // It points into the document's list and is used within this call only.
    const Announcements::TapeEntry* entry =
        line >= 0 ? &m_doc.announcements()[static_cast<size_t>(line)] : nullptr;
    const bool display = role == Qt::DisplayRole;
    const bool edit = role == Qt::EditRole;
    switch (index.column()) {
    case NameColumn:
        if (display || edit) {
            return stop.name();
        }
        // Both roles need the same findings, so one loop collects the messages for the tool tip
        // and the severities for the colour.
        if (role == Qt::BackgroundRole || role == Qt::ToolTipRole) {
            const RouteEdit::RouteMarks& marks = m_doc.marks();
            QStringList lines;
            bool error = false;
            bool warning = false;
            for (const int i : marks.ofStop(row)) {
                const platform::Finding& f = marks.findings()[static_cast<size_t>(i)].finding;
                lines << f.message;
                error = error || f.severity == platform::Severity::Error;
                warning = warning || f.severity == platform::Severity::Warning;
            }
            if (role == Qt::ToolTipRole) {
                return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
            }
            // A note (a name that scrolls) is in the note column already.
            if (error || warning) {
                // An error outranks a warning. The colours are those of the fare grid, so both
                // tables mark a finding alike.
                return QBrush(error ? FareGridModel::kErrorBack : FareGridModel::kWarningBack);
            }
        }
        return {};
    case NoteColumn:
        if (display) {
            return noteOf(row);
        }
        if (role == Qt::ToolTipRole) {
            QStringList tips;
            if (stop.name().contains(QChar::ReplacementCharacter)) {
                tips << QStringLiteral("名前にコードページ932で表せない文字があります。");
            }
            if (strip::layoutName(stop.name(), strip::prefixBeforeName(row)).layout.scrolls()) {
                tips << QStringLiteral("表示器の幅に収まらず、名前が流れて表示されます。");
            }
            return tips.isEmpty() ? QVariant() : QVariant(tips.join(QLatin1Char('\n')));
        }
        return {};
    case TicketColumn:
        // Has no value for editing, in keeping with flags() and setData(), which treat the column
        // as read-only.
        return display ? QVariant(static_cast<int>(stop.ticketNo)) : QVariant();
    case SoundColumn:
        return display || edit ? QVariant(static_cast<int>(stop.stepSoundClass())) : QVariant();
    case DistanceColumn:
        if (display || edit) {
            // The divisor is made a double, as dividing whole numbers would lose the decimal. An
            // editor opens with the same text as the cell shows.
            return QString::number(stop.distance() / double(kUnitsPerKm), 'f', 1);
        }
        return {};
    case LineColumn:
        // A stop without an announcement shows an empty text but can still be edited, which passes
        // the typed text to setStopAnnouncement.
        return display || edit ? QVariant(entry != nullptr ? entry->SpeakText : QString())
                               : QVariant();
    case StepColumn:
        // Without an entry no check state is returned, and the view draws no box. A step value
        // other than kStepsDisplay shows as unchecked.
        if (role == Qt::CheckStateRole && entry != nullptr) {
            return entry->StepFlag == RouteEdit::kStepsDisplay ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    default:
        return {};
    }
}

// Returns false so that setData can report and fail in one statement.
bool StopTableModel::refuse(const QString& why) {
    emit editRefused(why);
    return false;
}

bool StopTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) {
        return false;
    }
    const int row = index.row() + 1;
    RouteEdit::EditResult r;
    switch (index.column()) {
    case NameColumn:
        if (role != Qt::EditRole) {
            return false;
        }
        r = m_doc.renameStop(row, value.toString());
        break;
    case SoundColumn:
    case DistanceColumn: {
        if (role != Qt::EditRole) {
            return false;
        }
        bool ok = false;
        // Empty text is not a number and is refused, whereas the fare grid takes it as 0.
        const double number = value.toString().trimmed().toDouble(&ok);
        if (!ok) {
            return refuse(QStringLiteral("数字で入力してください: ") + value.toString());
        }
        // Both setters take whole numbers. Distances are rounded after scaling, since the product
        // may land just below the whole number meant and a plain cast would lose one unit. A sound
        // class typed as 1.6 becomes 2.
        r = index.column() == SoundColumn
                ? m_doc.setStepSoundClass(row, static_cast<int>(std::lround(number)))
                : m_doc.setDistance(row, static_cast<int>(std::lround(number * kUnitsPerKm)));
        break;
    }
    case LineColumn:
        if (role != Qt::EditRole) {
            return false;
        }
        r = m_doc.setStopAnnouncement(row, value.toString());
        break;
    case StepColumn: {
        // The line is checked here as well as in flags(), because setData can be called without
        // regard to the flags and a negative line must not reach the document.
        if (role != Qt::CheckStateRole || m_doc.lineOfStop(row) < 0) {
            return false;
        }
        const bool on = value.toInt() == Qt::Checked;
        // Replaces the whole step value with kStepsDisplay or 0, so another value held before is
        // not kept.
        r = m_doc.setAnnouncementStep(m_doc.lineOfStop(row), on ? RouteEdit::kStepsDisplay : 0);
        break;
    }
    default:
        return false;
    }
    // Reached by accepted and refused edits alike, so that a later edit is not joined to this one
    // for undo.
    m_doc.endTyping();
    return r ? true : refuse(r.error);
}

Qt::ItemFlags StopTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case NameColumn:
    case SoundColumn:
    case DistanceColumn:
    case LineColumn:
        return f | Qt::ItemIsEditable;
    case StepColumn:
        // A box can be ticked just where data() shows one, which is where the stop has an
        // announcement.
        return m_doc.lineOfStop(index.row() + 1) >= 0 ? f | Qt::ItemIsUserCheckable : f;
    default:
        return f;
    }
}

QVariant StopTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (role == Qt::ToolTipRole) {
        // Indexed by column, as are the titles below: a new or moved column needs its entry in
        // both arrays at the same position.
        static const char* const kTips[] = {
            "表示器に出る停留所名（ダブルクリックで変更）",
            "⚠ はコードページ932にない文字、「流れる」は表示器の幅に収まらない名前",
            "整理券番号",
            "停車音の種類（31列目: 1 普通、2 主要、3 終点）",
            "始発からの距離（32列目、km）",
            "この停留所の放送文",
            "放送の送りで表示も次へ進める",
        };
        return QString::fromUtf8(kTips[section]);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const kTitles[] = {"停留所名", "注意", "整理券", "音",
                                          "距離km",   "放送", "送り"};
    return QString::fromUtf8(kTitles[section]);
}
