/*
 * Checks the message about missing parts of Open JTalk and the search for its Mei voice file. The
 * message test takes one part at a time from a complete set and looks for phrases that must and
 * must not appear. The search test grows a folder tree in a temporary prefix and asks again after
 * each voice file is added.
 */
#include "audio/speech/SpeechOpenJTalk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A complete set, filled in the field order of OpenJTalkParts, so a change of that order must be
// followed here. Two voice folders are given so that the message can be seen to list both.
speech::OpenJTalkParts everything() {
    return {QStringLiteral("/usr/bin/open_jtalk"),
            QStringLiteral("/var/lib/mecab/dic/x"),
            true,
            QStringLiteral("/opt/v/mei/mei_normal.htsvoice"),
            {QStringLiteral("/opt/v"), QStringLiteral("/srv/voices")}};
}

TEST(MissingVoice, SaysEachMissingPartAndWhatBringsIt) {
    EXPECT_EQ(speech::missingSpeechText(everything()), QString());

    struct Case {
        const char* what;
        void (*remove)(speech::OpenJTalkParts&);
        std::vector<QString> says;
        std::vector<QString> saysNot;
    };
    // The phrase for the program's package ends in its particle, so it does not match the longer
    // name open-jtalk-mecab-naist-jdic. The dictionary row clears only the found flag and keeps
    // the path, which the message has to name. The voice row expects each searched folder indented
    // on a line of its own.
    const Case cases[] = {
        {"the program",
         [](speech::OpenJTalkParts& p) { p.program.clear(); },
         {QStringLiteral("open_jtalk"), QStringLiteral("パッケージ open-jtalk を")},
         {QStringLiteral("辞書"), QStringLiteral("mei_normal")}},
        {"the dictionary",
         [](speech::OpenJTalkParts& p) { p.dictionaryFound = false; },
         {QStringLiteral("/var/lib/mecab/dic/x"), QStringLiteral("open-jtalk-mecab-naist-jdic")},
         {QStringLiteral("パッケージ open-jtalk を"), QStringLiteral("mei_normal")}},
        {"the voice",
         [](speech::OpenJTalkParts& p) { p.voice.clear(); },
         {QStringLiteral("mei/mei_normal.htsvoice"), QStringLiteral("\n　/opt/v\n"),
          QStringLiteral("\n　/srv/voices\n")},
         {QStringLiteral("辞書"), QStringLiteral("パッケージ open-jtalk を")}},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so only one part is missing per case.
        speech::OpenJTalkParts parts = everything();
        c.remove(parts);
        const QString text = speech::missingSpeechText(parts);
        for (const QString& s : c.says) {
            EXPECT_TRUE(text.contains(s)) << c.what << ": " << text.toStdString();
        }
        for (const QString& s : c.saysNot) {
            EXPECT_FALSE(text.contains(s)) << c.what << ": " << text.toStdString();
        }
        // What speaks instead, on the last line.
        EXPECT_TRUE(text.section(u'\n', -1).contains(QStringLiteral("eSpeak NG"))) << c.what;
    }
    // With every field empty or false, all three parts must be named in one message.
    speech::OpenJTalkParts none{};
    const QString all = speech::missingSpeechText(none);
    EXPECT_TRUE(all.contains(QStringLiteral("open_jtalk")) &&
                all.contains(QStringLiteral("辞書")) && all.contains(QStringLiteral("mei_normal")))
        << all.toStdString();
}

TEST(MissingVoice, TheInstalledVoiceIsFoundFromTheProgramsFolder) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString voice =
        prefix.filePath(QStringLiteral("share/fare417/voice/mei/mei_normal.htsvoice"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // The folder is listed before it exists; prefix/bin leads to prefix/share/fare417/voice.
    EXPECT_TRUE(
        speech::voiceFolders(bin).contains(prefix.filePath(QStringLiteral("share/fare417/voice"))));
    // Not compared with an empty result, since the machine may have a voice installed elsewhere.
    EXPECT_NE(speech::findMeiVoice(bin), voice);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(voice).path()));
    // An empty file will do: the search is expected to go by its presence, not its content.
    QFile file(voice);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(speech::findMeiVoice(bin), voice);
    // A voice the project's install script put beside a program built in the
    // project comes first.
    const QString own = prefix.filePath(QStringLiteral("bin/.deps/voice/mei/mei_normal.htsvoice"));
    // The first voice file is still there, so the result shows which folder wins.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).path()));
    QFile ownFile(own);
    ASSERT_TRUE(ownFile.open(QIODevice::WriteOnly));
    ownFile.close();
    EXPECT_EQ(speech::findMeiVoice(bin), own);
}

} // namespace
