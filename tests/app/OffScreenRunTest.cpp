#include "app/DisplayMenu.h"
#include "app/ImageFile.h"
#include "app/Windows.h"
#include "ui/display/DisplayWindow.h"
#include "ui/panel/ControlPanel.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

bool onScreen(const QWidget& w) {
    const QWindow* window = w.windowHandle();
    return window != nullptr && window->isVisible();
}

// A run that only captures the display puts no window on a screen: the
// control panel is loaded but never shown, nor is the display, and the
// display's picture is the one a run that shows both takes. Nor does the
// picture lay out a menu: the menus are windows of their own, laid out when
// first shown.
TEST(OffScreenRun, ACaptureShowsNoWindowAndPicturesTheDisplayAsAnyRun) {
    QImage pictures[2];
    for (const bool offScreen : {true, false}) {
        SCOPED_TRACE(offScreen ? "capture" : "run");
        Windows windows;
        windows.offScreen = offScreen;
        windows.start();
        windows.show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(windows.panel.isVisible(), !offScreen);
        EXPECT_EQ(onScreen(windows.panel), !offScreen);
        EXPECT_EQ(onScreen(windows.display), !offScreen);
        // Loaded all the same: the panel's load titles the display.
        EXPECT_TRUE(windows.display.windowTitle().startsWith(QStringLiteral("ミモザ表示盤ソフト")));
        pictures[offScreen ? 0 : 1] = captureUnit(windows.display);
        EXPECT_TRUE(windows.panel.previewMenu->testAttribute(Qt::WA_PendingResizeEvent));
        EXPECT_TRUE(windows.menu.menu->testAttribute(Qt::WA_PendingResizeEvent));
    }
    ASSERT_FALSE(pictures[0].isNull());
    EXPECT_EQ(pictures[0], pictures[1]);
}

} // namespace
