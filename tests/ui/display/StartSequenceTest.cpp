/*
 * Runs the whole start of a loaded system and checks both its result and its order. The test first
 * puts the window, a cell and some options into states the start has to undo. It then replaces the
 * step that loads the settings with a probe, which records where the windows are at that moment.
 */
#include "support/LoadedSystem.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"
#include "ui/panel/ControlPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(StartSequence, PlacesTheWindowsAppliesTheModelDefaultsAndReadsTheSettingsLast) {
    LoadedSystem system;
    OptionsDialog& opt = system.opt;
    DisplayWindow& form = system.form;
    // Values other than the model defaults, so that the checks after the start cannot pass on what
    // was there before.
    opt.autoTicketNumbers->setCheckState(Qt::Unchecked);
    opt.ticketNumberColours[0]->setBackColor(0x123456);
    opt.ticketNumberColours[1]->setBackColor(0x123456);

    form.move(300, 200);
    form.fareCell[7]->setValue(230);
    struct Seen {
        bool called = false;
        QPoint formAt, panelAt;
        bool panelShown = false;
    } seen;
    ControlPanel* panel = &system.panel;
    // The lambda refers to locals of this test, so it must not be called after the test ends.
    form.loadSteps.loadSettings = [&] {
        seen.called = true;
        seen.formAt = form.pos();
        seen.panelAt = panel->pos();
        seen.panelShown = panel->isVisible();
    };
    system.start();

    ASSERT_TRUE(seen.called);
    EXPECT_TRUE(seen.panelShown);
    EXPECT_EQ(seen.formAt, QPoint(0, 0));
    const QRect screen = form.screen()->geometry();
    const QSize outside = panel->frameGeometry().size();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. The frame size is
    // used so that the title bar and borders stay on screen too.
    EXPECT_EQ(seen.panelAt,
              QPoint(screen.right() + 1 - outside.width(), screen.bottom() + 1 - outside.height()));
    EXPECT_EQ(form.controlPanel(), panel);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ミモザ表示盤ソフト - 型番:tests417"));

    // Cells blank, labels numbered, model defaults in the options.
    EXPECT_EQ(form.fareCell[7]->Value(), QVariant(QString()));
    EXPECT_EQ(form.ticketLabels[1]->text(), QStringLiteral("１"));
    EXPECT_EQ(optctl::checkValue(opt.autoTicketNumbers), 1);
    EXPECT_EQ(opt.ticketNumberColours[0]->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(opt.ticketNumberColours[1]->BackColor(), 0xC0FFC0u);
    EXPECT_EQ(opt.ticketNumberColours[2]->BackColor(), 0xC0FFC0u);
    EXPECT_FALSE(opt.isVisible());
    // Stepping waits for the first route set.
    EXPECT_FALSE(panel->stepButtons[1]->isEnabled());
}

} // namespace
