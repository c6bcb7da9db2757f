/*
 * Checks how the options dialog's settings reach the display window: ticket labels, fare and clock
 * cells, and the stop name strip. The tests set controls of the dialog, press OK and read the
 * result both from the widgets' properties and from grabbed pictures, as a property can be right
 * while the picture is stale. Nothing may change before OK, and applying the same options twice
 * must give the same picture. The last test calls applyDisplayOptions directly with no control
 * panel, where there is no backlight state to put back.
 */
#include "ui/backlight/LoadedDisplay.h"

#include "core/platform/Fonts.h"
#include "core/route/RunState.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"
#include "ui/options/OptionControls.h"
#include "ui/settings/DisplayOptions.h"

#include <QComboBox>
#include <QTimer>

namespace {

using optctl::setCheckValue;
using optctl::setListIndex;

class DisplayOptionsTest : public LoadedDisplay {
protected:
    void pressOk() { opt.okButton->click(); }

    /// How many pixels of image have exactly colour.
    static int count(const QImage& image, QColor colour) {
        // Only exact matches count, so the blended pixels at the edge of smoothed text are left
        // out. Tests therefore ask for more than zero, not for a certain number.
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                n += image.pixelColor(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
    QImage labelShot(int n) {
        return label(n)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(DisplayOptionsTest, Check1HidesTheLabelsAtOkAndShowsThemAgainInTheCurrentMode) {
    opt.show();
    setCheckValue(opt.autoTicketNumbers, 0);
    // Unchecking alone changes nothing on the display.
    for (int n = 1; n <= 30; ++n) {
        EXPECT_TRUE(label(n)->isVisible()) << n;
    }
    pressOk();
    EXPECT_FALSE(opt.isVisible());
    for (int n = 1; n <= 30; ++n) {
        EXPECT_TRUE(label(n)->isHidden()) << n;
    }
    // The panel shows through where the numbers were.
    const QImage hidden = shot();
    const QImage panelPicture =
        form.panelPictures[0].toImage().convertToFormat(QImage::Format_RGB32);
    // A point the number covered before; once the label is hidden it must show the same pixel as
    // the panel picture.
    const QPoint middleOfLabel1 = label(1)->geometry().center();
    EXPECT_EQ(hidden.pixel(middleOfLabel1), panelPicture.pixel(middleOfLabel1));

    setCheckValue(opt.autoTicketNumbers, 1);
    setListIndex(opt.ticketNumberMode, 5); // "「無券」、2,3..."
    setCheckValue(opt.leadingZero, 1);
    pressOk();
    for (int n = 1; n <= 30; ++n) {
        EXPECT_FALSE(label(n)->isHidden()) << n;
    }
    // In this mode label 1 carries words and the numbers begin at label 2. The leading zero pads 2
    // to two digits and leaves 30 as it is.
    EXPECT_EQ(label(1)->text(), QStringLiteral("無 券"));
    EXPECT_EQ(label(1)->font().family(), fonts::face(fonts::kPGothic));
    EXPECT_EQ(label(2)->text(), QStringLiteral("０２"));
    EXPECT_EQ(label(30)->text(), QStringLiteral("３０"));

    // A grayed Check1 is not 0: the labels show.
    setCheckValue(opt.autoTicketNumbers, 2);
    pressOk();
    EXPECT_FALSE(label(17)->isHidden());
}

TEST_F(DisplayOptionsTest, OkColoursTheLabelsByTheSelectedBacklightButton) {
    struct Case {
        const char* what;
        int button; ///< -1: none selected
        QColor expected;
    };
    const QColor off(250, 250, 10), on1(10, 120, 250), on2(250, 10, 200);
    // With none selected the labels turn black first, then the re-applied
    // state, which is ON2 then, colours them as ON2.
    const Case cases[] = {{"OFF", 0, off}, {"ON1", 1, on1}, {"ON2", 2, on2}, {"none", -1, on2}};
    // Each backlight state gets its own picture, so that one pixel at kBarePoint tells which state
    // was applied.
    distinctBuiltInPictures();
    // The order of the cases counts: "none" has to follow "ON2", because it expects the state the
    // previous case left in force.
    for (const Case& c : cases) {
        opt.ticketNumberColours[0]->setBackColor(platform::fromQColor(off));
        opt.ticketNumberColours[1]->setBackColor(platform::fromQColor(on1));
        opt.ticketNumberColours[2]->setBackColor(platform::fromQColor(on2));
        // Qt does not let the checked button of an exclusive group be unchecked directly.
        // Exclusivity is lifted for all of them first, or the "none" case could not be set up.
        for (PanelButton* b : panel->backlightButtons) {
            b->setAutoExclusive(false);
            b->setChecked(false);
        }
        if (c.button >= 0) {
            panel->backlightButtons[static_cast<size_t>(c.button)]->setChecked(true);
        }
        // Exclusive again before OK, so the options are applied to the buttons in their usual
        // state.
        for (PanelButton* b : panel->backlightButtons) {
            b->setAutoExclusive(true);
        }
        // Removes the picture of the previous case; the pixel check at the end can then pass only
        // if OK has put one back.
        form.setPicture(QPixmap());
        pressOk();
        for (int n = 1; n <= 30; ++n) {
            EXPECT_EQ(labelColour(n), c.expected) << c.what << " " << n;
        }
        // The palette alone does not prove that the text was painted, so the label is grabbed and
        // searched for the colour.
        EXPECT_GT(count(labelShot(7), c.expected), 0) << c.what;
        // The state's picture is put back as well.
        const size_t state = c.button >= 0 ? static_cast<size_t>(c.button) : 2;
        EXPECT_EQ(shot().pixelColor(kBarePoint), builtIn[state]) << c.what;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DisplayOptionsTest, AColourChangedWithoutOkLeavesTheDisplayAsItWas) {
    opt.show();
    const QImage before = shot();
    // Through the colour buttons, as the operator does it.
    scripted.colourAnswers = {0x203040u, 0x506070u, 0x0000FFu, 0x00FF00u,
                              0xFF0000u, 0xFF00FFu, 0x445566u};
    // Seven buttons for the seven scripted answers, which are used up in the order of the clicks:
    // digits first, then the strip, then the first label colour.
    QPushButton* buttons[] = {opt.digitColours[0],       opt.digitColours[1], opt.digitColours[2],
                              opt.stripColours[0],       opt.stripColours[1], opt.stripColours[2],
                              opt.ticketNumberColours[0]};
    for (QPushButton* b : buttons) {
        b->click();
    }
    setCheckValue(opt.autoTicketNumbers, 0);
    setListIndex(opt.ticketNumberMode, 3);
    // The whole window is compared, then two properties, in case a value had been stored without a
    // repaint.
    EXPECT_EQ(shot(), before);
    EXPECT_EQ(form.fareCell[1]->BackColor(), 0x808080u);
    EXPECT_EQ(labelColour(1), QColor(255, 255, 255));

    pressOk();
    // The same settings do show after OK, so the equality above was not due to settings without
    // effect.
    EXPECT_NE(shot(), before);
}

TEST_F(DisplayOptionsTest, AfterOkTheClockCellsCarryTheFareCellsColours) {
    opt.digitColours[0]->setBackColor(0x102030);
    opt.digitColours[1]->setBackColor(0x405060);
    opt.digitColours[2]->setBackColor(0x0000FF);
    // Gives one fare cell and one clock cell digits to draw; without a value there might be no
    // pixel in the lit colour to find below.
    form.fareCell[5]->setValue(888);
    form.clockCells[1]->setValue(88);
    pressOk();
    // The fare cells in use start at index 1, so element 0 is skipped. The two clock cells join
    // the list and must pass the same checks.
    std::vector<FareCell*> cells(form.fareCell.begin() + 1, form.fareCell.end());
    cells.push_back(form.clockCells[0]);
    cells.push_back(form.clockCells[1]);
    for (FareCell* cell : cells) {
        EXPECT_EQ(cell->BackColor(), 0x102030u) << cell->objectName().toStdString();
        EXPECT_EQ(cell->BaseForeColor(), 0x405060u) << cell->objectName().toStdString();
        EXPECT_EQ(cell->DegitForeColor(), 0x0000FFu) << cell->objectName().toStdString();
    }
    // The values stay; the cells repaint in the new colours.
    EXPECT_EQ(form.fareCell[5]->Value(), QVariant(888));
    // The options hold colours as plain numbers; toQColor turns them into what the picture's
    // pixels can be compared with.
    const QColor back = platform::toQColor(0x102030);
    const QColor lit = platform::toQColor(0x0000FF);
    for (FareCell* cell : {form.fareCell[5], form.clockCells[1]}) {
        const QImage image = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image.pixelColor(0, 0), back) << cell->objectName().toStdString();
        EXPECT_GT(count(image, lit), 0) << cell->objectName().toStdString();
    }
    // Running it again changes nothing.
    const QImage once = shot();
    // The same call with unchanged options, made directly instead of through the button.
    applyDisplayOptions(form, opt.panelInfo(), opt.degitInfo(), opt.chimeiInfo(), panel);
    EXPECT_EQ(shot(), once);
}

TEST_F(DisplayOptionsTest, OnlyACheckValueOfOneMakesTheStopNameBold) {
    struct Case {
        int check4, check5;
        bool fontBold, tsugiwaBold;
    };
    // A grayed box has the value 2 and counts as not bold. The mixed rows {1, 2} and {2, 1} would
    // show it if the two boxes were exchanged or one of them drove both properties.
    const Case cases[] = {{0, 0, false, false},
                          {1, 1, true, true},
                          {2, 2, false, false},
                          {1, 2, true, false},
                          {2, 1, false, true}};
    for (const Case& c : cases) {
        setCheckValue(opt.nameBold, c.check4);
        setCheckValue(opt.tsugiwaBold, c.check5);
        pressOk();
        EXPECT_EQ(form.stopNameStrip->FontBold(), c.fontBold) << c.check4 << "," << c.check5;
        EXPECT_EQ(form.stopNameStrip->TsugiwaBold(), c.tsugiwaBold) << c.check4 << "," << c.check5;
    }
}

TEST_F(DisplayOptionsTest, TheStripTakesItsEightPropertiesFromTheOptions) {
    // Six of the eight are set here, each list to a different index so that exchanged modes are
    // noticed. The two bold flags have the test above.
    StopNameStrip& strip = *form.stopNameStrip;
    opt.stripColours[0]->setBackColor(0x101010);
    opt.stripColours[1]->setBackColor(0x00FF00);
    opt.stripColours[2]->setBackColor(0xFF0000);
    setListIndex(opt.nameFontMode, 4);
    setListIndex(opt.tsugiwaMode, 2);
    setListIndex(opt.tsugiwaFontMode, 3);
    pressOk();
    EXPECT_EQ(strip.BackColor(), 0x101010u);
    EXPECT_EQ(strip.ForeColor(), 0x00FF00u);
    EXPECT_EQ(strip.FontMode(), 4);
    EXPECT_EQ(strip.TsugiwaMode(), 2);
    EXPECT_EQ(strip.TsugiwaColor(), 0xFF0000u);
    EXPECT_EQ(strip.TsugiwaFontMode(), 3);
    // The strip shows its new background at once.
    const QImage image = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixelColor(200, 20), platform::toQColor(0x101010));
}

TEST_F(DisplayOptionsTest, AFreshStartsFirstOkPassesMinusOneToTheStripWithoutHarm) {
    StopNameStrip& strip = *form.stopNameStrip;
    // The test rests on these three lists having no selection, which reads as -1. If one gained a
    // default, the checks after OK would no longer cover that case.
    ASSERT_EQ(optctl::listIndex(opt.nameFontMode), -1);
    ASSERT_EQ(optctl::listIndex(opt.tsugiwaFontMode), -1);
    ASSERT_EQ(optctl::listIndex(opt.tsugiwaMode), -1);
    QString name = QStringLiteral("市役所前");

    // References drawn in the colours the options hold.
    strip.setBackColor(opt.stripColours[0]->BackColor());
    strip.setForeColor(opt.stripColours[1]->BackColor());
    strip.setTsugiwaColor(opt.stripColours[2]->BackColor());
    // Draws the name with the given modes and returns a copy, because the strip's own picture is
    // painted over by the next call. The modes must be set before showName, which does the
    // drawing.
    const auto draw = [&](int fontMode, int tsugiwaMode, int tsugiwaFontMode) {
        strip.setFontMode(fontMode);
        strip.setTsugiwaMode(tsugiwaMode);
        strip.setTsugiwaFontMode(tsugiwaFontMode);
        strip.showName(name);
        return strip.picture().copy();
    };
    const QImage gothicName = draw(0, 0, 0);
    const QImage minchoPrefix = draw(1, 2, 2);
    const QImage gothicPrefix = draw(1, 2, 0);
    // The place of the two prefix characters, 2 * 54 = 108 pixels wide. The two faces must differ
    // there, or the comparison with minchoPrefix at the end would prove nothing.
    const QRect prefix(0, 0, 2 * 54, 56);
    ASSERT_NE(minchoPrefix.copy(prefix), gothicPrefix.copy(prefix));

    // From here the strip holds what the dialog passed, not the modes of the reference drawings.
    pressOk();
    EXPECT_EQ(strip.FontMode(), -1);
    EXPECT_EQ(strip.TsugiwaMode(), 0); // stored as "no prefix"
    EXPECT_EQ(strip.TsugiwaFontMode(), -1);

    // FontMode -1 draws the name in Gothic.
    strip.showName(name);
    EXPECT_EQ(strip.picture(), gothicName);
    // TsugiwaFontMode -1 keeps the face the glyph box had last: after a name
    // in Mincho, "次は" comes out in Mincho.
    strip.setFontMode(1);
    // This first drawing has no prefix and only leaves Mincho as the last face used. The second
    // one, with the prefix on, depends on it.
    strip.showName(name);
    strip.setTsugiwaMode(2);
    strip.showName(name);
    EXPECT_EQ(strip.picture(), minchoPrefix);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DisplayOptionsTest, OkAppliesBeforeTheDialogHides) {
    std::vector<bool> visibleWhileApplied;
    // The strip signals each property as it is set, so the list records whether the dialog was
    // visible at each of those moments.
    QObject::connect(form.stopNameStrip, &StopNameStrip::propertyChanged, &form,
                     [&] { visibleWhileApplied.push_back(opt.isVisible()); });
    opt.show();
    pressOk();
    // The count is asserted first, since the loop would also pass on an empty list.
    ASSERT_EQ(visibleWhileApplied.size(), 8u); // the strip's eight properties
    for (bool visible : visibleWhileApplied) {
        EXPECT_TRUE(visible);
    }
    EXPECT_FALSE(opt.isVisible());
}

TEST_F(DisplayOptionsTest, TheSettingsButtonRedrawsTheStopNameByTheNewOptions) {
    panel->run.ClearFareTable();
    panel->run.FareTable[1].StopName = QStringLiteral("駅前");
    // Index 0 stands for row 1 of the table, the stop named just above.
    panel->run.CurrentIndex = 0;
    const QColor green(0, 255, 0);
    ASSERT_EQ(count(form.stopNameStrip->picture(), green), 0);
    // Queued before the click, because the click opens the dialog and returns only when it has
    // closed. The lambda runs inside the dialog's event loop, where the display is disabled, and
    // its OK lets the click return.
    QTimer::singleShot(0, &opt, [this] {
        EXPECT_TRUE(opt.isVisible());
        EXPECT_FALSE(form.isEnabled());
        opt.stripColours[1]->setBackColor(0x00FF00);
        pressOk();
    });
    panel->settingsButton->click();
    EXPECT_TRUE(form.isEnabled());
    // Green was absent before the dialog and was chosen inside it, so finding it shows that the
    // current stop was drawn again without a step of the run.
    EXPECT_GT(count(form.stopNameStrip->picture().convertToFormat(QImage::Format_RGB32), green), 0);
}

// Without a control panel no backlight button is selected: black labels, and
// no backlight state to apply again.
TEST(DisplayOptionsWithoutControlPanel, LabelsTurnBlackAndThePanelStays) {
    ScopedMsgBoxes boxes;
    OptionsDialog options;
    DisplayWindow form;
    options.setDisplay(&form);
    // A plain magenta picture serves as a marker: applying any backlight state would replace it.
    QImage marker(form.size(), QImage::Format_RGB32);
    marker.fill(Qt::magenta);
    form.setPicture(QPixmap::fromImage(marker));
    applyDisplayOptions(form, options.panelInfo(), options.degitInfo(), options.chimeiInfo(),
                        nullptr);
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(form.ticketLabels[static_cast<size_t>(n)]->palette().color(QPalette::WindowText),
                  QColor(0, 0, 0))
            << n;
    }
    EXPECT_EQ(form.Picture().toImage().pixelColor(kBarePoint), QColor(Qt::magenta));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
