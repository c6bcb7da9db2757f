/*
 * Checks how the model code numbers the thirty ticket labels, blanks the fare cells and applies
 * the model's defaults to a display window. numberTicketLabels() takes a mode, which decides label
 * 1's text and font and whether the others count from their own number or one below, and a
 * zero-fill flag for two digits. Its effects stay in the window between calls, and several tests
 * rely on that by numbering twice and looking at what the second call changed or left.
 */
#include "ui/display/Model417.h"
#include "core/platform/Fonts.h"
#include "support/Fixtures.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/FareCellPixels.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct Panel : ::testing::Test {
    DisplayWindow form;
    QString caption(int n) const { return form.ticketLabels[static_cast<size_t>(n)]->text(); }
    /// The unit's name of the face label 1 is drawn in.
    QString font1() const {
        // Maps the label's real font family back to the unit's name for it, since the family in
        // use may be called differently. If neither known face matches, the raw family is
        // returned, so a failed comparison prints what was found.
        const QString family = form.ticketLabels[1]->font().family();
        for (const QString& name : {fonts::kNumC1, fonts::kPGothic}) {
            if (fonts::face(name) == family) {
                return name;
            }
        }
        return family;
    }
};

// A mode and fill flag with the captions expected on labels 1, 2, 10 and 30, and label 1's font.
struct ModeCase {
    int16_t mode, zeroFill;
    const char* label1;
    const char* font1;
    const char* label2;
    const char* label10;
    const char* label30;
};

// The twelve modes, with and without zero fill: label 1's word or number and
// font, and the numbering of the others in full-width digits.
TEST_F(Panel, SeirikenNumSetWritesTheTwelveModes) {
    const char* numc = "H_NumC1";
    const char* pgothic = "ＭＳ Ｐゴシック";
    // Mode 0 and the odd modes from 3 on give label n the number n; mode 1 and the even modes from
    // 2 on give it n - 1, so label 10 reads 9, or 09 when filled. Modes from 2 on put a word, or
    // nothing, on label 1 and switch its font.
    const ModeCase cases[] = {
        {0, 0, "１", numc, "２", "１０", "３０"},
        {0, 1, "０１", numc, "０２", "１０", "３０"},
        {1, 0, "０", numc, "１", "９", "２９"},
        {1, 1, "００", numc, "０１", "０９", "２９"},
        {2, 0, "な し", pgothic, "１", "９", "２９"},
        {3, 0, "な し", pgothic, "２", "１０", "３０"},
        {3, 1, "な し", pgothic, "０２", "１０", "３０"},
        {4, 0, "無 券", pgothic, "１", "９", "２９"},
        {5, 1, "無 券", pgothic, "０２", "１０", "３０"},
        {6, 1, "券なし", pgothic, "０１", "０９", "２９"},
        {7, 0, "券なし", pgothic, "２", "１０", "３０"},
        {8, 0, "券無し", pgothic, "１", "９", "２９"},
        {9, 1, "券無し", pgothic, "０２", "１０", "３０"},
        {10, 0, "", pgothic, "１", "９", "２９"},
        {11, 0, "", pgothic, "２", "１０", "３０"},
        {11, 1, "", pgothic, "０２", "１０", "３０"},
    };
    for (const ModeCase& c : cases) {
        // All rows run on one window, so each call must overwrite both text and font left by the
        // row before.
        Model417::numberTicketLabels(form, c.mode, c.zeroFill);
        const std::string at =
            "mode " + std::to_string(c.mode) + " fill " + std::to_string(c.zeroFill);
        EXPECT_EQ(caption(1), QString::fromUtf8(c.label1)) << at;
        EXPECT_EQ(font1(), QString::fromUtf8(c.font1)) << at;
        EXPECT_EQ(caption(2), QString::fromUtf8(c.label2)) << at;
        EXPECT_EQ(caption(10), QString::fromUtf8(c.label10)) << at;
        EXPECT_EQ(caption(30), QString::fromUtf8(c.label30)) << at;
    }
}

