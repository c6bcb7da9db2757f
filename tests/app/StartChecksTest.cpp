#include "app/StartChecks.h"

#include "support/Fixtures.h"
#include "ui/common/MsgBox.h"

#include <gtest/gtest.h>

namespace {

TEST(StartChecks, ANoteGoesInABoxOnlyWhenAskedAndSomeoneWaits) {
    ScopedMsgBoxes boxes;
    const QString note = QStringLiteral("日本語のフォントが見つかりません。");
    StartChecks::tell(note, QStringLiteral("417"), true);
    StartChecks::tell(note, QStringLiteral("417"), false);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, note);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("417"));

    // A test's handler comes before the unattended mode: without it the
    // box would be answered unseen and counted.
    platform::setMsgBoxHandler({});
    platform::setNobodyWaits(true);
    StartChecks::tell(note, QStringLiteral("417"), true);
    EXPECT_EQ(platform::unansweredCount(), 0); // told on standard error, not unanswered
    platform::setNobodyWaits(false);
}

} // namespace
