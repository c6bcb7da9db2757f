#include "app/ImageFile.h"
#include "app/Windows.h"
#include "ui/display/DisplayWindow.h"
#include "ui/panel/ControlPanel.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A run that only captures the display keeps the control panel off the
// screen: the panel is loaded but never shown, so no window of it is made,
// polished or painted, and the display's picture is the one any other run
// shows beside the panel. Nor does the picture lay out the panel's menu.
TEST(PanelOffScreen, ACaptureLoadsThePanelButShowsItNowhere) {
    QImage shown[2];
    for (const bool offScreen : {true, false}) {
        SCOPED_TRACE(offScreen ? "capture" : "run");
        Windows windows;
        windows.panelOffScreen = offScreen;
        windows.start();
        windows.display.show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(windows.panel.isVisible(), !offScreen);
        const QWindow* window = windows.panel.windowHandle();
        EXPECT_EQ(window != nullptr && window->isVisible(), !offScreen);
        // Loaded all the same: the load titles the display after the model.
        EXPECT_TRUE(windows.display.windowTitle().startsWith(QStringLiteral("ミモザ表示盤ソフト")));
        EXPECT_TRUE(windows.display.windowHandle() != nullptr &&
                    windows.display.windowHandle()->isVisible());
        shown[offScreen ? 0 : 1] = captureUnit(windows.display);
        // The picture lays out no menu of the panel: its menu is a window of
        // its own, laid out when first shown.
        EXPECT_TRUE(windows.panel.previewMenu->testAttribute(Qt::WA_PendingResizeEvent));
    }
    ASSERT_FALSE(shown[0].isNull());
    EXPECT_EQ(shown[0], shown[1]);
}

} // namespace
