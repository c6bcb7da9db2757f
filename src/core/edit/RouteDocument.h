#pragma once

#include "core/announce/AnnouncementList.h"
#include "core/edit/FareGrid.h"
#include "core/edit/FareRules.h"
#include "core/edit/RouteFiles.h"
#include "core/edit/RouteMarks.h"
#include "core/route/FareCsv.h"
#include "core/route/FareRun.h"
#include "core/route/Route.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUndoStack>
#include <vector>

namespace RouteEdit {

/// How an edit went: done (also when it changed nothing), or refused with
/// the reason as the editor says it, nothing changed.
struct EditResult {
    bool ok = true;
    QString error;
    static EditResult refused(const QString& why) { return EditResult{false, why}; }
    explicit operator bool() const { return ok; }
};

/// What opening a route came to.
struct OpenResult {
    bool ok = false;
    QString error; ///< when not ok; the document is as it was
    /// What the readers found in the files as they were (the fare check
    /// finds the rest again in the route).
    platform::Findings fareFindings;
    platform::Findings listFindings;
};

/// A route being edited: the route, where its files are, and every change
/// as a command on an undo stack, so that undo and redo give back exactly
/// the route that was. The stack's clean state is the saved one. A window
/// shows the document, sends the user's edits to it and redraws on its
/// signals; nothing of the route changes but through these functions.
///
/// Rows are stops from 1, in the order of travel; data columns 1 to 150,
/// the fares being columns 1 to 30 by ticket number (see FareGrid.h for
/// blocks of cells). Texts of refusals and of the undo stack are Japanese,
/// as the editor window is.
class RouteDocument : public QObject {
    Q_OBJECT

public:
    explicit RouteDocument(QObject* parent = nullptr);
    ~RouteDocument() override;

    const RouteData::Route& route() const { return m_route; }
    int stopCount() const { return m_route.stopCount(); }
    /// Where the files are; routeNumber -1 for a route never saved.
    const RouteFiles& files() const { return m_files; }
    /// Changed since it was opened or saved.
    bool isModified() const { return !m_stack.isClean(); }
    QUndoStack* undoStack() { return &m_stack; }

    // --- Files ---

    /// An empty route without files (no stops yet).
    void newRoute();
    /// Opens the route's two files; on failure the document stays as it was.
    OpenResult open(const RouteFiles& files);
    /// Opens a fare file by its path, N.hy3, with the list Ntp.csv beside it.
    OpenResult openFile(const QString& path);
    /// Writes the route to its files, both or neither; refuses a route the
    /// unit would refuse (SaveResult says why) and a route never saved.
    SaveResult save();
    /// As save, to the files of another route number or other folders; on
    /// success they become the document's files.
    SaveResult saveAs(const RouteFiles& files);
    /// Takes the stops of a fare CSV (FareCsv: names by their bytes, every
    /// column), keeping the announcements; one undoable change. The CSV is
    /// read as FareCsv::read reads it, bounded, in UTF-8 or code page 932;
    /// encoding, when given, tells which.
    EditResult importCsv(QIODevice& in, FareCsv::Encoding* encoding = nullptr);
    EditResult importCsv(const QByteArray& csv);
    /// The route's fare data as a fare CSV, as hy3tool tocsv writes it.
    QByteArray exportCsv(bool allColumns = false) const;
    /// Replaces the whole route (a GTFS-JP import, say) as one undoable change.
    EditResult replaceRoute(const RouteData::Route& route, const QString& what);

    // --- Stops ---

    /// A new stop at row (1..stopCount() + 1), named name, every column 0;
    /// see reorderStops for the fares and tickets, reorderAnnouncements for
    /// the list. A route holds at most 301 stops.
    EditResult insertStop(int row, const QString& name = QString());
    EditResult removeStop(int row);
    /// The stop of row to toRow, the others closing up; fares go with their
    /// stops (reorderStops).
    EditResult moveStop(int row, int toRow);
    EditResult moveStopUp(int row) { return moveStop(row, row - 1); }
    EditResult moveStopDown(int row) { return moveStop(row, row + 1); }
    /// Renames the stop. A name code page 932 cannot hold is refused, naming
    /// the characters (and the nearest name it can hold, when there is
    /// one). A name the same as the stop's text changes nothing, so its
    /// bytes (a twin code) stay.
    EditResult renameStop(int row, const QString& name);
    /// Column 31, the class of the step sound (1 ordinary, 2 main, 3 last).
    EditResult setStepSoundClass(int row, int value);
    /// Column 32, the distance from the first stop in units of 100 m.
    EditResult setDistance(int row, int value);

    // --- Cells ---

