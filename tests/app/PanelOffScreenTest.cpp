#include "app/Windows.h"
#include "ui/display/DisplayWindow.h"
#include "ui/panel/ControlPanel.h"

#include <QCoreApplication>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A run that only captures the display keeps the control panel off the
// screen: the program sees the panel shown, but no window of it is put on a
// screen, so none is made up and painted; any other run shows it.
TEST(PanelOffScreen, ACaptureShowsThePanelToTheProgramOnly) {
    for (const bool offScreen : {true, false}) {
        SCOPED_TRACE(offScreen ? "capture" : "run");
        Windows windows;
        windows.panelOffScreen = offScreen;
        windows.start();
        windows.display.show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(windows.panel.isVisible());
        const QWindow* window = windows.panel.windowHandle();
        EXPECT_EQ(window != nullptr && window->isVisible(), !offScreen);
        EXPECT_TRUE(windows.display.windowHandle() != nullptr &&
                    windows.display.windowHandle()->isVisible());
    }
}

} // namespace
