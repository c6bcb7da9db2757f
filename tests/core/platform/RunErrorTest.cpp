/*
 * Checks that an error number leads to one shared description whichever module raises it, and that
 * a description given by the caller takes precedence over it.
 */
#include "core/platform/RunError.h"
#include "core/route/RunState.h"
#include "ui/options/OptionControls.h"
#include "ui/settings/SettingsStore.h"

#include <gtest/gtest.h>

TEST(RunError, EveryModuleTellsANumberInTheSameWords) {
    const platform::RunError fare = RouteData::RunError(platform::err::kPathFileAccess);
    // The path goes into detail() and leaves the description as it is, so the two descriptions can
    // be compared whole.
    const Settings::SettingsError settings(platform::err::kPathFileAccess, QStringLiteral("/x"));
    EXPECT_EQ(fare.description(), settings.description());
    EXPECT_EQ(fare.description(), QStringLiteral("パス名が無効です。"));
    EXPECT_EQ(settings.detail(), QStringLiteral("/x"));

    const optctl::ControlValueError refused(QStringLiteral("HScroll1(0)"), QStringLiteral("9999"));
    EXPECT_EQ(refused.number(), 380);
    EXPECT_EQ(refused.description(), platform::errorDescription(380));
}

TEST(RunError, AGivenDescriptionIsKeptAndAnUnknownNumberGetsTheGeneralText) {
    EXPECT_EQ(platform::RunError(53, QStringLiteral("別の言葉")).description(),
              QStringLiteral("別の言葉"));
    // A number without a text of its own still gets a description, never an empty one.
    EXPECT_EQ(platform::RunError(12345).description(),
              QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。"));
    EXPECT_EQ(platform::RunError(53).number(), 53);
}
