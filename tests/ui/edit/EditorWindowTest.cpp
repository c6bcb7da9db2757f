#include "ui/edit/EditorWindow.h"

#include "core/route/FareCsv.h"
#include "support/Fixtures.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"
#include "ui/edit/FareGridModel.h"
#include "ui/edit/FareRuleDialog.h"
#include "ui/edit/StopTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using RouteEdit::RouteDocument;

/// A route of four stops: ticket t is issued at row t, so row r holds fares
/// for tickets 1 to r - 1. The 500 of row 4 doubles past three digits.
void fillRoute(RouteDocument& doc) {
    const char* const names[] = {"始発", "二丁目", "市役所前", "終点"};
    for (int r = 1; r <= 4; ++r) {
        ASSERT_TRUE(doc.insertStop(r, QString::fromUtf8(names[r - 1])));
    }
    const struct {
        int row, ticket, fare;
    } fares[] = {{2, 1, 180}, {3, 1, 200}, {3, 2, 180}, {4, 1, 500}, {4, 2, 200}, {4, 3, 180}};
    for (const auto& f : fares) {
        ASSERT_TRUE(doc.setFare(f.row, f.ticket, f.fare));
    }
    doc.undoStack()->setClean();
}

struct EditorWindowTest : ::testing::Test {
    ScopedMsgBoxes boxes;
    DisplayWindow display;
    int givenBack = 0;
    QStringList spoken;
    std::vector<QString> asked;
    EditorWindow::Unsaved answer = EditorWindow::Unsaved::Cancel;
    std::unique_ptr<EditorWindow> window;

