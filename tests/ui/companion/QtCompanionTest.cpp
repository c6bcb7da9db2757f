#include "support/NobodyWaits.h"
#include "ui/companion/Companion.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// With nobody to answer, every dialog of the real library comes back at once
// as cancelled, leaving what it was given as it was.
TEST(QtCompanion, WithNobodyWaitingEveryDialogIsCancelledUnopened) {
    ScopedNobodyWaits nobody;
    QtCompanion real;
    int16_t zeroMode = 2, shift = 1, fillZero = 0;
    EXPECT_EQ(real.digitSettingsDialog(nullptr, 3, zeroMode, shift, fillZero), 0);
    EXPECT_EQ(zeroMode, 2);
    EXPECT_EQ(shift, 1);
    CompanionLibrary::DateRecord date;
    date.year = 2024;
    EXPECT_EQ(real.datePicker(nullptr, date), 0);
    EXPECT_EQ(date.year, 2024);
    EXPECT_TRUE(real.fileDialog(nullptr, 0, {QStringLiteral("Wave"), QStringLiteral("*.wav")},
                                QString(), QStringLiteral("音声ファイル"))
                    .isEmpty());
    EXPECT_TRUE(real.folderDialog(nullptr, QStringLiteral("運賃データのフォルダ")).isEmpty());
    uint32_t colour = 0x00123456;
    CompanionLibrary::CustomColours custom{};
    custom[0] = 0x00ABCDEF;
    EXPECT_EQ(real.colourDialog(nullptr, colour, custom), 0);
    EXPECT_EQ(colour, 0x00123456u);
    EXPECT_EQ(custom[0], 0x00ABCDEFu);
    real.textWindow(nullptr, 0, QStringLiteral("417 4.0.0"));
    EXPECT_EQ(nobody.modalsOpened, 0);
    EXPECT_EQ(platform::unansweredCount(), 6);
}

} // namespace
