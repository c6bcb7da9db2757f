#include "app/AutoDriver.h"

#include "app/DisplayMenu.h"
#include "core/route/RunTimes.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kEight = 8 * 3600;

/// The system on a fare folder of its own holding route 12 of the samples,
/// so that a test can put a timetable beside it.
struct AutoRunSystem : ::testing::Test {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    LoadedSystem system;
    AutoDriver& driver = *system.windows.menu.autoRun;
    ControlPanel& panel = system.panel;
    int finished = 0;

    AutoRunSystem() {
        for (const char* name : {"12.hy3", "12tp.csv"}) {
            QFile::copy(QDir(QStringLiteral(FARE417_SAMPLES)).filePath(QLatin1String(name)),
                        dir.filePath(QLatin1String(name)));
        }
        system.opt.folderBoxes[0]->setText(dir.path());
        system.opt.folderBoxes[1]->setText(dir.path());
        system.start();
        QObject::connect(&driver, &AutoDriver::finished, [this] { ++finished; });
    }

    QString runFile() const { return dir.filePath(QStringLiteral("12run.csv")); }
    void setRoute() { panel.setRouteFromKeypad(QStringLiteral("12"), QStringLiteral("1")); }
    /// The current row, from 1.
    int row() const { return panel.run.CurrentIndex + 1; }
    /// Moves the clock to ms after at, and lets the driver see it.
    void at(int64_t start, int64_t ms) {
        clock.clock.advance(start + ms - clock.clock.nowMs());
        driver.poll();
    }
};

/// A timetable for every stop of the route: stop k departs at k * 40 s
/// after eight and arrives 15 s before.
RunTimes::Table timetable(int stops) {
    RunTimes::Table table;
    for (int k = 1; k <= stops; ++k) {
        table.push_back({k, kEight + 40 * k - 15, kEight + 40 * k});
    }
    return table;
}

