#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"

#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Each pair of option buttons excludes only its partner, even where one
// group's frame holds the frame of another group.
TEST(OptionGroups, SelectingAnOptionClearsOnlyItsOwnGroup) {
    OptionsDialog o;
    optctl::setOptionValue(o.Option2[0], true);
    optctl::setOptionValue(o.Option6[1], true);
    optctl::setOptionValue(o.Option2[2], true);

    o.Option2[1]->click();
    EXPECT_FALSE(o.Option2[0]->isChecked());
    EXPECT_TRUE(o.Option2[1]->isChecked());
    EXPECT_TRUE(o.Option6[1]->isChecked()); // the nested "再生方法" group is untouched
    EXPECT_TRUE(o.Option2[2]->isChecked()); // and so is the other panel's pair

    o.Option6[0]->click();
    EXPECT_FALSE(o.Option6[1]->isChecked());
    EXPECT_TRUE(o.Option2[1]->isChecked());

    // Switching pages keeps every selection.
    o.Option1[4]->click();
    o.Option1[0]->click();
    EXPECT_TRUE(o.Option2[1]->isChecked());
    EXPECT_TRUE(o.Option6[0]->isChecked());
    EXPECT_TRUE(o.Option1[0]->isChecked());
    EXPECT_FALSE(o.Option1[4]->isChecked());

    optctl::setOptionValue(o.Option2[0], true);
    optctl::setOptionValue(o.Option6[1], true);
}

TEST(OptionGroups, ASelectedOptionCanStillBeClearedFromAFile) {
    OptionsDialog o;
    optctl::setOptionValue(o.Option7[0], true);
    optctl::setOptionValue(o.Option7[0], false);
    EXPECT_FALSE(o.Option7[0]->isChecked());
    EXPECT_FALSE(o.Option7[1]->isChecked());
    optctl::setOptionValue(o.Option7[0], true);
    EXPECT_TRUE(o.Option7[0]->isChecked());
}

} // namespace
