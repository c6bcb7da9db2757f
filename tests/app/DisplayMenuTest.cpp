/*
 * Drives the context menu of the display through a loaded system. The tests trigger its actions
 * and then read the result from the window, the control panel, the clipboard, the recorded message
 * boxes or the extra settings file. The plain fixture starts on the sample routes; the one for
 * recent routes builds on it with a settings file of its own and a second fare folder. Some
 * switches hold for the whole process, so a test that changes one has to put it back.
 */
#include "app/DisplayMenu.h"

#include "app/RouteListDialog.h"
#include "core/settings/IniFile.h"
#include "core/unit/UnitScale.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/common/MsgBox.h"
#include "ui/display/FareCell.h"
#include "ui/panel/ControlPanel.h"
#include "ui/settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared and destroyed in reverse. The clock, message
// box and companion guards therefore stand before the system is built and outlast it.
struct DisplayMenuTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    // Refers into system, so it has to be declared after it.
    DisplayMenu& menu = system.windows.menu;

    DisplayMenuTest() {
        // The fare folder is entered before start(), so the start already finds it in the options.
        system.opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
        system.start();
    }
};

TEST_F(DisplayMenuTest, TheRightButtonOffersTheMenuAnywhereOnThePanel) {
    ASSERT_NE(menu.menu, nullptr);
    QStringList names;
    for (const QAction* a : menu.menu->actions()) {
        // A separator has no object name and gives an empty string, so the five empty entries
        // below also fix how the menu is grouped.
        names << a->objectName();
    }
    EXPECT_EQ(names, (QStringList{"MnuRouteList",
                                  "MnuEditRoute",
                                  "MnuRecent",
                                  "",
                                  "MnuScale",
                                  "MnuFullScreen",
                                  "MnuFullScreenFit",
                                  "",
                                  "MnuSaveImage",
                                  "MnuCopyImage",
                                  "MnuSaveImageTransparent",
                                  "MnuKeyColor",
                                  "",
                                  "MnuAutoRun",
                                  "",
                                  "MnuRecordStart",
                                  "MnuRecordStop",
                                  "",
                                  "MnuRunInfo",
                                  "MnuGuide"}));
    // A picture of the shown display leaves the menu alone: it is a window
    // of its own, laid out when first shown.
    system.form.show();
    QCoreApplication::processEvents();
    (void)system.form.grab();
    // Qt keeps this attribute set until a widget gets its first resize event, on being shown or
    // grabbed. Still set, it shows that grabbing the form did not lay out the menu along with it.
    EXPECT_TRUE(menu.menu->testAttribute(Qt::WA_PendingResizeEvent));
    EXPECT_EQ(menu.menu->parent(), nullptr);
    // Over a fare cell, the event reaches the window.
    QWidget* cell = system.form.childAt(QPoint(60, 150));
    ASSERT_NE(cell, nullptr);
    // Sent to the cell and not to the form: QApplication hands a context menu event that a widget
    // does not accept on to its parent, and that is the path under test.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                            cell->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(cell, &event);
    EXPECT_TRUE(menu.menu->isVisible());
    menu.menu->hide();
}

TEST_F(DisplayMenuTest, TheDisplayIsSavedAndCopiedAsItShows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("display.png"));
    // Answers the question for a path without a dialog. An empty answer, as given further down,
    // counts as a cancel.
    menu.askSavePath = [&](QWidget*) { return path; };
    menu.saveImage->trigger();
    // QImage compares the pixel format as well as the pixels. The file and the clipboard may come
    // back in another format, so each picture is brought to RGB32 first.
    const QImage expected = system.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), expected);
    menu.copyImage->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              expected);
    // A cancel saves nothing; a path that cannot be written says so.
    menu.askSavePath = [](QWidget*) { return QString(); };
    menu.saveImage->trigger();
    // Checked before the failing save, so the one box counted below can only come from that save
    // and not from the cancel.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(menu.saveImageTo(dir.filePath(QStringLiteral("no/such/folder/x.png"))));
    ASSERT_EQ(boxes.shown.size(), 1u);
}