TEST_F(Panel, EveryLabelOfModeZeroAndOne) {
    Model417::numberTicketLabels(form, 0, 0);
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(caption(n), Model417::toWide(QString::number(n))) << n;
    }
    Model417::numberTicketLabels(form, 1, 1);
    for (int n = 1; n <= 30; ++n) {
        // The numbers run from 00 on label 1 to 29 on label 30, padded to two digits before they
        // are widened.
        EXPECT_EQ(caption(n),
                  Model417::toWide(QStringLiteral("%1").arg(n - 1, 2, 10, QLatin1Char('0'))))
            << n;
    }
    // The other label properties stay as the window set them.
    EXPECT_TRUE(form.ticketLabels[1]->font().bold());
    EXPECT_EQ(form.ticketLabels[1]->font().pointSize(), 12);
}

TEST_F(Panel, SwitchingBackToModeZeroRestoresLabelOne) {
    Model417::numberTicketLabels(form, 4, 0);
    ASSERT_EQ(font1(), fonts::kPGothic);
    Model417::numberTicketLabels(form, 0, 0);
    EXPECT_EQ(font1(), fonts::kNumC1);
    EXPECT_EQ(caption(1), QStringLiteral("１"));
}

TEST_F(Panel, AModeAboveElevenOnlyEmptiesLabelOne) {
    Model417::numberTicketLabels(form, 5, 0);
    // Mode 5 left the numbers unfilled. Had mode 12 renumbered with its fill flag, label 2 would
    // now read ０２.
    Model417::numberTicketLabels(form, 12, 1);
    EXPECT_EQ(caption(1), QString());
    EXPECT_EQ(font1(), fonts::kPGothic);
    EXPECT_EQ(caption(2), QStringLiteral("２"));
    EXPECT_EQ(caption(30), QStringLiteral("３０"));
}

TEST_F(Panel, AFailureShowsTheErrorBoxAndKeepsWhatWasWritten) {
    ScopedMsgBoxes boxes;
    // Gives the labels known captions first, so those reached by the failing call can be told from
    // those it did not reach.
    Model417::numberTicketLabels(form, 0, 0);
    // Deleting a widget also removes it from its parent, so the window will not delete it again;
    // the null pointer is what the numbering runs into.
    delete form.ticketLabels[17];
    form.ticketLabels[17] = nullptr;
    Model417::numberTicketLabels(form, 1, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("エラー！"));
    EXPECT_EQ(boxes.shown[0].style, platform::vbCritical);
    EXPECT_EQ(boxes.shown[0].prompt,
              QStringLiteral("エラーです！\r\n\r\nコード：91\r\n\r\n内容：オブジェクト変数または "
                             "With ブロック変数が設定されていません。\r\n\r\nモジュール：IniIO-"
                             "SeirikenNumSet( )"));
    // Labels are written in ascending order: 16 already has its mode 1 number, while 18 still has
    // the one from mode 0.
    EXPECT_EQ(caption(16), QStringLiteral("１５"));
    EXPECT_EQ(caption(18), QStringLiteral("１８"));
}

TEST_F(Panel, ResetAllDegitsBlanksTheFareCellsOnly) {
    for (int n = 0; n <= 30; ++n) {
        form.fareCell[static_cast<size_t>(n)]->setValue(123);
        form.fareCell[static_cast<size_t>(n)]->setZeroMode(1);
    }
    form.blankAllCells();
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(DegitPixels::read(*form.fareCell[static_cast<size_t>(n)]), QStringLiteral("   "))
            << n;
        EXPECT_EQ(form.fareCell[static_cast<size_t>(n)]->ZeroMode(), 1);
    }
    // Blanking starts at cell 1, so cell 0 keeps its value.
    EXPECT_EQ(form.fareCell[0]->Value(), QVariant(123));
}

TEST_F(Panel, ModelDefaultsUseOnePictureForAllBacklights) {
    ASSERT_FALSE(form.panelPictures[0].isNull());
    EXPECT_TRUE(form.panelPictures[1].isNull());
    EXPECT_TRUE(form.panelPictures[2].isNull());
    // Leaves a word on label 1 and ０９ on label 9, so the captions checked below prove that the
    // defaults number again in mode 0 without fill.
    Model417::numberTicketLabels(form, 7, 1);
    Model417::applyModelDefaults(form);
    const QImage panel = form.panelPictures[0].toImage();
    EXPECT_EQ(form.panelPictures[1].toImage(), panel);
    EXPECT_EQ(form.panelPictures[2].toImage(), panel);
    EXPECT_EQ(form.Picture().toImage(), panel);
    EXPECT_EQ(caption(1), QStringLiteral("１"));
    EXPECT_EQ(caption(9), QStringLiteral("９"));
}

} // namespace
