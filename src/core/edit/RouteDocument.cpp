/*
 * Holds the route being edited and turns edits into commands on an undo stack. An edit method
 * checks its arguments and either refuses with a message, changing nothing, or hands old and new
 * values to a push method. Pushing runs the command's redo at once; redo and undo both end in the
 * writers, which alter m_route, emit the matching signals and mark the cached marks stale. Opening
 * a route or starting a new one goes through takeOver instead, which empties the history. Rows and
 * columns count from 1, list indexes and the entries of a stop order from 0.
 */
#include "core/edit/RouteDocument.h"

#include "core/edit/StopAnnouncements.h"
#include "core/edit/TsvBlock.h"
#include "core/gtfs/GtfsImport.h"
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"
#include "core/text/Cp932.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <limits>
#include <utility>

namespace RouteEdit {

using Announcements::TapeEntry;
using RouteData::Stop;

namespace {

constexpr int kDataColumns = RouteData::kDataColumns;

// Values come in as int and are stored as int16_t, so this test has to precede the narrowing
// casts: 32767 passes, 32768 is refused instead of wrapping round to -32768.
bool fits16(int v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

QString notA16BitValue(int v) {
    return QStringLiteral("%1 は運賃データに入りません（-32768 から 32767 まで）").arg(v);
}

/// The characters of text that code page 932 cannot hold, each once.
QString lackingCharacters(const QString& text) {
    QString out;
    // Goes by whole code points, so that a character outside the basic plane is tested and quoted
    // as one, not as two surrogate halves.
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // A character counts as held only if it comes back the same from encoding and decoding;
        // one that is replaced or lost on the way is lacking.
        if (cp932::decode(cp932::encode(one)) != one && !out.contains(one)) {
            out += one;
        }
    }
    return out;
}

QString lackingMessage(const QString& lacking) {
    QStringList quoted;
    for (const char32_t c : lacking.toUcs4()) {
        quoted << QStringLiteral("「%1」").arg(QString::fromUcs4(&c, 1));
    }
    return QStringLiteral("%1 はシフトJIS（コードページ 932）にない文字で、運賃表示器のファイルに"
                          "書けません")
        .arg(quoted.join(QString()));
}

/// The blocks a paste or a fill may cover: every row a stop, and either the
/// fares (columns 1 to 30) or the columns above them, never both.
QString blockError(const QRect& block, int stops) {
    // The tests run in this order and the first that fails gives the message; an empty string
    // means the block may be written. Callers must ask before they touch m_route.stop(), since the
    // rows of the block come straight from a selection.
    if (stops == 0) {
        return QStringLiteral("停留所がありません");
    }
    if (block.isEmpty() || block.left() < 1 || block.right() > kDataColumns) {
        return QStringLiteral("欄が選ばれていません");
    }
    if (block.top() < 1 || block.bottom() > stops) {
        return QStringLiteral("%1 行目から %2 行が最後の停留所（%3 行目）を越えます")
            .arg(block.top())
            .arg(block.height())
            .arg(stops);
    }
    // Columns 29 to 32 begin in the fares and end beyond them, so they are refused; 29 to 30 and
    // 31 to 32 pass.
    if (block.left() <= kFareColumns && block.right() > kFareColumns) {
        return QStringLiteral("整理券 %1 の運賃から %2 列が整理券 %3 を越えます")
            .arg(block.left())
            .arg(block.width())
            .arg(kFareColumns);
    }
    return {};
}

// The undo stack offers a new command to the last one for merging only if their ids are equal and
// not -1, so each kind of typing needs a number of its own.
enum CommandId { kTypedValue = 1, kTypedName, kTypedLine };

} // namespace

/// What the stops were before an insertion, removal or move, so that the
/// change runs backwards exactly; the change itself is the order, run again
/// on redo.
struct RouteDocument::Structure {
    // For each new position, the old index of the stop that goes there, or kNewStop. With three
    // stops, {0, 2} removes the second.
    StopOrder order;
    // The stop for the kNewStop position; only its name is set.
    Stop fresh;
    std::vector<std::pair<int, Stop>> removed; // old index, stop
    // All fares and ticket numbers as they were, since undo writes them back over whatever the
    // reordering made of them.
    FareGrid fares;
    std::vector<int16_t> tickets;
    std::vector<TapeEntry> list;
    // The first row the change touches, passed on with stopsRearranged.
    int firstRow = 1;
};

/// The base of the document's commands: they reach its writers.
class EditCommand : public QUndoCommand {
public:
    EditCommand(RouteDocument* doc, const QString& text) : m_doc(doc) { setText(text); }

protected:
    using ValueEdit = RouteDocument::ValueEdit;
    using Structure = RouteDocument::Structure;
    // Friendship with the document does not pass to derived classes, so the commands below reach
    // its private writers through these forwards.
    void writeValues(const std::vector<ValueEdit>& edits, bool after) {
        m_doc->writeValues(edits, after);
    }
    void writeName(int row, const QByteArray& bytes) { m_doc->writeName(row, bytes); }
    void writeList(const std::vector<TapeEntry>& list) { m_doc->writeList(list); }
    void rearrange(const Structure& s, bool forward) { m_doc->rearrange(s, forward); }
    void replaceWith(const RouteData::Route& route) { m_doc->replaceWith(route); }
    int session() const { return m_doc->m_typingSession; }