// The run steps at the departures of the timetable, counted from the arrival
// at the first stop, the speed dividing every wait; it ends at the arrival at
// the last stop.
TEST_F(AutoRunSystem, TheRunStepsAtTheTimesOfItsTimetableAtOneAndTenTimes) {
    for (const int speed : {1, 10}) {
        SCOPED_TRACE(speed);
        setRoute();
        const int stops = panel.run.RecordCount;
        ASSERT_GT(stops, 3);
        ASSERT_TRUE(RunTimes::write(runFile(), timetable(stops)).ok());
        ASSERT_EQ(row(), 1);
        finished = 0;
        driver.pace = {speed, 0};
        ASSERT_TRUE(driver.start()) << driver.refusal().toStdString();
        EXPECT_EQ(driver.followed(), QStringLiteral("時刻表 12run.csv"));
        EXPECT_TRUE(system.windows.menu.autoRunStart->isChecked());
        const int64_t start = clock.clock.nowMs();
        for (int k = 1; k < stops; ++k) {
            // Stop k departs 15 + 40 (k - 1) seconds after the arrival at stop 1.
            const int64_t due = (15 + 40 * (k - 1)) * 1000 / speed;
            at(start, due - 1);
            ASSERT_EQ(row(), k) << "too early at " << due - 1;
            at(start, due);
            ASSERT_EQ(row(), k + 1) << "not at " << due;
        }
        // At the last stop until its arrival, then the end.
        const int64_t end = int64_t{40} * (stops - 1) * 1000 / speed;
        at(start, end - 1);
        EXPECT_TRUE(driver.running());
        EXPECT_EQ(finished, 0);
        at(start, end);
        EXPECT_FALSE(driver.running());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(row(), stops);
        EXPECT_FALSE(system.windows.menu.autoRunStart->isChecked());
        at(start, end + 60000);
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// The interval holds each stop; without a timetable it is 10 s, and a chosen
// one is followed even where a timetable lies beside the fare file.
TEST_F(AutoRunSystem, AnIntervalIsFollowedWhenChosenOrWhenThereIsNoTimetable) {
    const struct {
        bool timetable;
        int intervalS;
        int speed;
        int64_t stepMs;
        const char* followed;
    } cases[] = {
        {false, 0, 1, 10000, "10秒ごと"},
        {false, 0, 5, 2000, "10秒ごと"},
        {true, 20, 2, 10000, "20秒ごと"},
        {false, 5, 10, 500, "5秒ごと"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.followed);
        QFile::remove(runFile());
        setRoute();
        if (c.timetable) {
            ASSERT_TRUE(RunTimes::write(runFile(), timetable(panel.run.RecordCount)).ok());
        }
        driver.pace = {c.speed, c.intervalS};
        ASSERT_TRUE(driver.start());
        EXPECT_EQ(driver.followed(), QString::fromUtf8(c.followed));
        const int64_t start = clock.clock.nowMs();
        for (int k = 1; k <= 3; ++k) {
            at(start, k * c.stepMs - 1);
            ASSERT_EQ(row(), k);
            at(start, k * c.stepMs);
            ASSERT_EQ(row(), k + 1);
        }
        driver.stop();
        EXPECT_FALSE(driver.running());
        at(start, 10 * c.stepMs);
        EXPECT_EQ(row(), 4); // stopped where it stood
    }
}

// A timetable that cannot be followed is named with its line and what is
// wrong, in the box of the menu's start, and nothing runs.
TEST_F(AutoRunSystem, ABadTimetableSaysWhatIsWrongAndNothingRuns) {
    DisplayMenu& menu = system.windows.menu;
    menu.autoRunStart->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].prompt.contains(QStringLiteral("系統が設定されていない")));
    EXPECT_FALSE(menu.autoRunStart->isChecked());

    setRoute();
    const struct {
        QByteArray file;
        const char* saying;
    } cases[] = {
        {"stop,arrival,departure\n1,,08:00:00\n2,08:0x:00,\n", "3行目（arrival）"},
        {"stop,arrival,departure\n1,,08:00:00\n2,08:01:00,\n", "2 stops"},
        {"stop;arrival;departure\n", "1行目"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saying);
        boxes.shown.clear();
        QFile f(runFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        menu.autoRunStart->trigger();
        EXPECT_FALSE(driver.running());
        EXPECT_FALSE(menu.autoRunStart->isChecked());
        ASSERT_EQ(boxes.shown.size(), 1u);
        const QString& told = boxes.shown[0].prompt;
        EXPECT_TRUE(told.contains(QStringLiteral("時刻表を使えないため")));
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(runFile())));
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.saying))) << told.toStdString();
        at(clock.clock.nowMs(), 3600 * 1000);
        EXPECT_EQ(row(), 1);
        EXPECT_EQ(finished, 0);
    }
}

// D starts and stops the run from either window, as the menu entry; the pace
// cannot change under a run, and a route set by hand ends it.
TEST_F(AutoRunSystem, TheKeyStartsAndStopsTheRunAndARouteSetByHandEndsIt) {
    DisplayMenu& menu = system.windows.menu;
    setRoute();
    const auto pressD = [](QWidget* window) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
    };
    pressD(&system.form);
    ASSERT_TRUE(driver.running());
    EXPECT_TRUE(menu.autoRunStart->text().startsWith(QStringLiteral("自動運転を停止")));
    for (QAction* a : menu.autoRunSpeeds) {
        EXPECT_FALSE(a->isEnabled());
    }
    pressD(&panel);
    EXPECT_FALSE(driver.running());
    EXPECT_TRUE(menu.autoRunStart->text().startsWith(QStringLiteral("自動運転を開始")));
    EXPECT_TRUE(menu.autoRunPaces[0]->isEnabled());

    menu.autoRunSpeeds[3]->trigger();
    menu.autoRunPaces[1]->trigger();
    EXPECT_EQ(driver.pace.speed, 10);
    EXPECT_EQ(driver.pace.intervalS, 5);
    menu.autoRunStart->trigger();
    ASSERT_TRUE(driver.running());
    const int64_t start = clock.clock.nowMs();
    at(start, 500);
    EXPECT_EQ(row(), 2);
    setRoute();
    EXPECT_FALSE(driver.running());
    at(start, 5000);
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(finished, 0);
}

} // namespace
