#include "app/SettingsLock.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "ui/settings/SettingsStore.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

using Start = SettingsLock::Start;
using Asking = SettingsLock::Asking;

/// Every run keeps its settings again once a test is done.
struct SettingsLockTest : ::testing::Test {
    SettingsLockTest() { Settings::setKeepsSettings(true); }
    ~SettingsLockTest() override { Settings::setKeepsSettings(true); }

    /// True when a lock of the settings file can be had now.
    bool free() const {
        QLockFile probe(SettingsLock::lockPath(path));
        probe.setStaleLockTime(0);
        return probe.tryLock(0);
    }

    ScopedMsgBoxes boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("417.in4"));
};

QByteArray readBack(std::FILE* file) {
    std::rewind(file);
    QByteArray text;
    char buffer[512];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file)) {
        text.append(buffer, static_cast<qsizetype>(n));
    }
    return text;
}

// Two runs in one process, as two programs would be: the first holds the
// lock without a word; the second is asked at its start and goes on without
// saving or ends, and the first keeps its lock either way. An automatic run
// is not asked: it says so on standard error, and holds no lock of its own.
TEST_F(SettingsLockTest, ASecondRunIsAskedAndTheFirstKeepsItsLock) {
    std::optional<SettingsLock> first(std::in_place);
    EXPECT_EQ(first->take(path, Asking::Operator), Start::Keeps);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(Settings::keepsSettings());

    boxes.answers = {platform::vbYes};
    SettingsLock second;
    EXPECT_EQ(second.take(path, Asking::Operator), Start::WithoutSaving);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, SettingsLock::question(path, ::getpid()));
    EXPECT_EQ(boxes.shown[0].style, platform::vbYesNo + platform::vbQuestion);
    EXPECT_EQ(boxes.shown[0].title, platform::kAppTitle);
    EXPECT_FALSE(Settings::keepsSettings());

    Settings::setKeepsSettings(true);
    boxes.answers = {platform::vbNo};
    SettingsLock third;
    EXPECT_EQ(third.take(path, Asking::Operator), Start::End);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(Settings::keepsSettings());
    EXPECT_FALSE(free());

    std::FILE* note = std::tmpfile();
    ASSERT_NE(note, nullptr);
    SettingsLock automatic;
    EXPECT_EQ(automatic.take(path, Asking::Nobody, note), Start::WithoutSaving);
    EXPECT_EQ(QString::fromUtf8(readBack(note)),
              SettingsLock::note(path, ::getpid()) + QLatin1Char('\n'));
    std::fclose(note);
    EXPECT_EQ(boxes.shown.size(), 2u);

    // Once the first has ended, a run holds the lock without a word; an
    // automatic run then neither asks nor holds it.
    first.reset();
    Settings::setKeepsSettings(true);
    SettingsLock unattended;
    EXPECT_EQ(unattended.take(path, Asking::Nobody, nullptr), Start::Keeps);
    EXPECT_TRUE(free());
    SettingsLock next;
    EXPECT_EQ(next.take(path, Asking::Operator), Start::Keeps);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_FALSE(free());
}

// Another program that holds the lock is asked about; once it has ended
// without giving the lock back, as a crash or a kill ends it, the next run
// takes the lock over without a question.
TEST_F(SettingsLockTest, ALockLeftByARunThatEndedIsTakenOverWithoutAQuestion) {
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        ::close(held[0]);
        ::close(release[1]);
        SettingsLock lock;
        const char taken = lock.take(path, Asking::Operator) == Start::Keeps ? 'y' : 'n';
        (void)::write(held[1], &taken, 1);
        char go = 0;
        (void)::read(release[0], &go, 1);
        ::_exit(0); // without giving the lock back
    }
    ASSERT_GT(child, 0);
    ::close(held[1]);
    ::close(release[0]);
    char taken = 0;
    ASSERT_EQ(::read(held[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');

    boxes.answers = {platform::vbNo};
    SettingsLock whileItRuns;
    EXPECT_EQ(whileItRuns.take(path, Asking::Operator), Start::End);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, SettingsLock::question(path, child));

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(held[0]);
    ::close(release[1]);
    ASSERT_TRUE(QFile::exists(SettingsLock::lockPath(path)));

    SettingsLock after;
    EXPECT_EQ(after.take(path, Asking::Operator), Start::Keeps);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(Settings::keepsSettings());
    EXPECT_FALSE(free());
}

// Where no lock can be made (the folder is gone), the run goes on as ever.
TEST_F(SettingsLockTest, NoLockWhereNoneCanBeMadeStopsNothing) {
    SettingsLock lock;
    EXPECT_EQ(lock.take(dir.filePath(QStringLiteral("gone/417.in4")), Asking::Operator),
              Start::Keeps);
    EXPECT_EQ(lock.take(QString(), Asking::Operator), Start::Keeps);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(Settings::keepsSettings());
}

} // namespace
