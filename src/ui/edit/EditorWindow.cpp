/*
 * Runs the window in which a route's stops, fares and announcements are edited, between the user
 * and one RouteDocument. Actions call methods here that ask what they must, hand the edit to the
 * document and pass a refusal to refuse(); the document's signals then refresh title, findings and
 * preview. The stops table and the fare grid share one current row, which currentStop() reads as a
 * stop number from 1. Commands that would drop the route go through settleChanges() first. While
 * the window is visible and the preview is on, the current stop is drawn on the linked display,
 * until releaseDisplay() gives it back.
 */
#include "ui/edit/EditorWindow.h"

#include "core/edit/GtfsRoute.h"
#include "core/unit/DisplaySurface.h"
#include "ui/common/MsgBox.h"
#include "ui/edit/FareGridModel.h"
#include "ui/edit/FareRuleDialog.h"
#include "ui/edit/GtfsRouteDialog.h"
#include "ui/edit/StopTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QUndoStack>

using namespace RouteEdit;

namespace {

/// The window at its start: within a 1024 × 768 screen with its frame.
constexpr int kWidthPx = 1000;
constexpr int kHeightPx = 690;
constexpr int kStopsWidthPx = 440;
constexpr int kFindingsHeightPx = 120;
constexpr int kGridColumnPx = 44;
// Milliseconds that tell() leaves a message in the status bar, so 8 seconds.
constexpr int kStatusMs = 8000;

// The parent owns the action, and the object name lets it be found again by findChild. The name
// goes through QLatin1String, so it has to stay plain ASCII; the visible text may be Japanese. An
// empty key leaves the action without a shortcut.
QAction* makeAction(QObject* parent, const char* name, const QString& text,
                    const QKeySequence& key = QKeySequence()) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
    }
    return a;
}

// A severity other than Error and Warning falls to the default and is listed as information, so a
// new level would show up here without any compile error.
QString severityText(platform::Severity s) {
    switch (s) {
    case platform::Severity::Error:
        return QStringLiteral("エラー");
    case platform::Severity::Warning:
        return QStringLiteral("警告");
    default:
        return QStringLiteral("情報");
    }
}

// What row means depends on the place: for Announcement it is the number of the announcement line,
// for the stop and fare places the number of the stop, both from 1. A column up to kFareColumns is
// named as a ticket number, a higher one by its position in the line.
QString placeText(const PlacedFinding& f) {
    switch (f.place) {
    case Place::Route:
        return QStringLiteral("路線");
    case Place::Announcement:
        return QStringLiteral("放送 %1行目").arg(f.row);
    case Place::Column:
        return f.column <= kFareColumns ? QStringLiteral("%1行 整理券%2").arg(f.row).arg(f.column)
                                        : QStringLiteral("%1行 %2列目").arg(f.row).arg(f.column);
    default:
        return QStringLiteral("%1行").arg(f.row);
    }
}

} // namespace