    /// The fare of row for ticket (1..30).
    EditResult setFare(int row, int ticket, int value);
    /// Any data column (1..150) of row. Changes of one cell (or one name,
    /// one announcement text) in a row merge into one undo step, as typing
    /// does, until endTyping().
    EditResult setValue(int row, int column, int value);
    /// Ends the merging of typed changes: the next one is a step of its own.
    void endTyping();
    /// Pastes tab-separated text (readTsv) at the top-left of selection; a
    /// selection that is a whole multiple of the block, both ways, is tiled
    /// with it, as spreadsheets paste. A block read as a row shorter than
    /// the longest fills the rest with 0. Refused, changing nothing, when
    /// the text cannot be read or the block runs past the last stop or out
    /// of the fares (columns 1 to 30) when it starts in them.
    EditResult paste(const QRect& selection, const QString& text);
    /// The cells of block as tab-separated text (writeTsv).
    QString copy(const QRect& block) const;
    /// Copies the top row of block down over the rest of it; a block of one
    /// row takes the row above it.
    EditResult fillDown(const QRect& block);
    /// Copies the left column of block across it; a block of one column
    /// takes the column left of it (within the fares when it is in them).
    EditResult fillAcross(const QRect& block);
    /// Every cell of block becomes 0.
    EditResult clearCells(const QRect& block);

    // --- Fare rules ---

    RulePreview preview(const FareRule& rule, const QRect& scope = QRect()) const;
    /// Applies a preview as one change; refused when the route's fares are
    /// no longer those it was made from.
    EditResult apply(const RulePreview& preview);

    // --- Announcements (see StopAnnouncements for which stop a line is of) ---

    const std::vector<Announcements::TapeEntry>& announcements() const {
        return m_route.announcements;
    }
    /// The first line of row's announcements (its stepping line), -1 for none.
    int lineOfStop(int row) const;
    /// The row a line (from 0) is spoken at.
    int stopOfLine(int index) const;
    /// The text of line index; refused when code page 932 cannot hold it.
    EditResult setAnnouncementText(int index, const QString& text);
    EditResult setAnnouncementStep(int index, int flag);
    EditResult setAnnouncementSound(int index, int flag);
    /// A line at index (0..count), or the line at index taken out.
    EditResult insertAnnouncement(int index, const Announcements::TapeEntry& entry);
    EditResult removeAnnouncement(int index);
    /// The text of row's announcement line. A row the list does not reach
    /// yet gets its line: at the head for row 1, otherwise after empty
    /// stepping lines for the rows between, so that it steps to its stop.
    EditResult setStopAnnouncement(int row, const QString& text);

    // --- Checks and preview ---

    /// The findings, placed, of the route as it is now.
    const RouteMarks& marks() const;
    /// What the display shows at row with context (the options and where the
    /// run stands), as the run shows it; the route text defaults to the
    /// document's route number.
    FareRun::StopView stopView(int row, FareRun::ShowContext context) const;

signals:
    /// Everything may differ: another route was opened, made or imported.
    void routeReset();
    /// Stops were inserted, removed or moved: every row from the first
    /// changed one on may differ.
    void stopsRearranged(int firstRow);
    /// The names or columns above the fares of rows first to last changed.
    void stopsChanged(int firstRow, int lastRow);
    /// The fares of the block changed.
    void faresChanged(const QRect& cells);
    void announcementsChanged();
    /// The findings may differ; marks() gives them.
    void findingsChanged();
    void modifiedChanged(bool modified);
    /// The route number or the folders changed (a save as, an open).
    void filesChanged();

private:
    friend class EditCommand;
    struct ValueEdit {
        int row;
        int column;
        int16_t before;
        int16_t after;
    };
    struct Structure;

    void writeValues(const std::vector<ValueEdit>& edits, bool after);
    void writeName(int row, const QByteArray& bytes);
    void writeList(const std::vector<Announcements::TapeEntry>& list);
    void rearrange(const Structure& s, bool forward);
    void replaceWith(const RouteData::Route& route);
    void changed();

    EditResult pushValues(const std::vector<ValueEdit>& edits, const QString& text,
                          bool typing = false);
    EditResult pushList(std::vector<Announcements::TapeEntry> list, const QString& text,
                        int typingLine = -1);
    EditResult pushStructure(const StopOrder& order, const QByteArray& freshName, int firstRow,
                             const QString& text);
    void takeOver(const RouteData::Route& route, const RouteOnDisk& disk, const RouteFiles& files,
                  const platform::Findings& listFindings);
    SaveResult saveTo(const RouteFiles& files);

    RouteData::Route m_route;
    RouteFiles m_files;
    RouteOnDisk m_disk;
    /// Lines of the list left out when it was read; facts about the file
    /// until a list written from the lines replaces it.
    platform::Findings m_listFindings;
    QUndoStack m_stack;
    int m_typingSession = 0;
    mutable RouteMarks m_marks;
    mutable bool m_marksStale = true;
};

} // namespace RouteEdit