TEST_F(DisplayMenuTest, TheScaleAndFullScreenAreChosenAndTheChecksFollowTheWindow) {
    DisplayWindow& display = system.form;
    QStringList texts;
    for (const QAction* a : menu.scaleMenu->actions()) {
        texts << a->text();
    }
    EXPECT_EQ(texts, (QStringList{"1倍(&1)", "2倍(&2)", "3倍(&3)", "", "パネルも拡大(&P)"}));
    EXPECT_EQ(menu.scaleMenu->title(), QStringLiteral("表示倍率(&Z)"));
    EXPECT_EQ(menu.fullScreen->text(), QStringLiteral("全画面表示(&F)"));
    EXPECT_EQ(menu.fullScreenFit->text(), QStringLiteral("全画面で画面に合わせる(&A)"));
    EXPECT_TRUE(menu.fullScreenFit->isCheckable());
    EXPECT_FALSE(menu.fullScreenFit->isChecked());
    EXPECT_TRUE(menu.scales[0]->isChecked());

    // The index is one less than the scale: scales[2] is three times, which makes the unit of 652
    // by 302 a window of 1956 by 906.
    menu.scales[2]->trigger();
    EXPECT_EQ(display.displayScale(), 3);
    EXPECT_EQ(display.size(), QSize(652 * 3, 302 * 3));
    EXPECT_FALSE(menu.scales[0]->isChecked());
    EXPECT_TRUE(menu.scales[2]->isChecked());
    // What "画像として保存..." and "コピー" take is the display at its scale.
    EXPECT_EQ(menu.capture().size(), QSize(652 * 3, 302 * 3));

    display.show();
    menu.fullScreen->trigger();
    EXPECT_TRUE(display.fullScreen());
    EXPECT_TRUE(menu.fullScreen->isChecked());
    // In full screen, the unit without the black around it.
    EXPECT_EQ(menu.capture().size(), display.unitRect().size());
    EXPECT_LT(menu.capture().width(), display.width());
    // Escape ends it, and the menu shows so.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes straight to the window, so this does not depend on which window is active.
    QApplication::sendEvent(&display, &escape);
    EXPECT_FALSE(display.fullScreen());
    EXPECT_FALSE(menu.fullScreen->isChecked());
    // Changed from outside the menu, the checks follow.
    display.setDisplayScale(2);
    EXPECT_TRUE(menu.scales[1]->isChecked());
}

// Opened on a screen, the scale menu tells which scales the screen cannot
// hold whole; they stay on offer, for a larger screen.
TEST_F(DisplayMenuTest, ScalesThatDoNotFitTheScreenSaySo) {
    const QSize area = system.form.screen()->availableGeometry().size();
    const QSize unit = DisplayWindow::kUnit.size;
    // The loop below should meet a scale that fits and one that does not. A screen too small for
    // scale 1 or large enough for scale 3 ends the test here.
    ASSERT_TRUE(UnitScale::fits(unit, 1, area));
    ASSERT_FALSE(UnitScale::fits(unit, 3, area)) << "the test screen holds 3x";
    // The texts are brought up to date as the menu is about to open, so the signal stands in for
    // opening it.
    emit menu.scaleMenu->aboutToShow();
    for (int scale = 1; scale <= 3; ++scale) {
        // Worked out here without UnitScale::fits, as a second opinion on it. Both sides have to
        // fit and an exact fit counts: scale 3 needs at least 1956 by 906.
        const bool fits =
            unit.width() * scale <= area.width() && unit.height() * scale <= area.height();
        // arg() fills both places with the same number, so scale 2 gives "2倍(&2)".
        const QString base = QStringLiteral("%1倍(&%1)").arg(scale);
        EXPECT_EQ(menu.scales[static_cast<size_t>(scale - 1)]->text(),
                  fits ? base : base + QStringLiteral("　（画面に収まりません）"));
        EXPECT_TRUE(menu.scales[static_cast<size_t>(scale - 1)]->isEnabled());
    }
}

TEST_F(DisplayMenuTest, ChoosingARouteFromTheListSetsItFromSectionOne) {
    // Queued before the trigger because the dialog is modal: trigger() returns only after it
    // closes, and this function runs inside the dialog's own event loop to make the choice and
    // close it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<RouteListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Rows count from 0, so with two routes listed row 1 is the second, route 12.
        ASSERT_EQ(dialog->table->rowCount(), 2);
        EXPECT_EQ(dialog->table->item(1, 0)->text(), QStringLiteral("12"));
        EXPECT_EQ(dialog->table->item(1, 2)->text(), QStringLiteral("みどり台駅北口"));
        dialog->table->setCurrentCell(1, 0);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdSetRoute"))->click();
    });
    menu.routeList->trigger();
    ControlPanel& panel = system.panel;
    EXPECT_EQ(panel.run.RouteText, QStringLiteral("12"));
    EXPECT_EQ(panel.run.SectionNo, 1);
    // The stop is read one entry past CurrentIndex; it is the name that the dialog listed for the
    // route.
    EXPECT_EQ(panel.run.FareTable[panel.run.CurrentIndex + 1].StopName,
              QStringLiteral("みどり台駅北口"));
    EXPECT_TRUE(panel.stepButtons[1]->isEnabled());
}