    // Not owned: the command lies on this document's own stack.
    RouteDocument* m_doc;
};

namespace {

// Changes a set of cells, keeping the old and the new value of each. Values typed one after
// another into the same cell become one undo step: typing 2, 21 and 210 over 180 leaves a single
// command from 180 to 210.
class ValuesCommand : public EditCommand {
public:
    // Only a single edit can count as typing, because mergeWith compares and updates the first
    // edit alone.
    ValuesCommand(RouteDocument* doc, const QString& text, std::vector<ValueEdit> edits,
                  bool typing)
        : EditCommand(doc, text), m_edits(std::move(edits)),
          m_typing(typing && m_edits.size() == 1), m_session(session()) {}
    void redo() override { writeValues(m_edits, true); }
    void undo() override { writeValues(m_edits, false); }
    int id() const override { return m_typing ? kTypedValue : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        // The cast holds because the stack calls mergeWith only for commands of equal id, and
        // kTypedValue belongs to this class.
        const auto* o = static_cast<const ValuesCommand*>(other);
        if (!o->m_typing || o->m_session != m_session || o->m_edits[0].row != m_edits[0].row ||
            o->m_edits[0].column != m_edits[0].column) {
            return false;
        }
        // By now the other command's redo has already written its value, so only the record is
        // updated; before stays the value from ahead of the first keystroke.
        m_edits[0].after = o->m_edits[0].after;
        // Typing back to the starting value leaves nothing to undo, and the stack drops an
        // obsolete command after the merge.
        setObsolete(m_edits[0].after == m_edits[0].before);
        return true;
    }

private:
    std::vector<ValueEdit> m_edits;
    bool m_typing;
    int m_session;
};

// Changes the name bytes of one stop. Renames of the same row in the same typing session merge,
// keeping the first before and the last after.
class NameCommand : public EditCommand {
public:
    NameCommand(RouteDocument* doc, int row, QByteArray before, QByteArray after)
        : EditCommand(doc, QStringLiteral("停留所名の変更")), m_row(row),
          m_before(std::move(before)), m_after(std::move(after)), m_session(session()) {}
    void redo() override { writeName(m_row, m_after); }
    void undo() override { writeName(m_row, m_before); }
    int id() const override { return kTypedName; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const NameCommand*>(other);
        if (o->m_session != m_session || o->m_row != m_row) {
            return false;
        }
        m_after = o->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

private:
    int m_row;
    QByteArray m_before;
    QByteArray m_after;
    int m_session;
};

// Swaps the whole announcement list, so one class serves for text, flags, insertion and removal. A
// line index of 0 or more marks text typed in that line, which may merge with more typing there; a
// negative one keeps the command a step of its own.
class ListCommand : public EditCommand {
public:
    ListCommand(RouteDocument* doc, const QString& text, std::vector<TapeEntry> before,
                std::vector<TapeEntry> after, int typingLine)
        : EditCommand(doc, text), m_before(std::move(before)), m_after(std::move(after)),
          m_line(typingLine), m_session(session()) {}
    void redo() override { writeList(m_after); }
    void undo() override { writeList(m_before); }
    int id() const override { return m_line >= 0 ? kTypedLine : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const ListCommand*>(other);
        // Text typed in another line, or after endTyping(), starts a new undo step.
        if (o->m_line != m_line || o->m_session != m_session) {
            return false;
        }
        m_after = o->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

private:
    std::vector<TapeEntry> m_before;
    std::vector<TapeEntry> m_after;
    int m_line;
    int m_session;
};

// Inserts, removes or moves a stop. It has no id of its own, so two such changes never merge.
class StructureCommand : public EditCommand {
public:
    StructureCommand(RouteDocument* doc, const QString& text, Structure s)
        : EditCommand(doc, text), m_structure(std::move(s)) {}
    void redo() override { rearrange(m_structure, true); }
    void undo() override { rearrange(m_structure, false); }

private:
    Structure m_structure;
};

// Replaces the route as a whole and keeps full copies of both states, for changes such as a CSV
// import that have no smaller description.
class RouteCommand : public EditCommand {
public:
    RouteCommand(RouteDocument* doc, const QString& text, RouteData::Route before,
                 RouteData::Route after)
        : EditCommand(doc, text), m_before(std::move(before)), m_after(std::move(after)) {}
    void redo() override { replaceWith(m_after); }
    void undo() override { replaceWith(m_before); }

private:
    RouteData::Route m_before;
    RouteData::Route m_after;
};

} // namespace

RouteDocument::RouteDocument(QObject* parent) : QObject(parent) {
    // The stack reports clean and listeners want modified, hence the negation. Undoing back to the
    // saved state thus clears the modified mark as well.
    connect(&m_stack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
}

RouteDocument::~RouteDocument() = default;

// --- Writers: the only places the route changes ---

void RouteDocument::writeValues(const std::vector<ValueEdit>& edits, bool after) {
    // Collects one rectangle round all fare cells written and one range of rows for the other
    // columns, so that a large paste emits at most one signal of each sort. The rectangle can also
    // cover cells that did not change.
    QRect fares;
    int first = std::numeric_limits<int>::max();
    int last = 0;
    for (const ValueEdit& e : edits) {
        m_route.stop(e.row).columns[e.column] = after ? e.after : e.before;
        if (e.column <= kFareColumns) {
            fares |= QRect(e.column, e.row, 1, 1);
        } else {
            first = std::min(first, e.row);
            last = std::max(last, e.row);
        }
    }
    if (!fares.isEmpty()) {
        emit faresChanged(fares);
    }
    // Rows start at 1, so a last of 0 means that no column above the fares was written.
    if (last > 0) {
        emit stopsChanged(first, last);
    }
    changed();
}

void RouteDocument::writeName(int row, const QByteArray& bytes) {
    m_route.stop(row).nameBytes = bytes;
    emit stopsChanged(row, row);
    changed();
}

void RouteDocument::writeList(const std::vector<TapeEntry>& list) {
    m_route.announcements = list;
    emit announcementsChanged();
    changed();
}

// Forward, the order is run on the present stops and list. Backward, the state before is rebuilt
// from the stops still in the route and what the Structure kept. This relies on the stack calling
// undo and redo in strict turn, so that the route is in the state the order refers to.
void RouteDocument::rearrange(const Structure& s, bool forward) {
    bool listChanges = false;
    if (forward) {
        // The list goes first, while the stops and stopCount() are still the old ones that the
        // indexes in the order speak of.
        std::vector<TapeEntry> list =
            reorderAnnouncements(m_route.announcements, stopCount(), s.order);
        listChanges = list != m_route.announcements;
        m_route.announcements = std::move(list);
        m_route.stops = reorderStops(m_route.stops, s.order, s.fresh);
    } else {
        // There is one ticket for each old stop, so their number is the old stop count. For the
        // order {0, 2} over three stops, position 0 goes back to index 0, position 1 to index 2,
        // and index 1 is filled from removed below.
        std::vector<Stop> old(s.tickets.size());
        for (std::size_t k = 0; k < s.order.size(); ++k) {
            if (s.order[k] != kNewStop) {
                old[static_cast<std::size_t>(s.order[k])] = std::move(m_route.stops[k]);
            }
        }
        // Copied and not moved, since the Structure must serve again after a redo and another
        // undo.
        for (const auto& [index, stop] : s.removed) {
            old[static_cast<std::size_t>(index)] = stop;
        }
        // The stops that stayed carry their name and other columns with them, but their tickets
        // and fares may have been rearranged, so both are written back from the copies.
        for (std::size_t k = 0; k < old.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            old[k].ticketNo = s.tickets[k];
            for (int t = 1; t <= kFareColumns; ++t) {
                old[k].columns[t] = s.fares.at(row, t);
            }
        }
        m_route.stops = std::move(old);
        listChanges = m_route.announcements != s.list;
        m_route.announcements = s.list;
    }
    // Signals come only after the stops and the list are both in place, so a listener does not see
    // one without the other.
    emit stopsRearranged(s.firstRow);
    if (listChanges) {
        emit announcementsChanged();
    }
    changed();
}

// The reset tells listeners to read everything anew, which takes the place of the finer signals.
void RouteDocument::replaceWith(const RouteData::Route& route) {
    m_route = route;
    emit routeReset();
    changed();
}

// Each writer ends here. The marks are only flagged and not computed, so several changes in a row
// cost one computation, when marks() is next asked for.
void RouteDocument::changed() {
    m_marksStale = true;
    emit findingsChanged();
}

// --- Pushing changes ---

EditResult RouteDocument::pushValues(const std::vector<ValueEdit>& edits, const QString& text,
                                     bool typing) {
    // Cells that keep their value are left out, so undo touches only what changed, and an edit
    // without effect adds no step and does not mark the route as modified.
    std::vector<ValueEdit> changes;
    for (const ValueEdit& e : edits) {
        if (e.before != e.after) {
            changes.push_back(e);
        }
    }
    if (changes.empty()) {
        return {}; // nothing to undo
    }
    // The stack takes ownership and calls redo() at once; that call is what writes the values.
    m_stack.push(new ValuesCommand(this, text, std::move(changes), typing));
    return {};
}

// The list is passed as it should become; the list as it is now is kept for undo.
EditResult RouteDocument::pushList(std::vector<TapeEntry> list, const QString& text,
                                   int typingLine) {
    if (list == m_route.announcements && typingLine < 0) {
        return {};
    }
    m_stack.push(new ListCommand(this, text, m_route.announcements, std::move(list), typingLine));
    return {};
}

// Records what undo needs before the push, because the push already rearranges the stops. The
// order must hold valid old indexes or kNewStop; the callers check their rows before they build
// it.
EditResult RouteDocument::pushStructure(const StopOrder& order, const QByteArray& freshName,
                                        int firstRow, const QString& text) {
    Structure s;
    s.order = order;
    s.fresh.nameBytes = freshName;
    s.fares = FareGrid::of(m_route);
    s.list = m_route.announcements;
    s.firstRow = firstRow;
    s.tickets.reserve(m_route.stops.size());
    // An old index that the order does not name is a stop being removed, and undo can get it only
    // from a copy.
    std::vector<bool> kept(m_route.stops.size(), false);
    for (int from : order) {
        if (from != kNewStop) {
            kept[static_cast<std::size_t>(from)] = true;
        }
    }
    for (std::size_t k = 0; k < m_route.stops.size(); ++k) {
        s.tickets.push_back(m_route.stops[k].ticketNo);
        if (!kept[k]) {
            s.removed.emplace_back(static_cast<int>(k), m_route.stops[k]);
        }
    }
    m_stack.push(new StructureCommand(this, text, std::move(s)));
    return {};
}

// --- Files ---

void RouteDocument::takeOver(const RouteData::Route& route, const RouteOnDisk& disk,
                             const RouteFiles& files, const platform::Findings& listFindings) {
    // The new state is set before the first signal, so listeners read the new route. Clearing the
    // stack is essential: the old commands hold rows and values of the route that is gone.
    m_route = route;
    m_disk = disk;
    m_files = files;
    m_listFindings = listFindings;
    // Restarting the count is harmless, as no older command is left to merge with.
    m_typingSession = 0;
    m_stack.clear();
    m_stack.setClean();
    emit routeReset();
    emit filesChanged();
    changed();
}

void RouteDocument::newRoute() {
    takeOver(RouteData::Route(), RouteOnDisk(), RouteFiles(), {});
}

OpenResult RouteDocument::open(const RouteFiles& files) {
    OpenResult out;
    // Everything is read before anything is replaced; if reading fails, the present route and its
    // history stay as they are.
    RouteRead read = readRoute(files);
    if (!read.ok) {
        out.error = read.error;
        return out;
    }
    out.ok = true;
    out.fareFindings = read.fareFindings;
    out.listFindings = read.listFindings;
    takeOver(read.disk.route, read.disk, files, read.listFindings);
    return out;
}

OpenResult RouteDocument::openFile(const QString& path) {
    static const QRegularExpression kName(QStringLiteral("^(\\d{1,5})\\.hy3$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    const QRegularExpressionMatch m = kName.match(info.fileName());
    if (!m.hasMatch()) {
        OpenResult out;
        out.error = QStringLiteral("%1 は「系統の番号.hy3」という名前の運賃データではありません")
                        .arg(info.fileName());
        return out;
    }
    // The fare data and the announcement list are looked for in the same folder. The pattern
    // allows at most five digits, so the conversion to int cannot overflow.
    RouteFiles files;
    files.fareFolder = info.path();
    files.tapeFolder = info.path();
    files.routeNumber = m.captured(1).toInt();
    return open(files);
}

SaveResult RouteDocument::saveTo(const RouteFiles& files) {
    // On failure nothing in the document changes, and it stays modified.
    SaveResult out = writeRoute(m_route, m_disk, files);
    if (!out.ok) {
        return out;
    }
    // The findings describe the list file as it was read. They stay only if there was a list
    // before and after the save and its bytes are the same.
    if (!(out.disk.hasList && m_disk.hasList && out.disk.listBytes == m_disk.listBytes)) {
        m_listFindings.clear(); // the list on disk is now the one written from the lines
    }
    // The next save starts from what is on disk now.
    m_disk = out.disk;
    // Makes this point of the history the unmodified one; undoing past it marks the route modified
    // again.
    m_stack.setClean();
    changed();
    return out;
}

SaveResult RouteDocument::save() {
    if (!m_files.isSet()) {
        SaveResult out;
        out.error = QStringLiteral("系統の番号がまだありません。名前を付けて保存してください");
        return out;
    }
    return saveTo(m_files);
}

// The document moves to the new files only once they are written, so after a failure save() still
// goes to the old ones.
SaveResult RouteDocument::saveAs(const RouteFiles& files) {
    SaveResult out = saveTo(files);
    if (out.ok && !(files == m_files)) {
        m_files = files;
        emit filesChanged();
    }
    return out;
}

EditResult RouteDocument::importCsv(const QByteArray& csv) {
    QBuffer buffer;
    buffer.setData(csv);
    buffer.open(QIODevice::ReadOnly);
    return importCsv(buffer);
}

EditResult RouteDocument::importCsv(QIODevice& in, FareCsv::Encoding* encoding) {
    FareCsv::Table table;
    QString error;
    // A table that cannot be read is refused before the route or the caller's encoding is touched.
    if (!FareCsv::read(in, &table, &error)) {
        return EditResult::refused(QStringLiteral("CSV を読めません：%1").arg(error));
    }
    if (encoding != nullptr) {
        *encoding = table.encoding;
    }
    RouteData::Route route;
    // The CSV gives stops and fares only, so the announcements are carried over; otherwise the
    // import would empty the list.
    route.announcements = m_route.announcements;
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        Stop stop;
        stop.nameBytes = table.names[k];
        stop.ticketNo = table.rows[k].TicketNo;
        stop.columns = table.rows[k].Values;
        route.stops.push_back(std::move(stop));
    }
    // Goes through the stack, so an import can be undone, unlike opening a file.
    return replaceRoute(route, QStringLiteral("CSV の読み込み"));
}

QByteArray RouteDocument::exportCsv(bool allColumns) const {
    std::vector<QByteArray> names;
    names.reserve(m_route.stops.size());
    // The names go out as the stored bytes, without a detour through text that could change a
    // code.
    for (const Stop& s : m_route.stops) {
        names.push_back(s.nameBytes);
    }
    return FareCsv::toCsv(m_route.rows(), names, allColumns);
}

EditResult RouteDocument::replaceRoute(const RouteData::Route& route, const QString& what) {
    // An equal route adds no undo step.
    if (route == m_route) {
        return {};
    }
    m_stack.push(new RouteCommand(this, what, m_route, route));
    return {};
}

// --- Stops ---

EditResult RouteDocument::insertStop(int row, const QString& name) {
    // The count is checked first, since a full table has no row to offer whatever the position.
    if (stopCount() >= RouteData::kFareRows) {
        return EditResult::refused(
            QStringLiteral("停留所は %1 までです（運賃表の行の数）").arg(RouteData::kFareRows));
    }
    // One row past the end is allowed and appends the stop.
    if (row < 1 || row > stopCount() + 1) {
        return EditResult::refused(QStringLiteral("%1 行目には挿入できません").arg(row));
    }
    Stop fresh;
    if (!fresh.setName(name)) {
        return EditResult::refused(lackingMessage(lackingCharacters(name)));
    }
    // Stops from this row on move down, so it is the first row that changes.
    return pushStructure(insertionOrder(stopCount(), row), fresh.nameBytes, row,
                         QStringLiteral("停留所の挿入"));
}

EditResult RouteDocument::removeStop(int row) {
    if (row < 1 || row > stopCount()) {
        return EditResult::refused(QStringLiteral("%1 行目の停留所はありません").arg(row));
    }
    // No name is needed, as a removal makes no new stop.
    return pushStructure(removalOrder(stopCount(), row), QByteArray(), row,
                         QStringLiteral("停留所の削除"));
}

EditResult RouteDocument::moveStop(int row, int toRow) {
    if (row < 1 || row > stopCount() || toRow < 1 || toRow > stopCount()) {
        return EditResult::refused(QStringLiteral("停留所をそこへは移せません"));
    }
    if (row == toRow) {
        return {};
    }
    // The rows between the two places shift too: moving row 5 to row 2 changes the rows from 2 on.
    return pushStructure(moveOrder(stopCount(), row, toRow), QByteArray(), std::min(row, toRow),
                         QStringLiteral("停留所の移動"));
}

EditResult RouteDocument::renameStop(int row, const QString& name) {
    if (row < 1 || row > stopCount()) {
        return EditResult::refused(QStringLiteral("%1 行目の停留所はありません").arg(row));
    }
    const Stop& stop = m_route.stop(row);
    if (name == stop.name()) {
        // The text is the stop's: its bytes stay, a twin code among them.
        return {};
    }
    Stop renamed;
    if (!renamed.setName(name)) {
        QString message = lackingMessage(lackingCharacters(name));
        QStringList changes;
        // Offers a spelling that can be written, if there is one and it differs from what was
        // typed; the name itself is still refused.
        const QString nearest = Gtfs::nearestCp932(name, &changes);
        if (!nearest.isEmpty() && nearest != name) {
            message += QStringLiteral("。「%1」なら書けます").arg(nearest);
        }
        return EditResult::refused(message);
    }
    // The limit is on the encoded bytes, not on characters: a kanji takes two bytes in code page
    // 932.
    if (renamed.nameBytes.size() > FareFile::kMaxNameBytes) {
        return EditResult::refused(
            QStringLiteral("停留所名が %1 バイトを越えます").arg(FareFile::kMaxNameBytes));
    }
    m_stack.push(new NameCommand(this, row, stop.nameBytes, renamed.nameBytes));
    return {};
}

EditResult RouteDocument::setStepSoundClass(int row, int value) {
    return setValue(row, RouteData::kStepSoundColumn, value);
}

EditResult RouteDocument::setDistance(int row, int value) {
    return setValue(row, RouteData::kDistanceColumn, value);
}

// --- Cells ---

EditResult RouteDocument::setFare(int row, int ticket, int value) {
    if (ticket < 1 || ticket > kFareColumns) {
        return EditResult::refused(QStringLiteral("整理券 %1 の運賃の欄はありません").arg(ticket));
    }
    return setValue(row, ticket, value);
}

// All single-cell edits come here, fares as well as step sound and distance. The checks must
// precede the read of the old value, because row and column index the stops directly.
EditResult RouteDocument::setValue(int row, int column, int value) {
    if (row < 1 || row > stopCount() || column < 1 || column > kDataColumns) {
        return EditResult::refused(QStringLiteral("その欄はありません"));
    }
    if (!fits16(value)) {
        return EditResult::refused(notA16BitValue(value));
    }
    const int16_t before = m_route.stop(row).columns[column];
    const QString text = column <= kFareColumns ? QStringLiteral("運賃の入力")
                         : column == RouteData::kStepSoundColumn
                             ? QStringLiteral("送りのサウンドの変更")
                         : column == RouteData::kDistanceColumn ? QStringLiteral("距離の変更")
                                                                : QStringLiteral("データの入力");
    // Marked as typing, so further values for the same cell merge until endTyping().
    return pushValues({ValueEdit{row, column, before, static_cast<int16_t>(value)}}, text, true);
}

void RouteDocument::endTyping() {
    // Commands remember the session they were made in and merge only within it, so the next entry
    // becomes a step of its own even in the same cell.
    ++m_typingSession;
}

EditResult RouteDocument::paste(const QRect& selection, const QString& text) {
    const TsvRead read = readTsv(text);
    if (!read.ok) {
        return EditResult::refused(QStringLiteral("貼り付けられません：%1").arg(read.error));
    }
    if (read.rows.empty()) {
        return EditResult::refused(QStringLiteral("貼り付けるものがありません"));
    }
    // A selection dragged upwards or to the left has negative extents; normalizing gives its true
    // top left corner, where the paste begins.
    const QRect sel = selection.normalized();
    const int h = static_cast<int>(read.rows.size());
    const int w = read.columns;
    // Tiled over a selection that holds the block a whole number of times.
    const int down = sel.height() >= h && sel.height() % h == 0 ? sel.height() / h : 1;
    // Two columns over a selection of six are repeated three times; over a selection of five they
    // are written once, in the first two columns. Height and width are judged separately.
    const int across = sel.width() >= w && sel.width() % w == 0 ? sel.width() / w : 1;
    const QRect target(sel.left(), sel.top(), w * across, h * down);
    // Checks the target and not the selection, since a block larger than the selection spills past
    // it.
    if (const QString error = blockError(target, stopCount()); !error.isEmpty()) {
        return EditResult::refused(QStringLiteral("貼り付けられません：%1").arg(error));
    }
    std::vector<ValueEdit> edits;
    edits.reserve(static_cast<std::size_t>(target.width()) * target.height());
    for (int r = target.top(); r <= target.bottom(); ++r) {
        const std::vector<int16_t>& line =
            read.rows[static_cast<std::size_t>((r - target.top()) % h)];
        const RouteData::Stop& stop = m_route.stop(r);
        for (int c = target.left(); c <= target.right(); ++c) {
            const auto k = static_cast<std::size_t>((c - target.left()) % w);
            // A line shorter than the widest one is filled up with 0, so the pasted block stays
            // rectangular.
            const int16_t v = k < line.size() ? line[k] : int16_t{0};
            edits.push_back(ValueEdit{r, c, stop.columns[c], v});
        }
    }
    return pushValues(edits, QStringLiteral("貼り付け"));
}

QString RouteDocument::copy(const QRect& block) const {
    // Copying clips the block to the stops and columns there are instead of refusing, and may take
    // fares and other columns together.
    const QRect b = block.normalized().intersected(QRect(1, 1, kDataColumns, stopCount()));
    NumberBlock rows;
    // The test for an empty rectangle covers a route without stops or a block wholly outside the
    // table; the copied text then comes from no rows.
    for (int r = b.top(); r <= b.bottom() && !b.isEmpty(); ++r) {
        std::vector<int16_t> line;
        for (int c = b.left(); c <= b.right(); ++c) {
            line.push_back(m_route.stop(r).columns[c]);
        }
        rows.push_back(std::move(line));
    }
    return writeTsv(rows);
}

EditResult RouteDocument::fillDown(const QRect& block) {
    const QRect b = block.normalized();
    // With several rows the top one is the source: rows 4 to 6 copy row 4 into 5 and 6. A single
    // row 4 takes its values from row 3 instead.
    const QRect from =
        b.height() == 1 ? b.translated(0, -1) : QRect(b.left(), b.top(), b.width(), 1);
    const QRect to = b.height() == 1 ? b : b.adjusted(0, 1, 0, 0);
    // Source and target are checked together. A single row 1 has its source at row 0, which is
    // refused here before any stop is read.
    if (const QString error = blockError(from | to, stopCount()); !error.isEmpty()) {
        return EditResult::refused(QStringLiteral("下方向へコピーできません：%1").arg(error));
    }
    std::vector<ValueEdit> edits;
    for (int r = to.top(); r <= to.bottom(); ++r) {
        for (int c = to.left(); c <= to.right(); ++c) {
            edits.push_back(
                ValueEdit{r, c, m_route.stop(r).columns[c], m_route.stop(from.top()).columns[c]});
        }
    }
    return pushValues(edits, QStringLiteral("下方向へコピー"));
}

EditResult RouteDocument::fillAcross(const QRect& block) {
    const QRect b = block.normalized();
    // Works as fillDown does, but from the left column, or from the column before when only one is
    // selected.
    const QRect from =
        b.width() == 1 ? b.translated(-1, 0) : QRect(b.left(), b.top(), 1, b.height());
    const QRect to = b.width() == 1 ? b : b.adjusted(1, 0, 0, 0);
    // The joined check also stops a fill from the last fare column into column 31, though each
    // alone would be a valid block.
    if (const QString error = blockError(from | to, stopCount()); !error.isEmpty()) {
        return EditResult::refused(QStringLiteral("右方向へコピーできません：%1").arg(error));
    }
    std::vector<ValueEdit> edits;
    for (int r = to.top(); r <= to.bottom(); ++r) {
        const Stop& stop = m_route.stop(r);
        for (int c = to.left(); c <= to.right(); ++c) {
            edits.push_back(ValueEdit{r, c, stop.columns[c], stop.columns[from.left()]});
        }
    }
    return pushValues(edits, QStringLiteral("右方向へコピー"));
}

EditResult RouteDocument::clearCells(const QRect& block) {
    const QRect b = block.normalized();
    // Clearing follows the same bounds as pasting, so a block across fares and other columns is
    // refused.
    if (const QString error = blockError(b, stopCount()); !error.isEmpty()) {
        return EditResult::refused(QStringLiteral("消去できません：%1").arg(error));
    }
    std::vector<ValueEdit> edits;
    for (int r = b.top(); r <= b.bottom(); ++r) {
        for (int c = b.left(); c <= b.right(); ++c) {
            edits.push_back(ValueEdit{r, c, m_route.stop(r).columns[c], 0});
        }
    }
    return pushValues(edits, QStringLiteral("消去"));
}

// --- Fare rules ---

RulePreview RouteDocument::preview(const FareRule& rule, const QRect& scope) const {
    // Changes nothing; the result goes to apply() once the user accepts it.
    return previewRule(m_route, rule, scope);
}

EditResult RouteDocument::apply(const RulePreview& preview) {
    if (!preview.ok) {
        return EditResult::refused(preview.error);
    }
    // The edits take their old values from the preview, so undo is right only if the fares are
    // still the same. After applying a preview that changed something, applying it a second time
    // is refused for this reason.
    if (preview.before != FareGrid::of(m_route)) {
        return EditResult::refused(
            QStringLiteral("プレビューの後で運賃が変わりました。もう一度プレビューしてください"));
    }
    std::vector<ValueEdit> edits;
    const QRect& cells = preview.cells;
    for (int r = cells.top(); r <= cells.bottom(); ++r) {
        for (int t = cells.left(); t <= cells.right(); ++t) {
            // Cells the rule leaves alone are listed too; pushValues drops them.
            edits.push_back(ValueEdit{r, t, preview.before.at(r, t), preview.after.at(r, t)});
        }
    }
    return pushValues(edits, QStringLiteral("運賃規則の適用"));
}

// --- Announcements ---

int RouteDocument::lineOfStop(int row) const {
    // A negative result means that the stop has no line in the list.
    return StopAnnouncements(m_route.announcements).lineOf(row);
}

int RouteDocument::stopOfLine(int index) const {
    return StopAnnouncements(m_route.announcements).rowOf(index);
}

namespace {

/// Why a line of text cannot be written to the list, or empty.
QString lineError(const QString& text) {
    // Tested ahead of the writer, so that the message can name the very characters that do not
    // fit.
    if (const QString lacking = lackingCharacters(text); !lacking.isEmpty()) {
        return lackingMessage(lacking);
    }
    QByteArray bytes;
    QString error;
    // Tries the line out as a list of one entry in memory, which applies the writer's own rules
    // without repeating them here.
    if (!Announcements::WriteTapeText({TapeEntry{text, 0, 0}}, &bytes, &error)) {
        return QStringLiteral("放送データに書けません：%1").arg(error);
    }
    return {};
}

} // namespace

EditResult RouteDocument::setAnnouncementText(int index, const QString& text) {
    if (index < 0 || index >= static_cast<int>(m_route.announcements.size())) {
        return EditResult::refused(QStringLiteral("%1 行目の放送はありません").arg(index + 1));
    }
    if (const QString error = lineError(text); !error.isEmpty()) {
        return EditResult::refused(error);
    }
    std::vector<TapeEntry> list = m_route.announcements;
    // Only the text changes; the step and sound flags of the line stay.
    list[static_cast<std::size_t>(index)].SpeakText = text;
    // Passing the index marks this as typing, so keystrokes in the same line merge.
    return pushList(std::move(list), QStringLiteral("放送文の変更"), index);
}

EditResult RouteDocument::setAnnouncementStep(int index, int flag) {
    if (index < 0 || index >= static_cast<int>(m_route.announcements.size()) || !fits16(flag)) {
        return EditResult::refused(QStringLiteral("%1 行目の放送はありません").arg(index + 1));
    }
    std::vector<TapeEntry> list = m_route.announcements;
    list[static_cast<std::size_t>(index)].StepFlag = static_cast<int16_t>(flag);
    // No line index is given, unlike for text.
    return pushList(std::move(list), QStringLiteral("送りのフラグの変更"));
}

EditResult RouteDocument::setAnnouncementSound(int index, int flag) {
    if (index < 0 || index >= static_cast<int>(m_route.announcements.size()) || !fits16(flag)) {
        return EditResult::refused(QStringLiteral("%1 行目の放送はありません").arg(index + 1));
    }
    std::vector<TapeEntry> list = m_route.announcements;
    list[static_cast<std::size_t>(index)].SoundFlag = static_cast<int16_t>(flag);
    return pushList(std::move(list), QStringLiteral("放送前のサウンドの変更"));
}

EditResult RouteDocument::insertAnnouncement(int index, const TapeEntry& entry) {
    // An index equal to the number of lines is allowed and appends.
    if (index < 0 || index > static_cast<int>(m_route.announcements.size())) {
        return EditResult::refused(QStringLiteral("%1 行目には挿入できません").arg(index + 1));
    }
    // The list is at its limit before the insertion, so one more line would exceed it.
    if (static_cast<int>(m_route.announcements.size()) >= Announcements::kMaxTapeLines) {
        return EditResult::refused(
            QStringLiteral("放送は %1 行までです").arg(Announcements::kMaxTapeLines));
    }
    if (const QString error = lineError(entry.SpeakText); !error.isEmpty()) {
        return EditResult::refused(error);
    }
    std::vector<TapeEntry> list = m_route.announcements;
    list.insert(list.begin() + index, entry);
    return pushList(std::move(list), QStringLiteral("放送の挿入"));
}

EditResult RouteDocument::removeAnnouncement(int index) {
    if (index < 0 || index >= static_cast<int>(m_route.announcements.size())) {
        return EditResult::refused(QStringLiteral("%1 行目の放送はありません").arg(index + 1));
    }
    // The route keeps its list until the command runs; the edit is made on a copy.
    std::vector<TapeEntry> list = m_route.announcements;
    list.erase(list.begin() + index);
    return pushList(std::move(list), QStringLiteral("放送の削除"));
}

EditResult RouteDocument::setStopAnnouncement(int row, const QString& text) {
    if (row < 1 || row > stopCount()) {
        return EditResult::refused(QStringLiteral("%1 行目の停留所はありません").arg(row));
    }
    const StopAnnouncements lines(m_route.announcements);
    // A stop that already has a line is edited in place, so typing there merges as in the list
    // itself.
    if (const int index = lines.lineOf(row); index >= 0) {
        return setAnnouncementText(index, text);
    }
    if (const QString error = lineError(text); !error.isEmpty()) {
        return EditResult::refused(error);
    }
    std::vector<TapeEntry> list = m_route.announcements;
    // The first stop needs no step to reach it, so its line goes to the very front with a step
    // flag of 0.
    if (row == 1) {
        list.insert(list.begin(), TapeEntry{text, 0, 0});
    } else {
        // The list ends before row: step through the rows between.
        for (int r = std::max(lines.lastRow(), 1) + 1; r < row; ++r) {
            list.push_back(TapeEntry{QString(), kStepsDisplay, 0});
        }
        list.push_back(TapeEntry{text, kStepsDisplay, 0});
    }
    return pushList(std::move(list), QStringLiteral("放送文の変更"));
}

// --- Checks and preview ---

const RouteMarks& RouteDocument::marks() const {
    // Computed on demand and kept until the next change. The caller gets a reference to the
    // document's own copy, whose contents are replaced by the first call after a change.
    if (m_marksStale) {
        m_marks = RouteMarks::of(m_route, m_listFindings);
        m_marksStale = false;
    }
    return m_marks;
}

FareRun::StopView RouteDocument::stopView(int row, FareRun::ShowContext context) const {
    // The context is a copy, so filling in the route number does not reach the caller; a text the
    // caller set is kept.
    if (context.routeText.isEmpty() && m_files.isSet()) {
        context.routeText = QString::number(m_files.routeNumber);
    }
    return FareRun::stopView(FareRun::rowData(m_route.stop(row)), row, context);
}

} // namespace RouteEdit
