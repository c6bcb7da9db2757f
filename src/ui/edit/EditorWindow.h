#pragma once

#include "core/digits/DigitRule.h"
#include "core/edit/RouteDocument.h"
#include "core/gtfs/GtfsImport.h"
#include "core/route/FareRun.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class DisplaySurface;
class FareGridModel;
class QAction;
class QListWidget;
class QTableView;
class StopTableModel;

/// What the editor reaches outside itself; the application wires it. Every
/// part may be left unset (a test builds what it needs).
struct EditorLinks {
    /// The display the selected stop is shown on.
    DisplaySurface* display = nullptr;
    /// The options that decide what a stop shows (information digits, the
    /// "次は" mode), read at each preview; the editor sets the rest.
    std::function<FareRun::ShowContext()> showContext;
    /// Gives the display back to the run, once the editor is done with it.
    std::function<void()> giveBack;
    /// Speaks an announcement line; false when there is no speech.
    std::function<bool(const QString& text)> speak;
    /// How the display's cell of ticket t shows a value.
    std::function<DigitRule::Rules(int ticket)> cellRules;
    /// The folders of the fare files and announcement lists of the run,
    /// where routes are opened by number and new routes are saved.
    std::function<RouteEdit::RouteFiles()> folders;
};

/// "路線データの編集": a route's stops, fare grid and announcement lines,
/// changed through a route document with undo, checked as it changes, and
/// the selected stop shown on the display as the run would show it.
class EditorWindow final : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("路線データの編集");

    explicit EditorWindow(EditorLinks links, QWidget* parent = nullptr);
    ~EditorWindow() override;

    RouteEdit::RouteDocument& document() { return m_doc; }

    // --- Files; each asks first when there are unsaved changes ---
    /// An empty route; saving it proposes proposedNumber (-1: none).
    bool newRoute(int proposedNumber = -1);
    /// Route number of the run's folders; false when it was not opened.
    bool openRoute(int number);
    /// A fare file N.hy3 with its list Ntp.csv beside it.
    bool openFile(const QString& path);
    /// Asks for a fare file and opens it.
    bool openAsked();
    bool save();
    /// Asks for a route number and saves the route there.
    bool saveAs();
    bool importCsv();
    bool importGtfs();
    bool exportCsv();

    // --- The grid's selection ---
    void copyCells();
    void pasteCells();
    void fillDown();
    void fillAcross();
    void clearCells();
    void openFareRules();

    // --- Stops ---
    void insertStop();
    void removeStop();
    void moveStopUp();
    void moveStopDown();
    void renameStop();
    /// "試聴": the selected stop's announcement line through the speech.
    bool tryAnnouncement();

    /// The selected stop, 0 when the route has none.
    int currentStop() const;
    void selectStop(int row);
    /// Goes to what finding index of the document's marks concerns.
    void goToFinding(int index);

    /// Asks whether to save unsaved changes; true when the editor may go on
    /// (saved, or not to be saved), false for "キャンセル" or a failed save.
    bool settleChanges();

    /// The unsaved-changes question's answer.
    enum class Unsaved { Save, Discard, Cancel };
    /// Asks the question; tests answer it.
    std::function<Unsaved(QWidget* owner, const QString& text)> askUnsaved;
    /// Where a file is opened from or saved to; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& title, const QString& filter, bool save)>
        askPath;
    /// The route number to save as; none when cancelled.
    std::function<std::optional<int>(QWidget* owner, int proposed)> askRouteNumber;
    /// The route, direction and pattern of a feed; none when cancelled.
    std::function<std::optional<Gtfs::Options>(QWidget* owner, const Gtfs::Listing& listing)>
        askGtfsChoice;
    /// The fare rules dialog, run modally; tests drive it instead.
    std::function<void(QDialog& dialog)> runDialog;

    QTableView* stopsView = nullptr;
    QTableView* gridView = nullptr;
    QListWidget* findingsList = nullptr;
    StopTableModel* stopsModel = nullptr;
    FareGridModel* gridModel = nullptr;

    QAction* newAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* importCsvAction = nullptr;
    QAction* importGtfsAction = nullptr;
    QAction* exportCsvAction = nullptr;
    QAction* closeAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* fillDownAction = nullptr;
    QAction* fillAcrossAction = nullptr;
    QAction* clearAction = nullptr;
    QAction* rulesAction = nullptr;
    QAction* insertStopAction = nullptr;
    QAction* removeStopAction = nullptr;
    QAction* moveUpAction = nullptr;
    QAction* moveDownAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* tryAction = nullptr;
    QAction* previewAction = nullptr;   ///< "表示盤に表示", checked: the preview is on
    QAction* lateNightAction = nullptr; ///< "深夜料金" in the preview

    /// Shows the selected stop on the display (when the preview is on).
    void showPreview();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateWidgets();
    void CreateActions();
    void ConnectWidgets();
    void updateTitle();
    void fillFindings();
    void tell(const QString& text);
    void refuse(const QString& text);
    /// Gives the display back to the run if the preview had it.
    void releaseDisplay();
    bool saveTo(const std::optional<RouteEdit::RouteFiles>& files);
    QRect selectedBlock() const;
    RouteEdit::RouteFiles runFolders() const;

    EditorLinks m_links;
    RouteEdit::RouteDocument m_doc;
    /// The display shows a stop of the editor.
    bool m_displayTaken = false;
    /// What the strip was last given, so that a fare edit does not restart
    /// the scroll of the name.
    QString m_shownName;
    bool m_shownTsugiwa = false;
    /// The route number an import proposed for the files.
    int m_proposedNumber = -1;
};
