#include "app/DisplayMenu.h"
#include "app/RouteListDialog.h"
#include "app/Windows.h"
#include "cli/Hy3Tool.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"
#include "ui/edit/EditorWindow.h"
#include "ui/edit/FareRuleDialog.h"
#include "ui/edit/StopTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

/// The system with a fare folder of its own, the demo route 12 copied in.
struct RouteEditorTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    LoadedSystem system;
    Windows& windows = system.windows;

    RouteEditorTest() {
        for (const char* name : {"12.hy3", "12tp.csv"}) {
            QFile::copy(QStringLiteral(FARE417_SAMPLES "/") + QLatin1String(name),
                        dir.filePath(QLatin1String(name)));
        }
        system.opt.folderBoxes[0]->setText(dir.path());
        system.opt.folderBoxes[1]->setText(dir.path());
        system.start();
    }
    ~RouteEditorTest() override {
        // Nothing left to ask when the windows go.
        windows.editor().document().undoStack()->setClean();
    }
    EditorWindow& editor() { return windows.editor(); }
    int cellValue(int n) { return system.form.fareCell[static_cast<size_t>(n)]->Value().toInt(); }
};

/// hy3tool run in-process on args; its exit code and what it wrote.
int runHy3Tool(const QStringList& args, QString* out) {
    QByteArray inBytes, outBytes, errBytes;
    QBuffer in(&inBytes), o(&outBytes), e(&errBytes);
    in.open(QIODevice::ReadOnly);
    o.open(QIODevice::WriteOnly);
    e.open(QIODevice::WriteOnly);
    const int code = Hy3Tool::run(args, {&in, &o, &e});
    *out = QString::fromUtf8(outBytes + errBytes);
    return code;
}

TEST_F(RouteEditorTest, TheMenuAndTheRouteListOpenTheEditorOnTheirRoute) {
    DisplayMenu& menu = windows.menu;
    // Before a route is set the entry opens a new route.
    menu.editRouteAction->trigger();
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(editor().document().stopCount(), 0);
    editor().close();

    system.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    menu.editRouteAction->trigger();
    EXPECT_EQ(editor().document().files().routeNumber, 12);
    EXPECT_TRUE(editor().windowTitle().contains(QStringLiteral("12.hy3")));
    EXPECT_GT(editor().document().stopCount(), 10);
    editor().close();

    // The route list's "編集" ends the list with the route for the editor.
    QTimer::singleShot(0, [] {
        auto* list = qobject_cast<RouteListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        list->table->setCurrentCell(0, 0);
        list->findChild<QPushButton*>(QStringLiteral("cmdEditRoute"))->click();
    });
    editor().newRoute();
    menu.openRouteList();
    EXPECT_TRUE(editor().isVisible());
    EXPECT_EQ(editor().document().files().routeNumber, 12);
    editor().close();
}

// As 417 --edit asks it at the start: a number, a number without files, a file.
TEST_F(RouteEditorTest, TheEditorOpensOnANumberOrAFile) {
    ASSERT_TRUE(windows.openEditor(QStringLiteral("55")));
    EXPECT_EQ(editor().document().stopCount(), 0);
    int proposed = -1;
    editor().askRouteNumber = [&](QWidget*, int n) {
        proposed = n;
        return std::optional<int>();
    };
    editor().saveAsAction->trigger();
    EXPECT_EQ(proposed, 55);

    ASSERT_TRUE(windows.openEditor(dir.filePath(QStringLiteral("12.hy3"))));
    EXPECT_EQ(editor().document().files().routeNumber, 12);
    EXPECT_TRUE(editor().isVisible());
    // A file that is no route says why and keeps what the editor had.
    ASSERT_FALSE(windows.openEditor(dir.filePath(QStringLiteral("missing.hy3"))));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(editor().document().files().routeNumber, 12);
}

TEST_F(RouteEditorTest, ClosingTheEditorGivesTheDisplayBackToTheRun) {
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    system.panel.stepForward();
    const int runFare = cellValue(1);
    const QImage runStrip = system.form.stopNameStrip->picture();
    const Settings::SettingsBuffer settings = Settings::buffer();

    ASSERT_TRUE(windows.openEditor(QStringLiteral("12")));
    const RouteData::Route& route = editor().document().route();
    editor().selectStop(8);
    ASSERT_NE(route.stop(8).fare(1), runFare);
    EXPECT_EQ(cellValue(1), route.stop(8).fare(1));
    EXPECT_NE(system.form.stopNameStrip->picture(), runStrip);

    EXPECT_TRUE(editor().close());
    EXPECT_EQ(cellValue(1), runFare);
    EXPECT_EQ(system.form.stopNameStrip->picture(), runStrip);
    EXPECT_EQ(system.panel.run.CurrentIndex, 1);
    // The preview left the settings as they were.
    EXPECT_TRUE(Settings::buffer() == settings);
}

