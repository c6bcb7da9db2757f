/*
 * Checks what a start decides from the bytes of the program's path, and how it tells the user. A
 * path that doesn't survive as text yields a settings file in the config folder and a note naming
 * both places; other paths yield neither. The second test feeds such a place to Settings and runs
 * the system twice, so a value set in the first run must come back through the file. The last test
 * checks when a note becomes a message box.
 */
#include "app/StartChecks.h"

#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/common/MsgBox.h"
#include "ui/panel/ControlPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StartChecks, OnlyAProgramPathThatLosesItsBytesAsTextMovesTheSettings) {
    const QString config = QStringLiteral("/home/u/.config/417");
    // The last row is cut because 0xE9 opens a three-byte sequence, but only 0x81 follows before
    // the slash.
    const struct {
        const char* what;
        QByteArray path;
        bool moved;
    } cases[] = {
        {"plain", "/opt/bus/417", false},
        {"Japanese in UTF-8", QStringLiteral("/opt/運賃表示器/417").toUtf8(), false},
        {"unknown", QByteArray(), false},
        {"a 0xFF byte", "/opt/bad\xff/417", true},
        {"Japanese in CP932", "/opt/\x89\x5e\x92\xc0/417", true},
        {"a cut UTF-8 sequence", "/opt/\xe9\x81/417", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StartChecks::SettingsPlace place = StartChecks::settingsPlaceFor(c.path, config);
        // An empty path counts as unknown, not as damaged, so it too gives no file and no note.
        if (!c.moved) {
            EXPECT_TRUE(place.settingsFile.isEmpty());
            EXPECT_TRUE(place.note.isEmpty());
            continue;
        }
        EXPECT_EQ(place.settingsFile, config + QStringLiteral("/417.in4"));
        EXPECT_TRUE(place.note.contains(QStringLiteral("UTF-8 ではない")))
            << place.note.toStdString();
        EXPECT_TRUE(place.note.contains(place.settingsFile));
        EXPECT_TRUE(place.note.contains(QStringLiteral("/opt/"))); // which folder
    }
}

// The program in a folder named in CP932: the settings file takes the place
// the start gave it, and the exit writes it there without an error box, for
// the next start to read.
TEST(StartChecks, TheExitOfARunFromSuchAFolderKeepsItsSettings) {
    QTemporaryDir config;
    const StartChecks::SettingsPlace place =
        StartChecks::settingsPlaceFor("/opt/\x89\x5e\x92\xc0/417", config.path());
    ASSERT_FALSE(place.settingsFile.isEmpty());
    Settings::setSettingsFile(place.settingsFile);
    // Declared before both systems, so it is destroyed after them and the path still holds while
    // they shut down.
    struct Restore {
        ~Restore() { Settings::setSettingsFile(QString()); }
    } restore;

    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    {
        // The block ends the first system before the next one starts, leaving the file to carry
        // the value over.
        LoadedSystem system;
        system.start();
        system.panel.scrollBars[0]->setValue(1234);
        boxes.answers = {platform::vbYes};
        bool ended = false;
        system.panel.onShutdown = [&] { ended = true; };
        system.panel.close();
        ASSERT_TRUE(ended);
    }
    // The one box is the question answered with yes at closing; an error box while saving would
    // make it two.
    ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.back().prompt.toStdString();
    EXPECT_TRUE(QFileInfo(place.settingsFile).isFile());

    LoadedSystem next;
    next.start();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(next.panel.scrollBars[0]->value(), 1234);
}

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
    // Put back so that later tests in this process don't run unattended.
    platform::setNobodyWaits(false);
}

} // namespace
