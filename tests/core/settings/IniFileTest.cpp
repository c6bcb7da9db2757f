#include "core/settings/IniFile.h"

#include "support/ChildProcess.h"
#include "support/KilledWrite.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

/// The values one a line, for reading a failure.
std::string show(const IniFile::Values& values) {
    std::string text;
    for (const auto& [key, value] : values) {
        text += key.toStdString() + " = [" + value.toStdString() + "]\n";
    }
    return text;
}

/// Texts that QSettings writes in each of its ways: plain, quoted, escaped.
const IniFile::Values kTexts = {
    {"Display/Scale", "2"},
    {"Display/FullScreen", "true"},
    {"Names/Back", "4294967295"},
    {"Names/Column", "-1"},
    {"Sounds/Empty", ""},
    {"Sounds/Step", "/音/二番 = 2.wav"},
    {"Sounds/Comma", "a, b"},
    {"Sounds/Spaces", "  around  "},
    {"Sounds/At", "@ByteArray(x)"},
    {"Sounds/Quotes", "say \"hi\" \\ back; more"},
    {"Sounds/Controls", QStringLiteral("tab\there\x01"
                                       "1 and a\nline")},
    {"Top", "outside any group"},
    {"General/Named", "a group called General"},
};

// The file is QSettings' INI form: what one writes the other reads, text for
// text, whichever way it goes.
TEST(IniFile, WhatItWritesQSettingsReadsAndTheOtherWayRound) {
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine.ini"));
    ASSERT_TRUE(IniFile::write(mine, kTexts).ok());
    {
        const QSettings theirs(mine, QSettings::IniFormat);
        EXPECT_EQ(theirs.allKeys().size(), static_cast<qsizetype>(kTexts.size()));
        for (const auto& [key, text] : kTexts) {
            EXPECT_EQ(theirs.value(key).toString(), text) << key.toStdString();
        }
    }
    EXPECT_EQ(show(IniFile::read(mine)), show(kTexts));

    const QString theirsPath = dir.filePath(QStringLiteral("theirs.ini"));
    {
        QSettings theirs(theirsPath, QSettings::IniFormat);
        for (const auto& [key, text] : kTexts) {
            theirs.setValue(key, text);
        }
        // What a text cannot be: a list, a typed value.
        theirs.setValue(QStringLiteral("Other/List"), QStringList{"a", "b"});
        theirs.setValue(QStringLiteral("Other/Bytes"), QByteArray("\x01\x02"));
    }
    EXPECT_EQ(show(IniFile::read(theirsPath)), show(kTexts));
}

// Setting a few keys changes their lines alone: comments, other groups and
// keys, odd spacing and the lines a trailing backslash joins stay byte for
// byte; a second line of a set key goes, a new key follows the last line of
// its group's first block, and a new group goes at the end.
TEST(IniFile, SettingKeysChangesOnlyTheirLines) {
    const QByteArray text = "; written by hand\r\n"
                            "Top=1\n"
                            "[Display]\n"
                            "Scale = 9\n"
                            "Notes=\"two \\\n"
                            "lines\"\n"
                            "\n"
                            "[Other]\n"
                            "Scale=kept\n"
                            "[Display]\n"
                            "Scale=3\n"
                            "Last=1";
    const IniFile::Values set = {
        {"Display/Scale", "2"}, {"Display/FullScreen", "false"}, {"Display/Notes", "one"},
        {"Top", "2"},           {"Added/Name", "x y"},
    };
    EXPECT_EQ(IniFile::update(text, set), QByteArray("; written by hand\r\n"
                                                     "Top=2\n"
                                                     "[Display]\n"
                                                     "Scale=2\n"
                                                     "Notes=one\n"
                                                     "FullScreen=false\n"
                                                     "\n"
                                                     "[Other]\n"
                                                     "Scale=kept\n"
                                                     "[Display]\n"
                                                     "Last=1\n"
                                                     "\n"
                                                     "[Added]\n"
                                                     "Name=\"x y\"\n"));
    EXPECT_EQ(show(IniFile::parse(IniFile::update(text, set))),
              show(IniFile::Values{{"Top", "2"},
                                   {"Display/Scale", "2"},
                                   {"Display/Notes", "one"},
                                   {"Display/FullScreen", "false"},
                                   {"Display/Last", "1"},
                                   {"Other/Scale", "kept"},
                                   {"Added/Name", "x y"}}));
    // A new file is its groups alone, and a byte order mark stays.
    EXPECT_EQ(IniFile::update({}, {{"Display/Scale", "1"}}), QByteArray("[Display]\nScale=1\n"));
    EXPECT_EQ(IniFile::update("\xEF\xBB\xBF[A]\nb=1\n", {{"A/b", "2"}}),
              QByteArray("\xEF\xBB\xBF[A]\nb=2\n"));
}

// On a disk that takes no more (a file-size limit), from the first byte or
// part way through, the old file stays byte for byte with nothing beside it,
// and the write says why. The old file is long: QSettings, through
// QSaveFile, put the part of the new content that fitted in its place and
// said it had written all.
TEST(IniFile, AFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("417.ini"));
    const QByteArray old =
        "[Display]\nFullScreen=false\nScale=2\n[Notes]\nText=" + QByteArray(40000, 'n') + "\n";
    put(path, old);
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{20000}}) {
        SCOPED_TRACE(limit);
        const int outcome = runInChild([&] {
            std::signal(SIGXFSZ, SIG_DFL);
            const platform::WriteResult r = underFileSizeLimit(limit, [&] {
                return IniFile::write(path, {{"Display/Scale", "3"}});
            });
            std::fprintf(stderr, "%s\n", qPrintable(r.describe()));
            return r.error == EFBIG && r.file == path ? 0 : 1;
        });
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(folderFiles(dir.path()), (FolderFiles{{QStringLiteral("417.ini"), old}}));
    }
    // A file longer than any the program writes is not one to rewrite.
    const QByteArray huge = "[Display]\nScale=2\n" + QByteArray(IniFile::kMaxBytes, ';');
    put(path, huge);
    const platform::WriteResult r = IniFile::write(path, {{"Display/Scale", "3"}});
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(bytesOf(path), huge);
    EXPECT_TRUE(IniFile::read(path).empty());
}

} // namespace