TEST_F(RouteEditorTest, TheExitSettlesTheEditorsChangesFirst) {
    ASSERT_TRUE(windows.openEditor(QStringLiteral("12")));
    ASSERT_TRUE(editor().document().setFare(3, 1, 990));
    bool ended = false;
    system.panel.onShutdown = [&] { ended = true; };
    int asked = 0;
    EditorWindow::Unsaved answer = EditorWindow::Unsaved::Cancel;
    editor().askUnsaved = [&](QWidget*, const QString&) {
        ++asked;
        return answer;
    };
    // "キャンセル": the program runs on, and its own question is not asked.
    system.panel.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(ended);
    // "保存" writes the route; then the program asks as ever.
    answer = EditorWindow::Unsaved::Save;
    boxes.answers = {platform::vbNo};
    system.form.close();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, QStringLiteral("ミモザを終了しますか？"));
    EXPECT_FALSE(ended);
    EXPECT_FALSE(editor().document().isModified());
    RouteEdit::RouteDocument reread;
    ASSERT_TRUE(reread.openFile(dir.filePath(QStringLiteral("12.hy3"))).ok);
    EXPECT_EQ(reread.route().stop(3).fare(1), 990);
}

// A route made from nothing in the editor: ten stops, a base fare plus a
// step per stop, an announcement line for each, saved, then set and run on
// the control panel and accepted by hy3tool check.
TEST_F(RouteEditorTest, ARouteMadeFromNothingRunsAndPassesTheCheck) {
    ASSERT_TRUE(windows.openEditor(QString()));
    EditorWindow& e = editor();
    ASSERT_EQ(e.document().stopCount(), 0);
    constexpr int kStops = 10;
    StopTableModel& stops = *e.stopsModel;
    for (int r = 1; r <= kStops; ++r) {
        e.insertStopAction->trigger();
        ASSERT_EQ(e.currentStop(), r);
        // As the name typed into its cell.
        ASSERT_TRUE(stops.setData(stops.index(r - 1, StopTableModel::NameColumn),
                                  QStringLiteral("第%1停留所").arg(r)));
        ASSERT_TRUE(stops.setData(stops.index(r - 1, StopTableModel::DistanceColumn),
                                  QString::number(0.8 * (r - 1), 'f', 1)));
        ASSERT_TRUE(stops.setData(stops.index(r - 1, StopTableModel::SoundColumn),
                                  r == kStops ? QStringLiteral("3") : QStringLiteral("1")));
        const QString line = r == 1 ? QStringLiteral("ご乗車ありがとうございます。")
                                    : QStringLiteral("次は、第%1停留所です。").arg(r);
        ASSERT_TRUE(stops.setData(stops.index(r - 1, StopTableModel::LineColumn), line));
    }
    e.runDialog = [](QDialog& d) {
        auto& rules = static_cast<FareRuleDialog&>(d);
        rules.kinds->button(FareRuleDialog::PerStop)->click();
        rules.baseFare->setValue(170);
        rules.stepFare->setValue(20);
        rules.covered->setValue(2);
        rules.applyButton->click();
    };
    e.rulesAction->trigger();
    EXPECT_TRUE(e.isWindowModified());
    e.askRouteNumber = [](QWidget*, int) { return std::optional<int>(77); };
    e.saveAction->trigger();
    EXPECT_FALSE(e.isWindowModified());
    EXPECT_TRUE(e.windowTitle().contains(QStringLiteral("77.hy3")));
    const QString fareFile = dir.filePath(QStringLiteral("77.hy3"));
    ASSERT_TRUE(QFile::exists(fareFile));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("77tp.csv"))));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].prompt.toStdString();
    EXPECT_TRUE(e.close());

    QString said;
    EXPECT_EQ(runHy3Tool({QStringLiteral("check"), fareFile}, &said), Hy3Tool::kExitOk)
        << said.toStdString();

    system.panel.setRouteFromKeypad(QStringLiteral("77"), QStringLiteral("1"));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(system.panel.run.RecordCount, kStops);
    EXPECT_EQ(system.panel.announcer.count(), kStops);
    for (int i = 0; i < 3; ++i) {
        system.panel.stepForward();
    }
    // Row 4: ridden 3, 2 and 1 stops from tickets 1, 2 and 3; two are covered.
    EXPECT_EQ(cellValue(1), 190);
    EXPECT_EQ(cellValue(2), 170);
    EXPECT_EQ(cellValue(3), 170);
    EXPECT_EQ(system.panel.run.FareTable[4].StopName, QStringLiteral("第4停留所"));
}

} // namespace
