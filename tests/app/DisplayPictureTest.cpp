#include "app/record/DisplayPicture.h"
#include "app/ImageFile.h"

#include "core/route/FareFixtures.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/SoundFiles.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/StopNameStrip.h"
#include "ui/options/OptionControls.h"
#include "ui/panel/ControlPanel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// The system on a route of three stops with long names, so that the strip
/// scrolls, the display on the screen.
struct DisplayPictureTest : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    QTemporaryDir dir;
    LoadedSystem system;
    DisplayWindow& form = system.form;
    DisplayPicture picture{form};

    DisplayPictureTest() {
        system.opt.folderBoxes[0]->setText(dir.path());
        system.start();
        std::vector<RouteData::FareRow> rows = makeRoute(3, 1);
        for (int r = 1; r <= 3; ++r) {
            rows[static_cast<size_t>(r - 1)].StopName =
                QStringLiteral("市立総合病院前・中央図書館北口%1").arg(r);
        }
        EXPECT_TRUE(writeBytes(dir.filePath(QStringLiteral("0.hy3")), routeBytes(rows)));
        system.panel.resetFromLists();
        form.show();
        form.stopNameStrip->setScrollStartWait(0);
        showOnScreen();
    }

    /// The window system's word that the display is on the screen comes as
    /// an event.
    void showOnScreen() {
        form.show();
        for (int i = 0; i < 100 && !form.windowHandle()->isExposed(); ++i) {
            QCoreApplication::processEvents();
        }
    }

    /// Lets the strip's scroll run for ms as its frame timer would.
    void scroll(int ms) {
        for (int t = 0; t < ms; t += 17) {
            clock.clock.advance(17);
            form.stopNameStrip->frameTick();
        }
    }
};

// Each picture equals a capture of the display taken at the same moment,
// pixel for pixel, through what changes it: the strip's scroll, a step that
// redraws the cells, the key colour, a new scale, which changes the
// picture's size, and full screen, where the unit lies inside a field. A
// picture handed out stays as it was while later ones are taken.
TEST_F(DisplayPictureTest, EachPictureIsTheDisplayAsACaptureShowsIt) {
    ASSERT_TRUE(form.windowHandle() != nullptr && form.windowHandle()->isExposed());
    picture.start();
    const QImage first = picture.take();
    ASSERT_EQ(first, captureUnit(form));
    ASSERT_EQ(picture.take(), picture.wholeCapture());
    const QImage firstKept = first.copy();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the strip scrolls", [&] { scroll(200); }},
        {"the strip scrolls on", [&] { scroll(500); }},
        {"a step", [&] { system.panel.stepForward(); }},
        {"a step and the scroll",
         [&] {
             system.panel.stepForward();
             scroll(300);
         }},
        {"the key colour", [&] { form.setKeyColor(QColor(0, 255, 0)); }},
        {"the scale", [&] { form.setDisplayScale(2); }},
        {"the strip at the new scale", [&] { scroll(300); }},
        {"full screen",
         [&] {
             form.setFullScreen(true);
             showOnScreen();
             EXPECT_NE(form.unitRect().topLeft(), QPoint(0, 0)) << "the field around the unit";
         }},
        {"the strip in full screen, the unit inside the field", [&] { scroll(300); }},
        {"a step in full screen", [&] { system.panel.stepForward(); }},
    };
    QImage before = first;
    for (const auto& [what, change] : changes) {
        change();
        const QImage taken = picture.take();
        const QImage shown = picture.wholeCapture();
        ASSERT_EQ(taken.size(), shown.size()) << what;
        EXPECT_TRUE(taken == shown) << what;
        before = taken;
    }
    EXPECT_NE(before, first) << "the changes change the display";
    EXPECT_GT(picture.partialPictures(), 3) << "only what changed is rendered";
    EXPECT_TRUE(first == firstKept);
}

// Off the screen the display paints nothing, so its changes are not seen in
// paint events: the picture is then captured whole, and still the display's.
TEST_F(DisplayPictureTest, AHiddenDisplayIsStillPicturedAsItIs) {
    picture.start();
    const QImage first = picture.take();
    form.hide();
    system.panel.stepForward();
    const QImage hidden = picture.take();
    EXPECT_TRUE(hidden == captureUnit(form));
    EXPECT_FALSE(hidden == first);
    showOnScreen();
    scroll(300);
    EXPECT_TRUE(picture.take() == picture.wholeCapture());
}

} // namespace
