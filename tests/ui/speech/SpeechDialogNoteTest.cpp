/*
 * Checks the note in the speech dialog about missing voice parts: once with a text given by the
 * test, and once as the dialog fills it in by itself. The note may only add height, and an empty
 * note has to give the dialog its former size back.
 */
#include "audio/speech/SpeechOpenJTalk.h"
#include "ui/speech/SpeechDialog.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(SpeechDialogNote, SaysWhatIsMissingAboveTheSettingsAndGoesWhenNothingIs) {
    speech::SpeechDialog dialog(nullptr, QStringLiteral("音声の調節"), {});
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("lblMissing"));
    ASSERT_NE(note, nullptr);
    const QSize plain = dialog.size();
    EXPECT_TRUE(note->isHidden());

    const QString text =
        QStringLiteral("声「mei」（mei/mei_normal.htsvoice）が次のフォルダのどれにもありません。\n"
                       "　/usr/share/fare417/voice\n"
                       "そのため放送は eSpeak NG の声で読み上げます。");
    dialog.setMissingNote(text);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), text);
    EXPECT_EQ(dialog.width(), plain.width());
    // The text has three lines, so the dialog must grow by at least three line heights.
    EXPECT_GE(dialog.height(), plain.height() + note->fontMetrics().height() * 3);
    dialog.show();
    EXPECT_TRUE(note->isVisible());
    EXPECT_LE(note->geometry().right(), dialog.width());
    dialog.hide();

    dialog.setMissingNote({});
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(dialog.size(), plain);
}

TEST(SpeechDialogNote, TheDialogOfTheEnginesSaysWhatThisMachineLacks) {
    QString shown;
    bool hidden = false;
    // edit() blocks until the dialog closes, so the look at it is queued beforehand and runs in
    // its event loop. The reject() at the end makes edit() return false.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<speech::SpeechDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->lblMissing->text();
        hidden = dialog->lblMissing->isHidden();
        dialog->reject();
    });
    speech::VoiceSettings settings;
    EXPECT_FALSE(speech::SpeechDialog::edit(nullptr, QStringLiteral("音声の調節"), settings));
    // Asks the same search as the dialog, so the test holds with the voice parts installed or not.
    const QString expected = speech::missingSpeechText(speech::findOpenJTalkParts());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(hidden, expected.isEmpty());
}

} // namespace
