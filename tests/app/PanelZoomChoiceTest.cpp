/*
 * Checks the menu choice that lets the panel and the dialogs follow the display's scale. The
 * choice is written to or read from an ini in a temporary folder, and the resulting zoom is seen
 * in window sizes, font pixel sizes and zoom::current(). The display itself must stay out of it:
 * its scale is a separate setting, and its pixels must not change with the zoom. The last test
 * works on the file alone, without a loaded system.
 */
#include "app/DisplayMenu.h"
#include "app/DisplaySettings.h"
#include "app/RouteListDialog.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/common/FormZoom.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PanelZoomChoice : ::testing::Test {
    PanelZoomChoice() { Settings::forgetExtraSettingsTold(); }
    ~PanelZoomChoice() override { Settings::forgetExtraSettingsTold(); }
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("417.ini"));
    // The unzoomed font size, measured on the running platform, so that the tests expect multiples
    // of it and not a fixed number.
    const int baseFontPx = QFontInfo(zoom::baseApplicationFont()).pixelSize();
};

TEST_F(PanelZoomChoice, CheckedThePanelAndTheDialogsFollowTheDisplaysScaleAndTheFileKeepsIt) {
    // Both settings are in the file before the system starts, so the start itself has to apply the
    // zoom.
    ASSERT_TRUE(DisplaySettings::write(ini, {2, false}));
    ASSERT_TRUE(DisplaySettings::writePanelFollowsScale(ini, true));
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    QSize panelAtLoad;
    // Records the panel's size in the middle of the load; a check after start() could not tell
    // whether the zoom came before or after this step.
    system.form.loadSteps.loadSettings = [&] { panelAtLoad = system.panel.size(); };
    const QSize optionsAtOne = system.opt.size();
    system.start();
    DisplayMenu& menu = system.windows.menu;

    EXPECT_EQ(menu.panelZoom->text(), QStringLiteral("パネルも拡大(&P)"));
    EXPECT_TRUE(menu.panelZoom->isChecked());
    EXPECT_EQ(zoom::current(), 2);
    // Zoomed before the load placed the panel.
    EXPECT_EQ(panelAtLoad, QSize(353 * 2, 173 * 2));
    EXPECT_EQ(system.opt.size(), optionsAtOne * 2);
    // The button's font is 12 pixels high at zoom 1, hence 24 here.
    EXPECT_EQ(QFontInfo(system.opt.okButton->font()).pixelSize(), 2 * 12);
    // A dialog laid out by Qt opens at the larger font.
    {
        RouteListDialog list(dir.path());
        EXPECT_EQ(QFontInfo(list.font()).pixelSize(), 2 * baseFontPx);
    }

    // The entries count from scale 1, so index 2 is scale 3; the zoom follows at once, without a
    // new start.
    menu.scales[2]->trigger();
    EXPECT_EQ(zoom::current(), 3);
    EXPECT_EQ(system.panel.zoomFactor(), 3);

    // Unchecked: the screen's own zoom, 1 on the test's screen of 100 dpi.
    ASSERT_EQ(zoom::forScreen(system.form.screen()), 1);
    // The trigger toggles the entry, which was checked by the file, so this one turns it off.
    menu.panelZoom->trigger();
    EXPECT_EQ(zoom::current(), 1);
    EXPECT_EQ(system.panel.size(), QSize(353, 173));
    EXPECT_EQ(system.opt.size(), optionsAtOne);
    EXPECT_FALSE(DisplaySettings::readPanelFollowsScale(ini));
    // Only the panel's zoom fell back to 1; the display's own scale stays 3 in the file.
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{3, false}));
    menu.panelZoom->trigger();
    EXPECT_TRUE(DisplaySettings::readPanelFollowsScale(ini));
}

TEST_F(PanelZoomChoice, UncheckedAtFirstAndTheDisplaysPixelsNeverFollowTheZoom) {
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    system.start();
    DisplayMenu& menu = system.windows.menu;
    EXPECT_FALSE(menu.panelZoom->isChecked());
    EXPECT_EQ(zoom::current(), 1);
    // The start writes nothing of it.
    EXPECT_FALSE(QFile::exists(ini));

    // Scale 2 with the entry unchecked leaves the zoom at 1, so the toggle below changes the zoom
    // and nothing else about the display.
    menu.scales[1]->trigger();
    const QImage atOne = system.form.grab().toImage();
    const QSize displayAtOne = system.form.size();
    menu.panelZoom->trigger();
    // If the zoom had not moved, the comparisons below would hold without proving anything.
    ASSERT_EQ(zoom::current(), 2);
    // A running program tells every widget of the new application font; the
    // test runs no event loop, so the display is told here.
    QEvent fontChange(QEvent::ApplicationFontChange);
    QApplication::sendEvent(&system.form, &fontChange);
    EXPECT_EQ(system.form.size(), displayAtOne);
    EXPECT_EQ(system.form.grab().toImage(), atOne);
    // The display keeps the base font even after being told of the doubled application font.
    EXPECT_EQ(QFontInfo(system.form.font()).pixelSize(), baseFontPx);
}

TEST(PanelZoomFile, TheChoiceIsKeptBesideTheOtherKeysOfTheDisplay) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("417.ini"));
    EXPECT_FALSE(DisplaySettings::readPanelFollowsScale(ini));
    ASSERT_TRUE(DisplaySettings::writeFile(ini, {3, true}).ok());
    ASSERT_TRUE(DisplaySettings::writePanelFollowsScaleFile(ini, true).ok());
    EXPECT_TRUE(DisplaySettings::readPanelFollowsScale(ini));
    // The second write must leave the scale and the flag of the first one in place.
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{3, true}));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks at the raw text, so the key's spelling in the file is fixed as well, not just the
    // round trip through the reader.
    EXPECT_TRUE(file.readAll().contains("PanelZoom=true"));
    file.close();
    ASSERT_TRUE(DisplaySettings::writePanelFollowsScaleFile(ini, false).ok());
    EXPECT_FALSE(DisplaySettings::readPanelFollowsScale(ini));
    EXPECT_FALSE(DisplaySettings::writePanelFollowsScaleFile(QString(), true).ok());
}

} // namespace