/// The guide's text as its window shows it.
QString guideShown(const DisplayMenu& menu) {
    // Found by its object name. If there is no such widget the text comes back empty and the
    // comparison fails, but guideWindow itself must already exist.
    const auto* text = menu.guideWindow->findChild<QPlainTextEdit*>(QStringLiteral("GuideText"));
    return text != nullptr ? text->toPlainText() : QString();
}

TEST_F(DisplayMenuTest, TheGuideOpensInAWindowOfItsOwn) {
    menu.guide->trigger();
    ASSERT_NE(menu.guideWindow, nullptr);
    EXPECT_TRUE(menu.guideWindow->isVisible());
    EXPECT_EQ(menu.guideWindow->windowTitle(), QStringLiteral("操作ガイド"));
    // QPlainTextEdit gives its text back with "\n" at the line ends, so the "\r\n" pairs of the
    // guide are changed before the two are compared.
    EXPECT_EQ(
        guideShown(menu),
        QString(DisplayMenu::guideText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(DisplayMenu::guideText().startsWith(QStringLiteral("操作ガイド")));
    // Not the version window of the companion library.
    EXPECT_TRUE(companionGuard.lib.textShown.empty());
    // Asked again, the same window comes to the front.
    QDialog* first = menu.guideWindow;
    menu.guideWindow->hide();
    menu.guide->trigger();
    EXPECT_EQ(menu.guideWindow, first);
    EXPECT_TRUE(first->isVisible());
    // Counting the form's children by name would also find a second window that was made while the
    // pointer still named the first.
    EXPECT_EQ(system.form.findChildren<QDialog*>(QStringLiteral("GuideWindow")).size(), 1);
}

// F1 opens the guide from either window, as its keys work in either.
TEST_F(DisplayMenuTest, F1OpensTheGuideInEitherWindow) {
    system.form.show();
    system.panel.show();
    for (QWidget* window :
         {static_cast<QWidget*>(&system.form), static_cast<QWidget*>(&system.panel)}) {
        // Hidden before each round, so that the key has to show it again and a window left open by
        // the round before cannot pass the check.
        if (menu.guideWindow != nullptr) {
            menu.guideWindow->hide();
        }
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window);
        // Without a widget, QTest sends the key to the one that has the focus, or else to the
        // active window. That is why the window is made active, and checked to be so, first.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F1);
        ASSERT_NE(menu.guideWindow, nullptr) << window->objectName().toStdString();
        EXPECT_TRUE(menu.guideWindow->isVisible()) << window->objectName().toStdString();
        EXPECT_EQ(menu.guideWindow->windowTitle(), QStringLiteral("操作ガイド"));
    }
    EXPECT_TRUE(companionGuard.lib.textShown.empty());
}

// The list keeps each route once, newest first, and no more than eight.
TEST(RecentRoutes, TheRouteSetGoesInFrontOnceAndTheOldestBeyondEightGoes) {
    using DisplaySettings::RecentRoute;
    using DisplaySettings::RecentRoutes;
    // a and b share the number and a and c share the folder, so neither part alone tells the
    // routes apart.
    const RecentRoute a{QStringLiteral("/a"), QStringLiteral("12")};
    const RecentRoute b{QStringLiteral("/b"), QStringLiteral("12")};
    const RecentRoute c{QStringLiteral("/a"), QStringLiteral("3")};
    struct Case {
        RecentRoutes before;
        RecentRoute set;
        RecentRoutes after;
    };
    const Case cases[] = {
        {{}, a, {a}},
        {{a}, b, {b, a}},          // the same number in another folder is another route
        {{b, c, a}, a, {a, b, c}}, // an earlier entry moves to the front
        {{a, b}, a, {a, b}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DisplaySettings::withRecent(k.before, k.set), k.after);
    }
    RecentRoutes list;
    // Ten routes go in, "1" to "10". The two oldest, "1" and "2", drop out, which leaves "10" in
    // front and "3" at the back.
    for (int i = 1; i <= 10; ++i) {
        list = DisplaySettings::withRecent(list, {QStringLiteral("/f"), QString::number(i)});
    }
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front().route, QStringLiteral("10"));
    EXPECT_EQ(list.back().route, QStringLiteral("3"));
}

