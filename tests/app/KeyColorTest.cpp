/*
 * Checks the display's key colour from its text in the settings file, through the display menu, to
 * the saved transparent picture. The menu tests load a whole system with the message boxes and the
 * companion replaced, and point it at an ini in a temporary folder before start(), which reads the
 * colour from there. Menu actions are then triggered directly, and their effect is read from the
 * form, the check marks, the file and a saved PNG.
 */
#include "app/DisplayMenu.h"
#include "app/DisplaySettings.h"
#include "app/ImageFile.h"
#include "core/platform/OleColor.h"
#include "core/settings/IniFile.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/settings/SettingsStore.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KeyColorText, TheFileKeepsNamesForTheOfferedColoursAndHexForAnyOther) {
    const struct {
        QColor colour;
        const char* text;
    } cases[] = {
        {QColor(), "none"},
        {QColor(0, 255, 0), "green"},
        {QColor(0, 0, 255), "blue"},
        {QColor(255, 0, 255), "magenta"},
        {QColor(0, 177, 64), "#00b140"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both directions are checked, so each text must survive a round trip; "none" stands for
        // an invalid QColor and must come back as one.
        EXPECT_EQ(DisplaySettings::keyColorText(c.colour), QLatin1String(c.text));
        EXPECT_EQ(DisplaySettings::keyColorOf(QLatin1String(c.text)), c.colour);
    }
    // What a hand may leave in the file: other forms and words are none.
    for (const char* text : {"Green", " blue ", "#00B140"}) {
        // Case and surrounding blanks are forgiven on reading, although keyColorText itself writes
        // lower case without blanks.
        EXPECT_TRUE(DisplaySettings::keyColorOf(QLatin1String(text)).isValid()) << text;
    }
    // The accepted forms are narrower than QColor's own: QColor would take "red" and the
    // three-digit "#0b1", while here a hex colour needs exactly six digits, so five or seven fail
    // too.
    for (const char* text : {"red", "#0b1", "#00b14", "#00b1400", "rgb(0,0,0)", ""}) {
        EXPECT_FALSE(DisplaySettings::keyColorOf(QLatin1String(text)).isValid()) << text;
    }
}

// Resets the extra-settings state before and after each test, because it is reached without an
// object and would otherwise carry over from one test to the next.
struct KeyColorMenu : ::testing::Test {
    KeyColorMenu() { Settings::forgetExtraSettingsTold(); }
    ~KeyColorMenu() override { Settings::forgetExtraSettingsTold(); }
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString ini = dir.filePath(QStringLiteral("417.ini"));
};

// The menu's colours go to the display and into 417.ini, which the next
// start takes; "色を選ぶ" asks the companion's colour dialog, and a cancel
// keeps the colour.
TEST_F(KeyColorMenu, AChosenColourIsShownKeptAndTakenAtTheNextStart) {
    {
        LoadedSystem system;
        system.windows.displaySettingsPath = ini;
        system.start();
        DisplayMenu& menu = system.windows.menu;
        EXPECT_FALSE(system.form.keyColor().isValid());
        EXPECT_TRUE(menu.keyColors[0]->isChecked());
        menu.keyColors[3]->trigger();
        EXPECT_EQ(system.form.keyColor(), QColor(255, 0, 255));
        EXPECT_EQ(IniFile::read(ini).at(QStringLiteral("Display/KeyColor")),
                  QStringLiteral("magenta"));

        // The dialog starts at the colour in use and takes 0x00BBGGRR.
        companionGuard.lib.colourAnswers.push_back(platform::rgb(0, 177, 64));
        // The answer has to be queued before the trigger, since the dialog is asked while the
        // action runs.
        menu.keyColors[4]->trigger();
        ASSERT_EQ(companionGuard.lib.colourStarts.size(), 1u);
        EXPECT_EQ(companionGuard.lib.colourStarts[0], platform::rgb(255, 0, 255));
        // Shows that the byte order is right: 0x0040B100 must become red 0, green 177, blue 64.
        // The magenta start colour could not show a swap, as its red and blue are equal.
        EXPECT_EQ(system.form.keyColor(), QColor(0, 177, 64));
        EXPECT_TRUE(menu.keyColors[4]->isChecked());
        // An empty answer is a cancel. Green is chosen first, so the colour to be kept differs
        // from the dialog's earlier answer.
        companionGuard.lib.colourAnswers.push_back(std::nullopt);
        menu.keyColors[1]->trigger();
        menu.keyColors[4]->trigger();
        EXPECT_EQ(system.form.keyColor(), QColor(0, 255, 0));
        // Triggering the dialog's entry must not leave it checked after a cancel; the mark goes
        // back to the colour in use.
        EXPECT_TRUE(menu.keyColors[1]->isChecked());
        EXPECT_FALSE(menu.keyColors[4]->isChecked());
        // Leaves a colour without a name as the last choice, so that the second start has to read
        // the hex form from the file.
        companionGuard.lib.colourAnswers.push_back(platform::rgb(0, 177, 64));
        menu.keyColors[4]->trigger();
        EXPECT_TRUE(boxes.shown.empty());
    }
    // The first system is gone by now, so the colour can only come from the file.
    EXPECT_EQ(DisplaySettings::readKeyColor(ini), QColor(0, 177, 64));
    LoadedSystem again;
    again.windows.displaySettingsPath = ini;
    again.start();
    EXPECT_EQ(again.form.keyColor(), QColor(0, 177, 64));
    EXPECT_TRUE(again.windows.menu.keyColors[4]->isChecked());
}

// The transparent picture: alpha 0 just where the unit's shape leaves off,
// and the unit's own pixels as the display shows them, at any scale.
TEST_F(KeyColorMenu, TheTransparentPictureIsClearOutsideTheShapeAndTheUnitWithin) {
    LoadedSystem system;
    system.opt.folderBoxes[0]->setText(QStringLiteral(FARE417_SAMPLES));
    system.start();
    system.panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1"));
    DisplayMenu& menu = system.windows.menu;
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        system.form.setDisplayScale(scale);
        system.form.setKeyColor(QColor(0, 0, 255));
        const QString path = dir.filePath(QStringLiteral("unit%1.png").arg(scale));
        // Answers the save question without a dialog. The lambda holds path by reference, so it is
        // good for this pass only and is set anew in the next.
        menu.askSavePath = [&](QWidget*) { return path; };
        menu.saveTransparentImage->trigger();
        const QImage saved(path);
        ASSERT_FALSE(saved.isNull());
        ASSERT_TRUE(saved.hasAlphaChannel());
        // Both pictures are brought to one format, so that their pixels compare as equal 32-bit
        // values, alpha included.
        const QImage shown = menu.capture().convertToFormat(QImage::Format_ARGB32);
        const QImage png = saved.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(png.size(), shown.size());
        // The region is in the pixels of the display as shown, so it has to be taken after the
        // scale is set.
        const QRegion outside = system.form.outsideShapeShown();
        int clear = 0;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                if (outside.contains(QPoint(x, y))) {
                    ++clear;
                    ASSERT_EQ(qAlpha(png.pixel(x, y)), 0) << x << "," << y;
                } else {
                    ASSERT_EQ(png.pixel(x, y), shown.pixel(x, y)) << x << "," << y;
                    ASSERT_EQ(qAlpha(png.pixel(x, y)), 255);
                }
            }
        }
        // Without a single pixel outside the shape the loop would pass without having tested any
        // transparency.
        EXPECT_GT(clear, 0);
        // The picture as shown keeps the key colour there.
        EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
    }
}

} // namespace