// The order matters: CreateWidgets adds actions to the grid, so they must exist, and
// ConnectWidgets needs both. The document's first newRoute comes after the connections, and title
// and findings are then filled directly rather than left to signals.
EditorWindow::EditorWindow(EditorLinks links, QWidget* parent)
    : QMainWindow(parent), m_links(std::move(links)) {
    setObjectName(QStringLiteral("RouteEditor"));
    CreateActions();
    CreateWidgets();
    ConnectWidgets();

    // The questions are kept in replaceable callables, so the commands below depend on the answer
    // alone and not on a particular dialog. With nobody waiting at the screen this one reports its
    // text and answers Cancel, which makes settleChanges() stop the command and keep the changes.
    askUnsaved = [](QWidget* owner, const QString& text) {
        if (platform::nobodyWaits()) {
            platform::tellNobodyWaits(kTitle, text);
            return Unsaved::Cancel;
        }
        QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::NoButton, owner);
        QPushButton* save = box.addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
        QPushButton* discard =
            box.addButton(QStringLiteral("保存しない(&N)"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        // Cancel is what remains when neither of the two named buttons was clicked, so closing the
        // box by Escape loses nothing.
        return box.clickedButton() == save      ? Unsaved::Save
               : box.clickedButton() == discard ? Unsaved::Discard
                                                : Unsaved::Cancel;
    };
    // An empty path means that the user cancelled, or that nobody is there to ask; the callers
    // check for it before touching a file.
    askPath = [](QWidget* owner, const QString& title, const QString& filter, bool save) {
        if (platform::nobodyWaits()) {
            platform::tellNobodyWaits(title, QString());
            return QString();
        }
        return save ? QFileDialog::getSaveFileName(owner, title, QString(), filter)
                    : QFileDialog::getOpenFileName(owner, title, QString(), filter);
    };
    askRouteNumber = [](QWidget* owner, int proposed) -> std::optional<int> {
        if (platform::nobodyWaits()) {
            platform::tellNobodyWaits(QStringLiteral("名前を付けて保存"), QString());
            return std::nullopt;
        }
        // The proposal is raised to 0 at least, because -1 stands for no proposal and the input
        // starts at 0. getInt returns a number even after a cancel, so ok decides whether it
        // counts.
        bool ok = false;
        const int n = QInputDialog::getInt(owner, QStringLiteral("名前を付けて保存"),
                                           QStringLiteral("系統番号（N.hy3 と Ntp.csv）:"),
                                           std::max(proposed, 0), 0, kMaxRouteNumber, 1, &ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    };
    askGtfsChoice = [](QWidget* owner,
                       const Gtfs::Listing& listing) -> std::optional<Gtfs::Options> {
        if (platform::nobodyWaits()) {
            platform::tellNobodyWaits(QStringLiteral("GTFS-JPの取り込み"), QString());
            return std::nullopt;
        }
        GtfsRouteDialog dialog(listing, owner);
        return dialog.exec() == QDialog::Accepted ? dialog.choice() : std::nullopt;
    };
    // The dialog lives on the caller's stack, so whatever is put in here must be finished with it
    // when it returns.
    runDialog = [](QDialog& dialog) { dialog.exec(); };

    m_doc.newRoute();
    updateTitle();
    fillFindings();

    // Fits the screen, frame and all, and starts in its middle.
    QRect room = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // On a free area of 1366 x 728 the width stays min(1000, 1350) = 1000 and the height becomes
    // min(690, 680) = 680. The move below then puts the window at x = (1366 - 1000) / 2 = 183 and
    // y = (728 - 680 - 32) / 2 = 8. On a very low screen y stops at 0, which keeps the title bar
    // within reach.
    resize(std::min(kWidthPx, room.width() - 16), std::min(kHeightPx, room.height() - 48));
    move(room.left() + (room.width() - width()) / 2,
         room.top() + std::max(0, (room.height() - height() - 32) / 2));
}

EditorWindow::~EditorWindow() {
    // The views and models read the document until they go: they go first,
    // the window hidden while the document is still there.
    hide();
    // takeCentralWidget hands the splitter over to the caller, and deleting it takes both views
    // along. The models are children of the window and would otherwise go in the base class
    // destructor, after the member m_doc. Since the window is hidden by now, a late change of the
    // current row ends at the isVisible test in showPreview.
    delete takeCentralWidget();
    delete stopsModel;
    delete gridModel;
}

void EditorWindow::CreateActions() {
    newAction = makeAction(this, "MnuNew", QStringLiteral("新規作成(&N)"), QKeySequence::New);
    openAction = makeAction(this, "MnuOpen", QStringLiteral("開く(&O)..."), QKeySequence::Open);
    saveAction = makeAction(this, "MnuSave", QStringLiteral("保存(&S)"), QKeySequence::Save);
    saveAsAction = makeAction(this, "MnuSaveAs", QStringLiteral("名前を付けて保存(&A)..."));
    importCsvAction = makeAction(this, "MnuImportCsv", QStringLiteral("運賃CSVの取り込み(&I)..."));
    importGtfsAction =
        makeAction(this, "MnuImportGtfs", QStringLiteral("GTFS-JPの取り込み(&G)..."));
    exportCsvAction = makeAction(this, "MnuExportCsv", QStringLiteral("運賃CSVの書き出し(&E)..."));
    closeAction = makeAction(this, "MnuClose", QStringLiteral("閉じる(&C)"), QKeySequence::Close);

    // Actions made by the undo stack enable themselves as steps come and go, and add the name of
    // the step to the given text. They are therefore not connected in ConnectWidgets.
    undoAction = m_doc.undoStack()->createUndoAction(this, QStringLiteral("元に戻す(&U)"));
    undoAction->setObjectName(QStringLiteral("MnuUndo"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction = m_doc.undoStack()->createRedoAction(this, QStringLiteral("やり直し(&R)"));
    redoAction->setObjectName(QStringLiteral("MnuRedo"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    copyAction = makeAction(this, "MnuCopy", QStringLiteral("コピー(&C)"),
                            QKeySequence(Qt::CTRL | Qt::Key_C));
    pasteAction = makeAction(this, "MnuPaste", QStringLiteral("貼り付け(&P)"),
                             QKeySequence(Qt::CTRL | Qt::Key_V));
    fillDownAction = makeAction(this, "MnuFillDown", QStringLiteral("下へコピー(&D)"),
                                QKeySequence(Qt::CTRL | Qt::Key_D));
    fillAcrossAction = makeAction(this, "MnuFillAcross", QStringLiteral("右へコピー(&G)"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R));
    clearAction =
        makeAction(this, "MnuClear", QStringLiteral("消去(&L)"), QKeySequence(Qt::Key_Delete));
    rulesAction = makeAction(this, "MnuFareRules", QStringLiteral("運賃の規則(&F)..."),
                             QKeySequence(Qt::CTRL | Qt::Key_F));

    insertStopAction = makeAction(this, "MnuInsertStop", QStringLiteral("停留所の挿入(&I)"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Insert));
    removeStopAction = makeAction(this, "MnuRemoveStop", QStringLiteral("停留所の削除(&D)"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete));
    moveUpAction = makeAction(this, "MnuMoveUp", QStringLiteral("上へ移動(&U)"),
                              QKeySequence(Qt::ALT | Qt::Key_Up));
    moveDownAction = makeAction(this, "MnuMoveDown", QStringLiteral("下へ移動(&W)"),
                                QKeySequence(Qt::ALT | Qt::Key_Down));
    renameAction =
        makeAction(this, "MnuRename", QStringLiteral("名前の変更(&M)"), QKeySequence(Qt::Key_F2));
    tryAction = makeAction(this, "MnuTryAnnouncement", QStringLiteral("放送の試聴(&L)"),
                           QKeySequence(Qt::CTRL | Qt::Key_L));

    previewAction = makeAction(this, "MnuPreview", QStringLiteral("表示盤に表示(&P)"),
                               QKeySequence(Qt::CTRL | Qt::Key_P));
    previewAction->setCheckable(true);
    // Set before ConnectWidgets runs, so the toggled signal does not yet reach showPreview, which
    // reads tables that do not exist at this point. Without a display the action stays off and
    // disabled.
    previewAction->setChecked(m_links.display != nullptr);
    previewAction->setEnabled(m_links.display != nullptr);
    lateNightAction = makeAction(this, "MnuLateNight", QStringLiteral("深夜料金(&N)"));
    lateNightAction->setCheckable(true);

    // The keys of cell blocks work in the grid alone: Del in the stops table
    // clears no fares. The menu entries work from anywhere.
    for (QAction* a : {copyAction, pasteAction, fillDownAction, fillAcrossAction, clearAction}) {
        // This context needs the actions to belong to the grid itself, which the addActions call
        // on gridView in CreateWidgets sees to.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->addActions({newAction, openAction, saveAction, saveAsAction});
    file->addSeparator();
    file->addActions({importCsvAction, importGtfsAction, exportCsvAction});
    file->addSeparator();
    file->addAction(closeAction);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->addActions({undoAction, redoAction});
    edit->addSeparator();
    edit->addActions({copyAction, pasteAction, fillDownAction, fillAcrossAction, clearAction});
    edit->addSeparator();
    edit->addAction(rulesAction);
    QMenu* stops = menuBar()->addMenu(QStringLiteral("停留所(&S)"));
    stops->addActions(
        {insertStopAction, removeStopAction, moveUpAction, moveDownAction, renameAction});
    stops->addSeparator();
    stops->addAction(tryAction);
    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->addActions({previewAction, lateNightAction});

    // Short words on the tool bar, so that all of it fits the window.
    const std::pair<QAction*, const char*> barTexts[] = {
        {saveAction, "保存"},         {undoAction, "元に戻す"},
        {redoAction, "やり直し"},     {insertStopAction, "挿入"},
        {removeStopAction, "削除"},   {moveUpAction, "上へ"},
        {moveDownAction, "下へ"},     {rulesAction, "運賃の規則"},
        {tryAction, "試聴"},          {previewAction, "表示盤に表示"},
        {lateNightAction, "深夜料金"}};
    for (const auto& [action, text] : barTexts) {
        // A tool button shows the icon text, while the menu keeps the full text with its mnemonic.
        // Being set explicitly, it also stays short when the undo stack changes the text of its
        // two actions.
        action->setIconText(QString::fromUtf8(text));
    }
    QToolBar* bar = addToolBar(QStringLiteral("道具"));
    bar->setObjectName(QStringLiteral("EditorToolBar"));
    bar->setMovable(false);
    bar->addActions({saveAction, undoAction, redoAction});
    bar->addSeparator();
    bar->addActions({insertStopAction, removeStopAction, moveUpAction, moveDownAction});
    bar->addSeparator();
    bar->addActions({rulesAction, tryAction});
    bar->addSeparator();
    bar->addActions({previewAction, lateNightAction});
}

void EditorWindow::CreateWidgets() {
    stopsModel = new StopTableModel(m_doc, this);
    gridModel = new FareGridModel(m_doc, this);
    gridModel->cellRules = m_links.cellRules;

    stopsView = new QTableView(this);
    stopsView->setObjectName(QStringLiteral("StopsTable"));
    stopsView->setModel(stopsModel);
    // One whole row at a time: the stop commands work on a single stop, the one in the current
    // row.
    stopsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    stopsView->setSelectionMode(QAbstractItemView::SingleSelection);
    stopsView->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    stopsView->verticalHeader()->setDefaultSectionSize(22);
    stopsView->horizontalHeader()->setStretchLastSection(false);
    stopsView->setColumnWidth(StopTableModel::NameColumn, 130);
    stopsView->setColumnWidth(StopTableModel::NoteColumn, 56);
    stopsView->setColumnWidth(StopTableModel::TicketColumn, 44);
    stopsView->setColumnWidth(StopTableModel::SoundColumn, 30);
    stopsView->setColumnWidth(StopTableModel::DistanceColumn, 52);
    stopsView->setColumnWidth(StopTableModel::LineColumn, 160);
    stopsView->setColumnWidth(StopTableModel::StepColumn, 40);

    gridView = new QTableView(this);
    gridView->setObjectName(QStringLiteral("FareGrid"));
    gridView->setModel(gridModel);
    // Keeps the selection a single rectangle, as the block commands describe their cells by one
    // QRect.
    gridView->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gridView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    gridView->horizontalHeader()->setDefaultSectionSize(kGridColumnPx);
    gridView->verticalHeader()->setDefaultSectionSize(22);
    // Without this the five shortcuts would not fire in the grid, since their context is limited
    // to the widgets the actions were added to.
    gridView->addActions({copyAction, pasteAction, fillDownAction, fillAcrossAction, clearAction});

    findingsList = new QListWidget(this);
    findingsList->setObjectName(QStringLiteral("FindingsList"));
    findingsList->setToolTip(QStringLiteral("ダブルクリックでその場所へ移動します。"));

    auto* tables = new QSplitter(Qt::Horizontal, this);
    tables->addWidget(stopsView);
    tables->addWidget(gridView);
    // Extra width goes to the grid when the window grows; in the same way the vertical splitter
    // gives extra height to the tables and not to the findings.
    tables->setStretchFactor(1, 1);
    tables->setSizes({kStopsWidthPx, kWidthPx - kStopsWidthPx});
    auto* whole = new QSplitter(Qt::Vertical, this);
    whole->addWidget(tables);
    whole->addWidget(findingsList);
    whole->setStretchFactor(0, 1);
    whole->setSizes({kHeightPx - kFindingsHeightPx, kFindingsHeightPx});
    setCentralWidget(whole);
    statusBar()->setObjectName(QStringLiteral("EditorStatus"));
}

void EditorWindow::ConnectWidgets() {
    // The lambdas drop the checked flag that triggered carries. Connected directly, newRoute would
    // take that bool for its proposed number and get 0 in place of its default.
    connect(newAction, &QAction::triggered, this, [this] { newRoute(); });
    connect(openAction, &QAction::triggered, this, [this] { openAsked(); });
    connect(saveAction, &QAction::triggered, this, [this] { save(); });
    connect(saveAsAction, &QAction::triggered, this, [this] { saveAs(); });
    connect(importCsvAction, &QAction::triggered, this, [this] { importCsv(); });
    connect(importGtfsAction, &QAction::triggered, this, [this] { importGtfs(); });
    connect(exportCsvAction, &QAction::triggered, this, [this] { exportCsv(); });
    connect(closeAction, &QAction::triggered, this, [this] { close(); });
    connect(copyAction, &QAction::triggered, this, [this] { copyCells(); });
    connect(pasteAction, &QAction::triggered, this, [this] { pasteCells(); });
    connect(fillDownAction, &QAction::triggered, this, [this] { fillDown(); });
    connect(fillAcrossAction, &QAction::triggered, this, [this] { fillAcross(); });
    connect(clearAction, &QAction::triggered, this, [this] { clearCells(); });
    connect(rulesAction, &QAction::triggered, this, [this] { openFareRules(); });
    connect(insertStopAction, &QAction::triggered, this, [this] { insertStop(); });
    connect(removeStopAction, &QAction::triggered, this, [this] { removeStop(); });
    connect(moveUpAction, &QAction::triggered, this, [this] { moveStopUp(); });
    connect(moveDownAction, &QAction::triggered, this, [this] { moveStopDown(); });
    connect(renameAction, &QAction::triggered, this, [this] { renameStop(); });
    connect(tryAction, &QAction::triggered, this, [this] { tryAnnouncement(); });
    // Switching the preview off gives the display back at once; switching it on draws the current
    // stop without waiting for a change of row or an edit.
    connect(previewAction, &QAction::toggled, this, [this](bool on) {
        if (on) {
            showPreview();
        } else {
            releaseDisplay();
        }
    });
    connect(lateNightAction, &QAction::toggled, this, [this] { showPreview(); });

    connect(&m_doc, &RouteDocument::modifiedChanged, this, [this] { updateTitle(); });
    connect(&m_doc, &RouteDocument::filesChanged, this, [this] { updateTitle(); });
    connect(&m_doc, &RouteDocument::findingsChanged, this, [this] { fillFindings(); });
    connect(&m_doc, &RouteDocument::routeReset, this, [this] {
        // Nothing happens here for a route without stops. The preview is asked for separately
        // because selecting row 1 emits no change of row if that row is already current.
        selectStop(1);
        showPreview();
    });
    connect(&m_doc, &RouteDocument::stopsRearranged, this, [this] { showPreview(); });
    connect(&m_doc, &RouteDocument::stopsChanged, this, [this] { showPreview(); });
    connect(&m_doc, &RouteDocument::faresChanged, this, [this] { showPreview(); });
    connect(stopsModel, &StopTableModel::editRefused, this,
            [this](const QString& why) { refuse(why); });
    connect(gridModel, &FareGridModel::editRefused, this,
            [this](const QString& why) { refuse(why); });

    // One selected stop for both tables and the display.
    connect(stopsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The comparison ends the exchange between the two tables: moving the grid's row
                // fires the grid's handler, which finds the stops table on that row already and
                // leaves it alone. An invalid current index has column -1, hence the raise to 0.
                if (now.isValid() && gridView->currentIndex().row() != now.row()) {
                    gridView->setCurrentIndex(gridModel->index(
                        now.row(), std::max(gridView->currentIndex().column(), 0)));
                }
                showPreview();
            });
    connect(gridView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // Has to come before showPreview below, because currentStop() reads the stops
                // table; in the other order a click in the grid would draw the previously selected
                // stop.
                if (now.isValid() && stopsView->currentIndex().row() != now.row()) {
                    stopsView->setCurrentIndex(stopsModel->index(
                        now.row(), std::max(stopsView->currentIndex().column(), 0)));
                }
                showPreview();
            });
    connect(findingsList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { goToFinding(item->data(Qt::UserRole).toInt()); });
}

void EditorWindow::updateTitle() {
    const RouteFiles& files = m_doc.files();
    const QString name =
        files.isSet() ? QFileInfo(files.farePath()).fileName() : QStringLiteral("新しい路線");
    // Qt replaces the [*] by its mark for unsaved changes while windowModified is set and hides it
    // otherwise. Without the placeholder setWindowModified would have nowhere to show the state.
    setWindowTitle(kTitle + QStringLiteral(" - ") + name + QStringLiteral("[*]"));
    setWindowModified(m_doc.isModified());
}

// Builds the list anew from the document's marks. The position of a finding in marks().findings()
// is stored with its line and is what goToFinding() later looks up, so the two have to come from
// the same state; a refill on findingsChanged keeps them together.
void EditorWindow::fillFindings() {
    findingsList->clear();
    const RouteMarks& marks = m_doc.marks();
    const std::vector<PlacedFinding>& all = marks.findings();
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const PlacedFinding& f = all[static_cast<size_t>(i)];
        // Giving the list as parent also appends the item. simplified() folds line breaks and runs
        // of spaces so that a finding takes one line; the tool tip keeps the message as it was.
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2: %3")
                                             .arg(severityText(f.finding.severity), placeText(f),
                                                  f.finding.message.simplified()),
                                         findingsList);
        item->setData(Qt::UserRole, i);
        item->setToolTip(f.finding.message);
        if (f.finding.severity == platform::Severity::Error) {
            item->setBackground(FareGridModel::kErrorBack);
        } else if (f.finding.severity == platform::Severity::Warning) {
            item->setBackground(FareGridModel::kWarningBack);
        }
    }
    if (marks.lateNightCount() > 0) {
        auto* item = new QListWidgetItem(
            QStringLiteral("注意  深夜料金で3桁を超える運賃: %1セル").arg(marks.lateNightCount()),
            findingsList);
        // The value -1 marks a line that belongs to no finding, and goToFinding() ignores it.
        item->setData(Qt::UserRole, -1);
        item->setBackground(FareGridModel::kLateNightBack);
    }
    // Reached with an empty list only if there is neither a finding nor a fare marked for late
    // night, as the late-night line counts as an entry too.
    if (findingsList->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("問題は見つかりません。"), findingsList);
        item->setData(Qt::UserRole, -1);
    }
}

void EditorWindow::tell(const QString& text) {
    statusBar()->showMessage(text, kStatusMs);
}

// For a command that could not be done: the text goes to the status bar as well as into a message
// box, so it can still be read for a while after the box is closed.
void EditorWindow::refuse(const QString& text) {
    tell(text);
    platform::MsgBox(text, platform::vbOKOnly + platform::vbExclamation, kTitle);
}

RouteFiles EditorWindow::runFolders() const {
    // Without a folders link the result is a default RouteFiles, to which the caller adds the
    // route number.
    return m_links.folders ? m_links.folders() : RouteFiles{};
}

// ---------------------------------------------------------------------------
// Files

bool EditorWindow::settleChanges() {
    // True tells the caller that it may replace the route or close the window, false that it must
    // stop and leave everything as it is. An unmodified document is never asked about.
    if (!m_doc.isModified()) {
        return true;
    }
    const RouteFiles& files = m_doc.files();
    const QString name =
        files.isSet() ? QFileInfo(files.farePath()).fileName() : QStringLiteral("新しい路線");
    switch (askUnsaved(this, QStringLiteral("%1 は変更されています。保存しますか？").arg(name))) {
    case Unsaved::Save:
        // A save that fails, or a cancelled question for the route number, also gives false, so
        // the changes are not dropped after the user chose to keep them.
        return save();
    case Unsaved::Discard:
        return true;
    default:
        return false;
    }
}

// The proposed number does not name any file yet. It is remembered until the first save, where
// saveAs() offers it to the user.
bool EditorWindow::newRoute(int proposedNumber) {
    if (!settleChanges()) {
        return false;
    }
    m_doc.newRoute();
    m_proposedNumber = proposedNumber;
    return true;
}

bool EditorWindow::openRoute(int number) {
    // The folders are compared along with the number: route 12 from another folder is a different
    // route and gets opened. When everything matches, the document is not read again, as that
    // would throw away the edits in it.
    if (m_doc.files().isSet() && m_doc.files().routeNumber == number &&
        m_doc.files() == RouteFiles{runFolders().fareFolder, runFolders().tapeFolder, number}) {
        return true; // already here, with its changes
    }
    if (!settleChanges()) {
        return false;
    }
    RouteFiles files = runFolders();
    files.routeNumber = number;
    const OpenResult r = m_doc.open(files);
    if (!r.ok) {
        refuse(r.error);
        return false;
    }
    // The loaded route brings its own number, so a proposal left from an earlier new or imported
    // route must not linger. A failed open returns before this and keeps the old proposal.
    m_proposedNumber = -1;
    return true;
}

bool EditorWindow::openFile(const QString& path) {
    if (!settleChanges()) {
        return false;
    }
    const OpenResult r = m_doc.openFile(path);
    if (!r.ok) {
        refuse(r.error);
        return false;
    }
    m_proposedNumber = -1;
    return true;
}

bool EditorWindow::openAsked() {
    if (!settleChanges()) {
        return false;
    }
    const QString path =
        askPath(this, QStringLiteral("運賃データを開く"),
                QStringLiteral("運賃データ (*.hy3 *.HY3);;すべてのファイル (*)"), false);
    return !path.isEmpty() && openFile(path);
}

bool EditorWindow::saveTo(const std::optional<RouteFiles>& files) {
    // Without files the document is written to where it came from; with files it is written under
    // those names.
    const SaveResult r = files ? m_doc.saveAs(*files) : m_doc.save();
    if (!r.ok) {
        QString text = QStringLiteral("保存できません。何も書き込んでいません。\n") + r.error;
        refuse(text);
        return false;
    }
    tell(QStringLiteral("保存しました: ") + r.written.join(QStringLiteral(", ")));
    return true;
}

bool EditorWindow::save() {
    // A new route has no files to write to yet, so its first save becomes a save under a new
    // number.
    if (!m_doc.files().isSet()) {
        return saveAs();
    }
    return saveTo(std::nullopt);
}

bool EditorWindow::saveAs() {
    // A document with files proposes its own number. Otherwise the remembered proposal counts,
    // raised to at least 1: after an import that gave 12 the question starts at 12, and with no
    // proposal (-1) it starts at 1.
    const int proposed =
        m_doc.files().isSet() ? m_doc.files().routeNumber : std::max(m_proposedNumber, 1);
    const std::optional<int> number = askRouteNumber(this, proposed);
    if (!number) {
        return false;
    }
    // Saving under another number stays in the folders the document came from; a new route goes to
    // the folders of the run.
    RouteFiles files = m_doc.files().isSet() ? m_doc.files() : runFolders();
    files.routeNumber = *number;
    // A route is a pair of files, so either one already there is reason to ask. Saving under the
    // document's own names skips the question. The second button, No, is the default, so a hasty
    // Enter does not overwrite another route.
    if (files != m_doc.files() &&
        (QFileInfo::exists(files.farePath()) || QFileInfo::exists(files.tapePath()))) {
        const int answer = platform::MsgBox(
            QStringLiteral("%1 はもうあります。置き換えますか？")
                .arg(QFileInfo(files.farePath()).fileName()),
            platform::vbYesNo + platform::vbExclamation + platform::vbDefaultButton2, kTitle);
        if (answer != platform::vbYes) {
            return false;
        }
    }
    return saveTo(files);
}

bool EditorWindow::importCsv() {
    const QString path =
        askPath(this, QStringLiteral("運賃CSVの取り込み"),
                QStringLiteral("運賃CSV (*.csv *.CSV);;すべてのファイル (*)"), false);
    if (path.isEmpty()) {
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("読み込めません: %1\n%2").arg(path, f.errorString()));
        return false;
    }
    FareCsv::Encoding encoding = FareCsv::Encoding::Utf8;
    // The document reads the open file and reports through the second argument which encoding it
    // settled on; the message below depends on that.
    const EditResult r = m_doc.importCsv(f, &encoding);
    if (!r) {
        refuse(r.error);
        return false;
    }
    // A spreadsheet on a Japanese system saves Shift-JIS; say how it was read.
    tell(QStringLiteral("取り込みました: ") + path +
         (encoding == FareCsv::Encoding::Cp932
              ? QStringLiteral("（UTF-8 ではないため Shift-JIS として読みました）")
              : QString()));
    return true;
}

bool EditorWindow::importGtfs() {
    QString path =
        askPath(this, QStringLiteral("GTFS-JPの取り込み"),
                QStringLiteral("GTFS-JP (*.zip agency.txt);;すべてのファイル (*)"), false);
    if (path.isEmpty()) {
        return false;
    }
    // A feed kept as a folder is chosen by one of its files.
    if (QFileInfo(path).isFile() && path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        // Choosing feed/agency.txt thus passes the folder feed on, while a zip file is passed on
        // as it is.
        path = QFileInfo(path).absolutePath();
    }
    // The import takes two passes over the feed: first a listing of what can be chosen, then,
    // after the user's choice, the conversion into one route. Until replaceRoute is called the
    // document is untouched, so a cancel or an unreadable feed leaves the current route in place.
    const Gtfs::Listing listing = Gtfs::list(path);
    if (!listing.ok) {
        refuse(
            QStringLiteral("GTFS-JPを読めません: %1\n%2")
                .arg(path, listing.findings.empty() ? QString() : listing.findings.back().message));
        return false;
    }
    const std::optional<Gtfs::Options> choice = askGtfsChoice(this, listing);
    if (!choice) {
        return false;
    }
    // The namespace has to be written out, because inside the class the plain name finds this
    // member function and not the importer.
    const GtfsRoute imported = RouteEdit::importGtfs(path, *choice);
    if (!imported.ok) {
        refuse(QStringLiteral("取り込めません: ") +
               (imported.findings.empty() ? QString() : imported.findings.back().message));
        return false;
    }
    const EditResult r = m_doc.replaceRoute(imported.route, QStringLiteral("GTFS-JPの取り込み"));
    if (!r) {
        refuse(r.error);
        return false;
    }
    // Set after the route has really been taken over. saveAs() looks at it while the document has
    // no files of its own.
    m_proposedNumber = imported.routeNumber;
    tell(QStringLiteral("GTFS-JPから %1 停留所を取り込みました。").arg(imported.route.stopCount()));
    return true;
}

bool EditorWindow::exportCsv() {
    const QString path =
        askPath(this, QStringLiteral("運賃CSVの書き出し"), QStringLiteral("運賃CSV (*.csv)"), true);
    if (path.isEmpty()) {
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target at commit. If
    // opening, writing or committing fails, an older file of that name keeps its contents.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_doc.exportCsv()) < 0 || !f.commit()) {
        refuse(QStringLiteral("書き出せません: %1\n%2").arg(path, f.errorString()));
        return false;
    }
    tell(QStringLiteral("書き出しました: ") + path);
    return true;
}

// ---------------------------------------------------------------------------
// The grid's cells

QRect EditorWindow::selectedBlock() const {
    // The block counts from 1 with columns as x and rows as y, while the model's indexes count
    // from 0. With nothing selected the current cell stands in: model row 4, column 2 becomes
    // QRect(3, 5, 1, 1). With no current cell either, the result is a null rectangle.
    QRect block = blockOfSelection(gridView->selectionModel()->selectedIndexes());
    if (block.isNull() && gridView->currentIndex().isValid()) {
        const QModelIndex i = gridView->currentIndex();
        block = QRect(i.column() + 1, i.row() + 1, 1, 1);
    }
    return block;
}

void EditorWindow::copyCells() {
    const QRect block = selectedBlock();
    if (!block.isNull()) {
        QGuiApplication::clipboard()->setText(m_doc.copy(block));
    }
}

void EditorWindow::pasteCells() {
    const QRect block = selectedBlock();
    // Also keeps the clipboard from being read when there is no cell to paste into.
    if (block.isNull()) {
        return;
    }
    const EditResult r = m_doc.paste(block, QGuiApplication::clipboard()->text());
    if (!r) {
        refuse(QStringLiteral("貼り付けできません。\n") + r.error);
    }
}

void EditorWindow::fillDown() {
    // A refusal by the document comes back as a false result with its reason; this and the next
    // two commands just pass that on to the user.
    if (const EditResult r = m_doc.fillDown(selectedBlock()); !r) {
        refuse(r.error);
    }
}

void EditorWindow::fillAcross() {
    if (const EditResult r = m_doc.fillAcross(selectedBlock()); !r) {
        refuse(r.error);
    }
}

void EditorWindow::clearCells() {
    if (const EditResult r = m_doc.clearCells(selectedBlock()); !r) {
        refuse(r.error);
    }
}

void EditorWindow::openFareRules() {
    if (m_doc.stopCount() == 0) {
        refuse(QStringLiteral("停留所がありません。先に停留所を入れてください。"));
        return;
    }
    // Takes the real selection and not selectedBlock(), so a grid with nothing selected is not
    // narrowed to its current cell.
    FareRuleDialog dialog(m_doc, blockOfSelection(gridView->selectionModel()->selectedIndexes()),
                          this);
    runDialog(dialog);
}

// ---------------------------------------------------------------------------
// Stops

int EditorWindow::currentStop() const {
    // Gives the stop number from 1, or 0 exactly when the route has no stops; callers use 0 as the
    // sign to do nothing. With stops but no current row it is 1, and a row beyond the end is held
    // to the last stop: row 7 of 5 stops gives 5.
    if (m_doc.stopCount() == 0) {
        return 0;
    }
    const int row = stopsView->currentIndex().isValid() ? stopsView->currentIndex().row() + 1 : 1;
    return std::clamp(row, 1, m_doc.stopCount());
}

// Takes a stop number from 1 and ignores one outside the route, so callers may pass 0 for an empty
// route. Setting the current index also moves the grid and refreshes the preview through the
// handlers in ConnectWidgets; the column is kept.
void EditorWindow::selectStop(int row) {
    if (row < 1 || row > m_doc.stopCount()) {
        return;
    }
    const int column = std::max(stopsView->currentIndex().column(), 0);
    stopsView->setCurrentIndex(stopsModel->index(row - 1, column));
}

void EditorWindow::insertStop() {
    // The new stop goes behind the current one: with stop 3 current it becomes stop 4 under the
    // provisional name 停留所4. In an empty route it is stop 1. The name cell is then opened so the
    // provisional name can be typed over.
    const int row = m_doc.stopCount() == 0 ? 1 : currentStop() + 1;
    const EditResult r = m_doc.insertStop(row, QStringLiteral("停留所%1").arg(row));
    if (!r) {
        refuse(r.error);
        return;
    }
    selectStop(row);
    stopsView->setFocus();
    stopsView->edit(stopsModel->index(row - 1, StopTableModel::NameColumn));
}

void EditorWindow::removeStop() {
    const int row = currentStop();
    if (row == 0) {
        return;
    }
    if (const EditResult r = m_doc.removeStop(row); !r) {
        refuse(r.error);
        return;
    }
    // The same number now belongs to the stop that followed. Removing stop 2 of 5 leaves 2
    // selected, the former 3; removing stop 5 selects min(5, 4) = 4; removing the sole stop gives
    // 0, which selectStop ignores.
    selectStop(std::min(row, m_doc.stopCount()));
}

void EditorWindow::moveStopUp() {
    const int row = currentStop();
    // Covers the first stop as well as the 0 of an empty route.
    if (row <= 1) {
        return;
    }
    if (const EditResult r = m_doc.moveStopUp(row); !r) {
        refuse(r.error);
        return;
    }
    // The selection follows the moved stop, so pressing the key again carries the same stop
    // further.
    selectStop(row - 1);
}

void EditorWindow::moveStopDown() {
    const int row = currentStop();
    if (row == 0 || row >= m_doc.stopCount()) {
        return;
    }
    if (const EditResult r = m_doc.moveStopDown(row); !r) {
        refuse(r.error);
        return;
    }
    selectStop(row + 1);
}

void EditorWindow::renameStop() {
    const int row = currentStop();
    if (row > 0) {
        stopsView->setFocus();
        // Merely opens the editor in the name cell. The new name goes through the stops model,
        // whose editRefused signal brings a rejected one to refuse().
        stopsView->edit(stopsModel->index(row - 1, StopTableModel::NameColumn));
    }
}

bool EditorWindow::tryAnnouncement() {
    const int row = currentStop();
    // The line is an index from 0 into announcements(), unlike the stop number, and is negative if
    // the stop has no line of its own.
    const int line = row > 0 ? m_doc.lineOfStop(row) : -1;
    if (line < 0 || m_doc.announcements()[static_cast<size_t>(line)].SpeakText.isEmpty()) {
        tell(QStringLiteral("この停留所には放送文がありません。"));
        return false;
    }
    // A link that is not set and a speech call that returns false are treated alike, both with the
    // message that the text cannot be heard.
    if (!m_links.speak ||
        !m_links.speak(m_doc.announcements()[static_cast<size_t>(line)].SpeakText)) {
        tell(QStringLiteral("音声合成が使えないため、試聴できません。"));
        return false;
    }
    tell(QStringLiteral("試聴: ") + m_doc.announcements()[static_cast<size_t>(line)].SpeakText);
    return true;
}

void EditorWindow::goToFinding(int index) {
    const std::vector<PlacedFinding>& all = m_doc.marks().findings();
    // Turns away the -1 of the lines that are no findings, and an index past the present list.
    if (index < 0 || index >= static_cast<int>(all.size())) {
        return;
    }
    const PlacedFinding& f = all[static_cast<size_t>(index)];
    switch (f.place) {
    case Place::Column:
        // Fare columns lead into the grid; both numbers count from 1, so row 5, column 3 selects
        // model index (4, 2).
        if (f.column >= 1 && f.column <= kFareColumns && f.row >= 1 && f.row <= m_doc.stopCount()) {
            gridView->setFocus();
            gridView->setCurrentIndex(gridModel->index(f.row - 1, f.column - 1));
            gridView->scrollTo(gridView->currentIndex());
            return;
        }
        if (f.row >= 1 && f.row <= m_doc.stopCount()) {
            // The columns outside the fares are shown in the stops table: the distance has its own
            // column there, and any other number leads to the sound column.
            const int column = f.column == RouteData::kDistanceColumn
                                   ? StopTableModel::DistanceColumn
                                   : StopTableModel::SoundColumn;
            stopsView->setFocus();
            stopsView->setCurrentIndex(stopsModel->index(f.row - 1, column));
        }
        return;
    case Place::Stop:
    case Place::StopName:
    case Place::TicketNo:
        if (f.row >= 1 && f.row <= m_doc.stopCount()) {
            stopsView->setFocus();
            stopsView->setCurrentIndex(stopsModel->index(
                f.row - 1, f.place == Place::TicketNo ? StopTableModel::TicketColumn
                                                      : StopTableModel::NameColumn));
        }
        return;
    case Place::Announcement: {
        // For an announcement f.row is a line number and not a stop, so it is made an index from 0
        // and translated to the stop that line belongs to. A result outside the route leaves the
        // selection as it is.
        const int row = m_doc.stopOfLine(f.row - 1);
        if (row >= 1 && row <= m_doc.stopCount()) {
            stopsView->setFocus();
            stopsView->setCurrentIndex(stopsModel->index(row - 1, StopTableModel::LineColumn));
        }
        return;
    }
    // A finding about the route as a whole has no cell to go to.
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// The preview on the display

void EditorWindow::showPreview() {
    // Safeguards the display for its other user: nothing is drawn without a link, with the preview
    // off, or while the window is hidden. Changes made before the window appears are caught up by
    // showEvent.
    if (m_links.display == nullptr || !previewAction->isChecked() || !isVisible()) {
        return;
    }
    const int row = currentStop();
    if (row == 0) {
        return;
    }
    // The link supplies the surrounding settings and the lines below overrule those the editor
    // decides itself, so they have to follow this call.
    FareRun::ShowContext context =
        m_links.showContext ? m_links.showContext() : FareRun::ShowContext{};
    // Every cell from the first, and the document's own route number.
    context.sectionNo = 1;
    context.routeText.clear();
    context.lateNight = lateNightAction->isChecked();
    const FareRun::StopView view = m_doc.stopView(row, context);
    // Noted before the first drawing call, so that releaseDisplay() knows there is something to
    // give back.
    m_displayTaken = true;
    FareRun::showFares(view, *m_links.display);
    // The name is sent again only if its text or its prefix flag differs from what was sent last.
    // Fare edits, and the second call when both tables change row together, therefore leave the
    // name on the display undisturbed.
    if (view.stripName != m_shownName || view.withTsugiwa != m_shownTsugiwa) {
        FareRun::showStopName(view, *m_links.display);
        m_shownName = view.stripName;
        m_shownTsugiwa = view.withTsugiwa;
    }
}

void EditorWindow::releaseDisplay() {
    // May be called repeatedly: with the preview switched off first and the window closed
    // afterwards, giveBack runs once. The flag is cleared before the call, so a call that came
    // back here would end at once.
    if (!m_displayTaken) {
        return;
    }
    m_displayTaken = false;
    // The remembered name no longer says what the display shows once it is given back; forgetting
    // it makes the next preview send its stop name again.
    m_shownName.clear();
    m_shownTsugiwa = false;
    if (m_links.giveBack) {
        m_links.giveBack();
    }
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // Asked before the display is released: a cancelled close leaves the window open with its
    // preview still in place.
    if (!settleChanges()) {
        event->ignore();
        return;
    }
    releaseDisplay();
    event->accept();
}

void EditorWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt counts the window as visible by the time this event arrives, so the isVisible test passes
    // and the current stop is drawn at last.
    showPreview();
}
