/*
 * Checks that a message box called without a title gets the application's, while a given title is
 * kept.
 */
#include "platform/MsgBox.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

TEST(MsgBox, UntitledBoxesCarryTheApplicationTitleAndAnswersComeFromTheScript) {
    ScopedMsgBoxes boxes;
    boxes.answers = {platform::vbNo};
    EXPECT_EQ(platform::MsgBox(QStringLiteral("終了しますか？"), platform::vbYesNo),
              platform::vbNo);
    // The queue held one answer, so this second box gets vbOK, the fixture's default.
    EXPECT_EQ(
        platform::MsgBox(QStringLiteral("x"), platform::vbCritical, QStringLiteral("エラー！")),
        platform::vbOK);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("ミモザRaz4"));
    EXPECT_EQ(boxes.shown[0].style, platform::vbYesNo);
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("エラー！"));
}
