#include "app/DisplayMenu.h"

#include "app/RouteListDialog.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct DisplayMenuTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    DisplayMenu& menu = system.windows.menu;

    DisplayMenuTest() {
        system.opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
        system.start();
    }
};

TEST_F(DisplayMenuTest, TheRightButtonOffersTheMenuAnywhereOnThePanel) {
    ASSERT_NE(menu.menu, nullptr);
    QStringList names;
    for (const QAction* a : menu.menu->actions()) {
        names << a->objectName();
    }
    EXPECT_EQ(names, (QStringList{"MnuRouteList", "MnuEditRoute", "", "MnuScale", "MnuFullScreen",
                                  "", "MnuSaveImage", "MnuCopyImage", "", "MnuGuide"}));
    // Over a fare cell, the event reaches the window.
    QWidget* cell = system.form.childAt(QPoint(60, 150));
    ASSERT_NE(cell, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                            cell->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(cell, &event);
    EXPECT_TRUE(menu.menu->isVisible());
    menu.menu->hide();
}

TEST_F(DisplayMenuTest, TheDisplayIsSavedAndCopiedAsItShows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("display.png"));
    menu.askSavePath = [&](QWidget*) { return path; };
    menu.saveImage->trigger();
    const QImage expected = system.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), expected);
    menu.copyImage->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              expected);
    // A cancel saves nothing; a path that cannot be written says so.
    menu.askSavePath = [](QWidget*) { return QString(); };
    menu.saveImage->trigger();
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
    EXPECT_EQ(texts, (QStringList{"1倍(&1)", "2倍(&2)", "3倍(&3)"}));
    EXPECT_EQ(menu.scaleMenu->title(), QStringLiteral("表示倍率(&Z)"));
    EXPECT_EQ(menu.fullScreen->text(), QStringLiteral("全画面表示(&F)"));
    EXPECT_TRUE(menu.scales[0]->isChecked());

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
    QApplication::sendEvent(&display, &escape);
    EXPECT_FALSE(display.fullScreen());
    EXPECT_FALSE(menu.fullScreen->isChecked());
    // Changed from outside the menu, the checks follow.
    display.setDisplayScale(2);
    EXPECT_TRUE(menu.scales[1]->isChecked());
}

TEST_F(DisplayMenuTest, ChoosingARouteFromTheListSetsItFromSectionOne) {
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<RouteListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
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
    EXPECT_EQ(panel.run.FareTable[panel.run.CurrentIndex + 1].StopName,
              QStringLiteral("みどり台駅北口"));
    EXPECT_TRUE(panel.stepButtons[1]->isEnabled());
}

/// The guide's text as its window shows it.
QString guideShown(const DisplayMenu& menu) {
    const auto* text = menu.guideWindow->findChild<QPlainTextEdit*>(QStringLiteral("GuideText"));
    return text != nullptr ? text->toPlainText() : QString();
}

TEST_F(DisplayMenuTest, TheGuideOpensInAWindowOfItsOwn) {
    menu.guide->trigger();
    ASSERT_NE(menu.guideWindow, nullptr);
    EXPECT_TRUE(menu.guideWindow->isVisible());
    EXPECT_EQ(menu.guideWindow->windowTitle(), QStringLiteral("操作ガイド"));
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
    EXPECT_EQ(system.form.findChildren<QDialog*>(QStringLiteral("GuideWindow")).size(), 1);
}

// F1 opens the guide from either window, as its keys work in either.
TEST_F(DisplayMenuTest, F1OpensTheGuideInEitherWindow) {
    system.form.show();
    system.panel.show();
    for (QWidget* window :
         {static_cast<QWidget*>(&system.form), static_cast<QWidget*>(&system.panel)}) {
        if (menu.guideWindow != nullptr) {
            menu.guideWindow->hide();
        }
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F1);
        ASSERT_NE(menu.guideWindow, nullptr) << window->objectName().toStdString();
        EXPECT_TRUE(menu.guideWindow->isVisible()) << window->objectName().toStdString();
        EXPECT_EQ(menu.guideWindow->windowTitle(), QStringLiteral("操作ガイド"));
    }
    EXPECT_TRUE(companionGuard.lib.textShown.empty());
}

} // namespace
