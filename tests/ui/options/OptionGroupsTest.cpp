#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"

#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Each pair of option buttons excludes only its partner, even where one
// group's frame holds the frame of another group.
TEST(OptionGroups, SelectingAnOptionClearsOnlyItsOwnGroup) {
    OptionsDialog o;
    optctl::setOptionValue(o.soundChoice[0], true);
    optctl::setOptionValue(o.stepPlayMode[1], true);
    optctl::setOptionValue(o.soundChoice[2], true);

    o.soundChoice[1]->click();
    EXPECT_FALSE(o.soundChoice[0]->isChecked());
    EXPECT_TRUE(o.soundChoice[1]->isChecked());
    EXPECT_TRUE(o.stepPlayMode[1]->isChecked()); // the nested "再生方法" group is untouched
    EXPECT_TRUE(o.soundChoice[2]->isChecked());  // and so is the other panel's pair

    o.stepPlayMode[0]->click();
    EXPECT_FALSE(o.stepPlayMode[1]->isChecked());
    EXPECT_TRUE(o.soundChoice[1]->isChecked());

    // Switching pages keeps every selection.
    o.pageButtons[4]->click();
    o.pageButtons[0]->click();
    EXPECT_TRUE(o.soundChoice[1]->isChecked());
    EXPECT_TRUE(o.stepPlayMode[0]->isChecked());
    EXPECT_TRUE(o.pageButtons[0]->isChecked());
    EXPECT_FALSE(o.pageButtons[4]->isChecked());

    optctl::setOptionValue(o.soundChoice[0], true);
    optctl::setOptionValue(o.stepPlayMode[1], true);
}

TEST(OptionGroups, ASelectedOptionCanStillBeClearedFromAFile) {
    OptionsDialog o;
    optctl::setOptionValue(o.announcePlayMode[0], true);
    optctl::setOptionValue(o.announcePlayMode[0], false);
    EXPECT_FALSE(o.announcePlayMode[0]->isChecked());
    EXPECT_FALSE(o.announcePlayMode[1]->isChecked());
    optctl::setOptionValue(o.announcePlayMode[0], true);
    EXPECT_TRUE(o.announcePlayMode[0]->isChecked());
}

} // namespace