    EditorWindowTest() {
        EditorLinks links;
        links.display = &display;
        links.showContext = [] {
            FareRun::ShowContext c;
            c.tsugiwaMode = 2; // "次は" as large as the name
            return c;
        };
        links.giveBack = [this] { ++givenBack; };
        links.speak = [this](const QString& text) {
            spoken << text;
            return true;
        };
        window = std::make_unique<EditorWindow>(std::move(links));
        window->askUnsaved = [this](QWidget*, const QString& text) {
            asked.push_back(text);
            return answer;
        };
        window->askRouteNumber = [](QWidget*, int) { return std::optional<int>(); };
        fillRoute(doc());
    }
    ~EditorWindowTest() override {
        // Nothing left to ask when the fixture goes.
        doc().undoStack()->setClean();
    }
    RouteDocument& doc() { return window->document(); }
    QModelIndex cell(int row, int ticket) { return window->gridModel->index(row - 1, ticket - 1); }
    QVariant shown(int row, int ticket, int role = Qt::DisplayRole) {
        return window->gridModel->data(cell(row, ticket), role);
    }
    /// The grid's pixel just inside the left edge of a cell.
    QRgb pixelOf(const QImage& image, int row, int ticket) {
        const QRect r = window->gridView->visualRect(cell(row, ticket));
        return image.pixel(r.left() + 3, r.center().y());
    }
    /// The strip as it looks after showing text with the given prefix mode.
    QImage stripShowing(const QString& text, int tsugiwaMode) {
        StopNameStrip reference;
        const StopNameStrip& real = *display.stopNameStrip;
        reference.setBackColor(real.BackColor());
        reference.setForeColor(real.ForeColor());
        reference.setFontMode(real.FontMode());
        reference.setFontBold(real.FontBold());
        reference.setTsugiwaColor(real.TsugiwaColor());
        reference.setTsugiwaFontMode(real.TsugiwaFontMode());
        reference.setTsugiwaBold(real.TsugiwaBold());
        reference.setTsugiwaMode(tsugiwaMode);
        reference.showName(text);
        return reference.picture();
    }
    /// Types text into the grid's in-place editor of a cell and ends it
    /// with Enter.
    void typeInto(const QModelIndex& index, const QString& text) {
        QTableView* view = window->gridView;
        window->show();
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the editor's text queued, then drops it.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(EditorWindowTest, TheGridShowsTheDocumentWithItsMarks) {
    EXPECT_EQ(window->gridModel->rowCount(), 4);
    EXPECT_EQ(window->gridModel->columnCount(), 30);
    EXPECT_EQ(shown(3, 2).toString(), QStringLiteral("180"));
    // A zero shows blank and -1 as the unit shows it in its default rules.
    EXPECT_EQ(shown(2, 2).toString(), QString());
    ASSERT_TRUE(doc().setFare(4, 3, -1));
    EXPECT_EQ(shown(4, 3).toString(), QStringLiteral("-1"));
    EXPECT_TRUE(shown(4, 1, Qt::ToolTipRole).toString().contains(QStringLiteral("深夜料金")));
    EXPECT_TRUE(
        shown(1, 2, Qt::ToolTipRole).toString().contains(QStringLiteral("運賃はありません")));

    window->show();
    window->gridView->selectionModel()->clear();
    window->gridView->setCurrentIndex(QModelIndex());
    const QImage image = window->gridView->viewport()->grab().toImage();
    EXPECT_EQ(QColor(pixelOf(image, 1, 2)), FareGridModel::kNoFareBack);
    EXPECT_EQ(QColor(pixelOf(image, 4, 1)), FareGridModel::kLateNightBack);
    const QColor plain(pixelOf(image, 3, 1));
    EXPECT_NE(plain, FareGridModel::kNoFareBack);
    EXPECT_NE(plain, FareGridModel::kLateNightBack);
    // The check's findings come with their message on the cells they concern.
    const QList<int> there = doc().marks().ofCell(4, 1);
    ASSERT_FALSE(there.isEmpty());
    const platform::Finding& f = doc().marks().findings()[static_cast<size_t>(there[0])].finding;
    EXPECT_TRUE(shown(4, 1, Qt::ToolTipRole).toString().contains(f.message));
    // The findings list holds it too, and a double-click goes to its cell.
    bool listed = false;
    for (int i = 0; i < window->findingsList->count(); ++i) {
        QListWidgetItem* item = window->findingsList->item(i);
        if (item->data(Qt::UserRole).toInt() == there[0]) {
            listed = true;
            window->gridView->setCurrentIndex(cell(3, 1));
            emit window->findingsList->itemActivated(item);
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(window->gridView->currentIndex(), cell(4, 1));
}

TEST_F(EditorWindowTest, TypingAndPasteReachTheDocumentAndUndo) {
    typeInto(cell(3, 1), QStringLiteral("230"));
    EXPECT_EQ(doc().route().stop(3).fare(1), 230);
    EXPECT_TRUE(window->isWindowModified());
    typeInto(cell(4, 1), QStringLiteral("abc"));
    EXPECT_EQ(doc().route().stop(4).fare(1), 500);
    ASSERT_EQ(boxes.shown.size(), 1u); // the refusal, with its reason
    window->undoAction->trigger();
    EXPECT_EQ(doc().route().stop(3).fare(1), 200);
    EXPECT_FALSE(window->isWindowModified());
    window->redoAction->trigger();
    EXPECT_EQ(doc().route().stop(3).fare(1), 230);

    // A block as a spreadsheet copies it, pasted at the selected cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("190\t170\r\n210\t190\r\n"));
    window->gridView->setCurrentIndex(cell(3, 1));
    window->pasteAction->trigger();
    EXPECT_EQ(doc().route().stop(3).fare(1), 190);
    EXPECT_EQ(doc().route().stop(3).fare(2), 170);
    EXPECT_EQ(doc().route().stop(4).fare(1), 210);
    EXPECT_EQ(doc().route().stop(4).fare(2), 190);
    window->undoAction->trigger();
    EXPECT_EQ(doc().route().stop(3).fare(1), 230);
    EXPECT_EQ(doc().route().stop(4).fare(2), 200);
    // Copy gives the block back as tab-separated text; a block that runs past
    // the last stop is refused, changing nothing.
    window->gridView->selectionModel()->select(QItemSelection(cell(3, 1), cell(4, 2)),
                                               QItemSelectionModel::ClearAndSelect);
    window->copyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("230\t180\r\n500\t200\r\n"));
    window->gridView->setCurrentIndex(cell(4, 1));
    const size_t before = boxes.shown.size();
    window->pasteAction->trigger();
    EXPECT_EQ(boxes.shown.size(), before + 1);
    EXPECT_EQ(doc().route().stop(4).fare(1), 500);
    // Fill down copies the top row of the selection over the rest.
    window->gridView->selectionModel()->select(QItemSelection(cell(3, 1), cell(4, 1)),
                                               QItemSelectionModel::ClearAndSelect);
    window->fillDownAction->trigger();
    EXPECT_EQ(doc().route().stop(4).fare(1), 230);
}

TEST_F(EditorWindowTest, KeysAndMenusAreThereForTheKeyboard) {
    const struct {
        QAction* action;
        const char* key;
    } keys[] = {{window->undoAction, "Ctrl+Z"},       {window->redoAction, "Ctrl+Y"},
                {window->saveAction, "Ctrl+S"},       {window->copyAction, "Ctrl+C"},
                {window->pasteAction, "Ctrl+V"},      {window->fillDownAction, "Ctrl+D"},
                {window->fillAcrossAction, "Ctrl+R"}, {window->clearAction, "Del"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(k.action->shortcut(), QKeySequence(QString::fromLatin1(k.key)));
    }
    // Each menu has its mnemonic, and the window fits a 1024 x 768 screen.
    for (const QAction* menu : window->menuBar()->actions()) {
        EXPECT_TRUE(menu->text().contains(QLatin1Char('&'))) << menu->text().toStdString();
    }
    EXPECT_LE(window->frameGeometry().width(), 1024);
    EXPECT_LE(window->frameGeometry().height(), 768);
    EXPECT_TRUE(window->windowTitle().startsWith(EditorWindow::kTitle));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("[*]")));
}

TEST_F(EditorWindowTest, StopsAreMovedRenamedAndRemovedThroughTheDocument) {
    // "二丁目" down one: its fare for ticket 1 goes with it.
    window->selectStop(2);
    window->moveDownAction->trigger();
    EXPECT_EQ(doc().route().stop(3).name(), QStringLiteral("二丁目"));
    EXPECT_EQ(window->currentStop(), 3);
    EXPECT_EQ(doc().route().stop(3).fare(1), 180);
    window->undoAction->trigger();
    EXPECT_EQ(doc().route().stop(2).name(), QStringLiteral("二丁目"));

    StopTableModel& stops = *window->stopsModel;
    EXPECT_TRUE(stops.setData(stops.index(1, StopTableModel::NameColumn),
                              QStringLiteral("みどり台総合医療センター前")));
    EXPECT_EQ(doc().route().stop(2).name(), QStringLiteral("みどり台総合医療センター前"));
    EXPECT_TRUE(stops.noteOf(2).contains(QStringLiteral("流れる")));
    EXPECT_FALSE(stops.noteOf(1).contains(QStringLiteral("流れる")));
    // A name code page 932 cannot hold is refused with the reason.
    EXPECT_FALSE(
        stops.setData(stops.index(1, StopTableModel::NameColumn), QStringLiteral("\U0001F68F前")));
    EXPECT_EQ(doc().route().stop(2).name(), QStringLiteral("みどり台総合医療センター前"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Distance in kilometres is column 32 in hundreds of metres.
    EXPECT_TRUE(
        stops.setData(stops.index(2, StopTableModel::DistanceColumn), QStringLiteral("1.5")));
    EXPECT_EQ(doc().route().stop(3).distance(), 15);
    // The announcement line of a stop, with its step flag.
    EXPECT_TRUE(stops.setData(stops.index(2, StopTableModel::LineColumn),
                              QStringLiteral("次は、市役所前です。")));
    const int line = doc().lineOfStop(3);
    ASSERT_GE(line, 0);
    EXPECT_EQ(doc().announcements()[static_cast<size_t>(line)].SpeakText,
              QStringLiteral("次は、市役所前です。"));
    EXPECT_EQ(stops.data(stops.index(2, StopTableModel::StepColumn), Qt::CheckStateRole),
              QVariant(Qt::Checked));

    window->selectStop(4);
    window->removeStopAction->trigger();
    EXPECT_EQ(doc().stopCount(), 3);
    window->insertStopAction->trigger();
    EXPECT_EQ(doc().stopCount(), 4);
}

TEST_F(EditorWindowTest, ARuleIsPreviewedAndAppliedAsOneStep) {
    window->runDialog = [](QDialog& d) {
        auto& dialog = static_cast<FareRuleDialog&>(d);
        dialog.kinds->button(FareRuleDialog::PerStop)->click();
        dialog.baseFare->setValue(150);
        dialog.stepFare->setValue(30);
        dialog.covered->setValue(1);
        // Nothing changes before "適用".
        EXPECT_GT(dialog.preview().changed, 0);
        EXPECT_EQ(dialog.preview().after.at(4, 1), 210);
        dialog.applyButton->click();
    };
    const RouteData::Route before = doc().route();
    window->rulesAction->trigger();
    const int expected[][3] = {{150, 0, 0}, {180, 150, 0}, {210, 180, 150}};
    for (int r = 2; r <= 4; ++r) {
        for (int t = 1; t < r; ++t) {
            EXPECT_EQ(doc().route().stop(r).fare(t), expected[r - 2][t - 1]) << r << "," << t;
        }
    }
    window->undoAction->trigger();
    EXPECT_EQ(doc().route(), before);
}

TEST_F(EditorWindowTest, TheSelectedStopIsShownOnTheDisplayAsTheRunShowsIt) {
    window->show();
    window->selectStop(3);
    EXPECT_EQ(display.fareCell[1]->Value().toInt(), 200);
    EXPECT_EQ(display.fareCell[2]->Value().toInt(), 180);
    EXPECT_EQ(display.fareCell[3]->Value().toInt(), 0);
    EXPECT_EQ(display.stopNameStrip->picture(), stripShowing(QStringLiteral("市役所前"), 2));
    EXPECT_NE(display.stopNameStrip->picture(), stripShowing(QStringLiteral("市役所前"), 0));
    // The first stop is shown without "次は", as a run starts on it.
    window->selectStop(1);
    EXPECT_EQ(display.stopNameStrip->picture(), stripShowing(QStringLiteral("始発"), 0));
    // A fare typed shows at once; 深夜料金 doubles them.
    window->selectStop(4);
    ASSERT_TRUE(doc().setFare(4, 3, 190));
    EXPECT_EQ(display.fareCell[3]->Value().toInt(), 190);
    window->lateNightAction->setChecked(true);
    EXPECT_EQ(display.fareCell[1]->Value().toInt(), 1000);
    EXPECT_EQ(display.fareCell[3]->Value().toInt(), 380);
    // Turned off, the display goes back to the run.
    EXPECT_EQ(givenBack, 0);
    window->previewAction->setChecked(false);
    EXPECT_EQ(givenBack, 1);
    window->selectStop(2);
    EXPECT_EQ(display.fareCell[1]->Value().toInt(), 1000);
}

TEST_F(EditorWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
    window->show();
    window->selectStop(2);
    ASSERT_TRUE(doc().setFare(2, 1, 170));
    answer = EditorWindow::Unsaved::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("保存しますか")));
    EXPECT_EQ(givenBack, 0);
    // "保存" of a route never saved asks for its number; cancelling that
    // keeps the window too.
    answer = EditorWindow::Unsaved::Save;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // "保存しない" closes, and the display goes back to the run.
    answer = EditorWindow::Unsaved::Discard;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(givenBack, 1);
    // Opening another route asks the same question.
    ASSERT_TRUE(doc().setFare(2, 1, 160));
    answer = EditorWindow::Unsaved::Cancel;
    EXPECT_FALSE(window->newRoute());
    EXPECT_EQ(doc().stopCount(), 4);
    EXPECT_EQ(asked.size(), 4u);
}

TEST_F(EditorWindowTest, DelClearsTheGridsCellsButNotFromTheStopsTable) {
    window->show();
    QApplication::setActiveWindow(window.get());
    window->gridView->setFocus();
    window->gridView->selectionModel()->select(QItemSelection(cell(3, 1), cell(3, 2)),
                                               QItemSelectionModel::ClearAndSelect);
    window->stopsView->setFocus();
    QTest::keyClick(window->stopsView, Qt::Key_Delete);
    EXPECT_EQ(doc().route().stop(3).fare(1), 200);
    window->gridView->setFocus();
    QTest::keyClick(window->gridView, Qt::Key_Delete);
    EXPECT_EQ(doc().route().stop(3).fare(1), 0);
    EXPECT_EQ(doc().route().stop(3).fare(2), 0);
    EXPECT_EQ(doc().route().stop(4).fare(1), 500);
}

TEST_F(EditorWindowTest, TheSelectedStopsLineIsTriedOut) {
    window->selectStop(2);
    EXPECT_FALSE(window->tryAnnouncement()); // no line yet
    ASSERT_TRUE(doc().setStopAnnouncement(2, QStringLiteral("次は、二丁目です。")));
    window->tryAction->trigger();
    EXPECT_EQ(spoken, QStringList{QStringLiteral("次は、二丁目です。")});
}

TEST_F(EditorWindowTest, FaresGoOutAsCsvAndComeBackAndAGtfsRouteComesIn) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("route.csv"));
    QString path;
    window->askPath = [&](QWidget*, const QString&, const QString&, bool) { return path; };
    path = csv;
    ASSERT_TRUE(window->exportCsv());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), doc().exportCsv());
    const RouteData::Route before = doc().route();
    ASSERT_TRUE(doc().setFare(3, 1, 260));
    ASSERT_TRUE(window->importCsv());
    EXPECT_EQ(doc().route().stops, before.stops);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("取り込みました: ") + csv);
    // The same CSV as a spreadsheet on a Japanese system saves it comes in
    // alike, and the window says how it was read.
    QByteArray sjis;
    QString why;
    ASSERT_TRUE(FareCsv::toCp932(doc().exportCsv(), &sjis, &why)) << why.toStdString();
    path = dir.filePath(QStringLiteral("sjis.csv"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(sjis);
    }
    ASSERT_TRUE(doc().setFare(3, 1, 260));
    ASSERT_TRUE(window->importCsv());
    EXPECT_EQ(doc().route().stops, before.stops);
    EXPECT_TRUE(window->statusBar()->currentMessage().endsWith(
        QStringLiteral("（UTF-8 ではないため Shift-JIS として読みました）")))
        << window->statusBar()->currentMessage().toStdString();
    // A file that is no fare CSV is refused with the reason, nothing changed.
    path = dir.filePath(QStringLiteral("bad.csv"));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is,no\nfare csv\n");
    bad.close();
    EXPECT_FALSE(window->importCsv());
    EXPECT_EQ(doc().route().stops, before.stops);
    EXPECT_FALSE(boxes.shown.empty());

    // The feed's list is offered; its first pattern is taken.
    path = QStringLiteral(FARE417_SAMPLES "/gtfs/midoridai/agency.txt");
    int offered = 0;
    window->askGtfsChoice = [&](QWidget*, const Gtfs::Listing& listing) {
        offered = static_cast<int>(listing.routes.size());
        Gtfs::Options o;
        o.route = listing.routes.at(0).id;
        o.direction = listing.routes.at(0).patterns.at(0).direction;
        o.pattern = listing.routes.at(0).patterns.at(0).id;
        return std::optional<Gtfs::Options>(o);
    };
    ASSERT_TRUE(window->importGtfs());
    EXPECT_GT(offered, 0);
    EXPECT_GT(doc().stopCount(), 4);
    window->undoAction->trigger();
    EXPECT_EQ(doc().route().stops, before.stops);
}

} // namespace