// Adds a settings file in a temporary folder and a second fare folder that holds route 12 as well,
// so the number alone does not say which route is meant.
struct RecentRoutesRun : DisplayMenuTest {
    QTemporaryDir dir;
    // This path and the next are made from dir, which has to be declared before them.
    QString ini = dir.filePath(QStringLiteral("417.ini"));
    QString other = dir.filePath(QStringLiteral("other"));

    RecentRoutesRun() {
        QDir().mkpath(other);
        QFile::copy(QStringLiteral(FARE417_SAMPLES "/12.hy3"), other + QStringLiteral("/12.hy3"));
        menu.useExtraSettings(ini);
    }
    // Turned back on whatever the test did, because the switch belongs to the process and not to
    // the fixture.
    ~RecentRoutesRun() override { Settings::setKeepsSettings(true); }

    QStringList menuTexts() const {
        QStringList texts;
        for (const QAction* a : menu.recentMenu->actions()) {
            // The name and the text are joined by a colon. The line shown for an empty list has no
            // object name, so its entry begins with the colon.
            texts << a->objectName() + QLatin1Char(':') + a->text();
        }
        return texts;
    }
};

TEST_F(RecentRoutesRun, EachRouteSetIsOfferedWithItsFolderAndKeptInTheExtraSettings) {
    const QString samples = QStringLiteral(FARE417_SAMPLES);
    EXPECT_EQ(menuTexts(), QStringList{QStringLiteral(":（まだありません）")});
    EXPECT_FALSE(menu.recentMenu->actions().front()->isEnabled());
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    system.panel.setRouteFromKeypad(QStringLiteral("0"), QStringLiteral("1"));
    // A route that cannot be set is not offered.
    system.panel.setRouteFromKeypad(QStringLiteral("99"), QStringLiteral("1"));
    system.opt.folderBoxes[0]->setText(other);
    system.panel.resetFromKeypad(); // "0" is not in the other folder either
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    // Newest first: route 12 of the second folder, then 0 and 12 of the samples. Neither 99 nor
    // the reset that failed left an entry, and the two routes numbered 12 stand side by side as
    // they differ in folder.
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("MnuRecent1:&1 系統 12　") + other,
                                        QStringLiteral("MnuRecent2:&2 系統 0　") + samples,
                                        QStringLiteral("MnuRecent3:&3 系統 12　") + samples}));
    const DisplaySettings::RecentRoutes kept = DisplaySettings::readRecent(ini);
    EXPECT_EQ(kept, menu.recentRoutes());
    EXPECT_EQ(IniFile::read(ini).at(QStringLiteral("Recent/Folder2")), samples);

    // Choosing one sets its folder for the run and the route from section 1.
    system.panel.stepForward();
    // Index 2 is the third entry, route 12 of the samples. The options still name the second
    // folder at this point, so the choice has to change the folder as well as the route.
    menu.recentMenu->actions().at(2)->trigger();
    EXPECT_EQ(system.opt.folderInfo().fareFolder, samples);
    EXPECT_EQ(system.panel.run.RouteText, QStringLiteral("12"));
    // The step taken before the choice makes sure that a 0 here comes from setting the route
    // afresh.
    EXPECT_EQ(system.panel.run.CurrentIndex, 0);
    // The entry chosen has moved from the third place to the front, in the menu's list and in the
    // file.
    EXPECT_EQ(menu.recentRoutes().front(),
              (DisplaySettings::RecentRoute{samples, QStringLiteral("12")}));
    EXPECT_EQ(DisplaySettings::readRecent(ini).front(), menu.recentRoutes().front());

    // A new run reads the list back.
    LoadedSystem next;
    // The path is given before start(), so that the list is there once the system has started.
    next.windows.displaySettingsPath = ini;
    next.start();
    EXPECT_EQ(next.windows.menu.recentRoutes(), menu.recentRoutes());
}

// The file keeps no more than the menu shows; its other keys stay.
TEST_F(RecentRoutesRun, TheFileKeepsEightAndItsOtherKeys) {
    // Written first, so that there are other keys which the two list writes below could lose.
    ASSERT_TRUE(DisplaySettings::write(ini, {2, true}));
    DisplaySettings::RecentRoutes nine;
    for (int i = 9; i >= 1; --i) {
        // The newest goes in first, so the list runs from "9" down to "1", and the entry beyond
        // the eighth is "1".
        nine.push_back({QStringLiteral("/f"), QString::number(i)});
    }
    ASSERT_TRUE(DisplaySettings::writeRecentFile(ini, nine).ok());
    DisplaySettings::RecentRoutes eight(nine.begin(), nine.begin() + 8);
    EXPECT_EQ(DisplaySettings::readRecent(ini), eight);
    // A list of one written over a list of eight has to take the other seven entries out of the
    // file too, or they would be read back.
    ASSERT_TRUE(DisplaySettings::writeRecentFile(ini, {nine.back()}).ok());
    EXPECT_EQ(DisplaySettings::readRecent(ini), DisplaySettings::RecentRoutes{nine.back()});
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{2, true}));
}

// A run that keeps no settings, or one made by a script, writes no list; its
// menu follows the run all the same.
TEST_F(RecentRoutesRun, ARunThatKeepsNoSettingsWritesNoList) {
    Settings::setKeepsSettings(false);
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    EXPECT_EQ(menu.recentRoutes().size(), 1u);
    EXPECT_FALSE(QFile::exists(ini));
    Settings::setKeepsSettings(true);
    // This switch holds for the whole process as well, so it is on only for the one route set by a
    // script.
    platform::setNobodyWaits(true);
    system.panel.setRouteFromKeypad(QStringLiteral("0"), QStringLiteral("1"));
    platform::setNobodyWaits(false);
    // Both routes reached the menu, the one set without keeping settings and the one set by a
    // script, though neither made the file.
    EXPECT_EQ(menu.recentRoutes().size(), 2u);
    EXPECT_FALSE(QFile::exists(ini));
}

// What a double-click opens is named in the guide and in tool tips: the
// entry frames switch between the digit lists and the keypad, a fare cell
// that takes settings opens "デジタル部品の設定".
TEST_F(DisplayMenuTest, TheDoubleClicksAreNamedInTheGuideAndInToolTips) {
    const QString guide = DisplayMenu::guideText();
    EXPECT_TRUE(guide.contains(QStringLiteral(
        "数字の一覧とテンキーは、枠の空いた所をダブルクリックすると切り替わります。")));
    EXPECT_TRUE(guide.contains(
        QStringLiteral("表示器の運賃の数字をダブルクリックすると「デジタル部品の設定」が開き")));
    ControlPanel& panel = system.panel;
    // The tips cross over: frame 1 offers the digit lists and frame 0 the keypad, each naming what
    // the double-click brings up.
    EXPECT_EQ(panel.entryFrames[1]->toolTip(),
              QStringLiteral("枠の空いた所をダブルクリックすると数字の一覧に切り替わります"));
    EXPECT_EQ(panel.entryFrames[0]->toolTip(),
              QStringLiteral("枠の空いた所をダブルクリックするとテンキーに切り替わります"));
    // Counts the cells that take settings; without one, the comparison in the loop could hold on a
    // display where no cell has a tool tip.
    int described = 0;
    for (int n = 1; n < static_cast<int>(system.form.fareCell.size()); ++n) {
        const FareCell* cell = system.form.fareCell[static_cast<size_t>(n)];
        EXPECT_EQ(cell->toolTip().isEmpty(), !cell->UserSet()) << n;
        described += cell->UserSet() ? 1 : 0;
    }
    EXPECT_GT(described, 0);
    // The frame the tool tip is on does what it says.
    const int16_t before = panel.BackEntryFrame;
    // The frames are 0 and 1, so 1 - before is the other one: with BackEntryFrame at 0, frame 1 is
    // clicked and BackEntryFrame becomes 1. The point (1, 1) lies in the corner, on the empty part
    // that the tool tip speaks of.
    QTest::mouseDClick(panel.entryFrames[static_cast<size_t>(1 - before)], Qt::LeftButton,
                       Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(panel.BackEntryFrame, 1 - before);
}

} // namespace
