/*
 * Checks the display choices kept in an INI file beside the settings file, and how a start takes
 * them up. The first tests read and write files in a temporary folder directly, some of them
 * written as if by hand and one under a file-size limit. The later ones hand the file's path to a
 * LoadedSystem before start() and then compare the window, the menu and the file. Whether the
 * operator has been told of a failed write is remembered for the whole process, so it is reset
 * around the tests that count such messages.
 */
#include "app/DisplaySettings.h"
#include "app/DisplayMenu.h"
#include "core/unit/UnitScale.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/KilledWrite.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(DisplaySettingsFile, KeepsScaleAndFullScreenBesideTheSettingsFile) {
    QTemporaryDir dir;
    // The path is worked out from the settings file set for the process. That is set for this one
    // call and cleared before the first check, so no later test inherits it.
    Settings::setSettingsFile(dir.filePath(QStringLiteral("run.in4")));
    const QString path = DisplaySettings::pathBesideSettingsFile();
    Settings::setSettingsFile(QString());
    EXPECT_EQ(path, dir.filePath(QStringLiteral("417.ini")));

    // A file that does not exist gives no mode at all, which is different from a mode with default
    // values.
    EXPECT_EQ(DisplaySettings::read(path), std::nullopt);
    ASSERT_TRUE(DisplaySettings::write(path, {3, true}));
    EXPECT_EQ(DisplaySettings::read(path), (DisplaySettings::Mode{3, true}));
    ASSERT_TRUE(DisplaySettings::write(path, {2, false}));
    EXPECT_EQ(DisplaySettings::read(path), (DisplaySettings::Mode{2, false}));
    // Only the extra file is written; the settings file is not made.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run.in4"))));

    // A hand-edited scale is brought into range; one that is no number is
    // the scale given for none.
    struct Case {
        const char* scale;
        int read;
    };
    // 9 comes down to 3, while 0 and -4 go up to 1. "x" is no number, so it gives the 2 that is
    // passed to read().
    for (const Case& c : {Case{"9", 3}, Case{"0", 1}, Case{"-4", 1}, Case{"x", 2}}) {
        {
            // The braces end this object before the file is read: QSettings writes its changes out
            // at the latest when it is destroyed.
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Display/Scale"), QString::fromLatin1(c.scale));
        }
        EXPECT_EQ(DisplaySettings::read(path, 2), (DisplaySettings::Mode{c.read, false}))
            << c.scale;
    }
}

// A file written by hand may keep full screen alone: it is not lost for the
// want of a scale. A file with neither key keeps nothing.
TEST(DisplaySettingsFile, FullScreenAloneIsKeptWithTheScaleGivenForNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("417.ini"));
    struct Case {
        const char* text;
        std::optional<DisplaySettings::Mode> read;
    };
    // The 2 passed to read() fills in for a missing scale, so full screen alone gives {2, true}.
    // The other way round, a missing full screen counts as off: Scale=3 alone gives {3, false}.
    for (const Case& c : {Case{"[Display]\nFullScreen=true\n", DisplaySettings::Mode{2, true}},
                          Case{"[Display]\nFullScreen=1\n", DisplaySettings::Mode{2, true}},
                          Case{"[Display]\nScale=3\n", DisplaySettings::Mode{3, false}},
                          Case{"[Display]\nOther=1\n", std::nullopt}, Case{"", std::nullopt}}) {
        QFile file(path);
        // Truncated each time, so that no key of the case before is left in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_EQ(DisplaySettings::read(path, 2), c.read) << c.text;
    }
}

// The fit to the screen has a key of its own beside the mode: writing either
// keeps the other.
TEST(DisplaySettingsFile, TheFitToTheScreenIsKeptBesideTheMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("417.ini"));
    EXPECT_FALSE(DisplaySettings::readFullScreenFitted(path));
    ASSERT_TRUE(DisplaySettings::write(path, {2, true}));
    // A file that holds only the mode reads as not fitted, just as a missing file does.
    EXPECT_FALSE(DisplaySettings::readFullScreenFitted(path));
    ASSERT_TRUE(DisplaySettings::writeFullScreenFitted(path, true));
    EXPECT_TRUE(DisplaySettings::readFullScreenFitted(path));
    EXPECT_EQ(DisplaySettings::read(path), (DisplaySettings::Mode{2, true}));
    ASSERT_TRUE(DisplaySettings::write(path, {1, false}));
    EXPECT_TRUE(DisplaySettings::readFullScreenFitted(path));
    ASSERT_TRUE(DisplaySettings::writeFullScreenFitted(path, false));
    EXPECT_FALSE(DisplaySettings::readFullScreenFitted(path));
    EXPECT_EQ(DisplaySettings::read(path), (DisplaySettings::Mode{1, false}));

    struct Case {
        const char* text;
        bool fitted;
    };
    // The last case has full screen on without the key for the fit, and that must not count as
    // fitted.
    for (const Case& c :
         {Case{"[Display]\nFullScreenFit=true\n", true}, Case{"[Display]\nFullScreenFit=1\n", true},
          Case{"[Display]\nFullScreenFit=false\n", false},
          Case{"[Display]\nFullScreen=true\n", false}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_EQ(DisplaySettings::readFullScreenFitted(path), c.fitted) << c.text;
    }
}

// On a disk that takes no more (a file-size limit), a change of the mode
// leaves the old extra settings byte for byte, with all else they hold, and
// the run tells the operator once, whatever else fails after.
TEST(DisplaySettingsFile, AModeThatCannotBeWrittenKeepsTheOldFileAndIsToldOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("417.ini"));
    // More than 40000 bytes, far beyond either limit below, so a new copy of the file cannot be
    // completed. The Notes section stands for keys that have nothing to do with the mode.
    const QByteArray old =
        "[Display]\nFullScreen=false\nScale=2\n[Notes]\nText=" + QByteArray(40000, 'n') + "\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    const QString expected =
        QStringLiteral(
            "エラー Code:61\r\n内容:ディスクの空き容量が不足しています。\r\n設定ファイル：") +
        path +
        QStringLiteral("\r\n表示の大きさなど、このファイルに書く設定を保存できません。"
                       "元のファイルはそのまま残っています。"
                       "\r\nこの実行の間、このお知らせはもう表示しません。");
    // With 0 not even the first byte can be written. With 100 a write can begin and then break
    // off, which is the case that could leave half a file.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}}) {
        SCOPED_TRACE(limit);
        // Run in a child process because a file-size limit and the handling of a signal hold for a
        // whole process. Only the exit code comes back, so the conditions are gathered into 0 or 1
        // and not checked with EXPECT inside.
        const int outcome = runInChild([&] {
            // A write past the limit raises SIGXFSZ, whose default action ends the process. It is
            // set here because a child inherits the handling from its parent.
            std::signal(SIGXFSZ, SIG_DFL);
            // The child starts with a copy of the parent's memory, so a message already told there
            // would otherwise silence this one.
            Settings::forgetExtraSettingsTold();
            ScopedMsgBoxes boxes;
            // The second write runs only if the first fails, as it has to here. The result is true
            // if either got through, and two failures are what it takes to show that the message
            // comes once.
            const bool written = underFileSizeLimit(limit, [&] {
                return DisplaySettings::write(path, {3, true}) ||
                       DisplaySettings::write(path, {1, false});
            });
            const bool toldOnce = boxes.shown.size() == 1 && boxes.shown[0].prompt == expected &&
                                  boxes.shown[0].style == platform::vbOKOnly;
            // The parent cannot see the child's boxes, so their text goes to stderr to explain a
            // failed run.
            for (const platform::MsgBoxCall& box : boxes.shown) {
                std::fprintf(stderr, "%s\n", qPrintable(box.prompt));
            }
            return !written && toldOnce ? 0 : 1;
        });
        EXPECT_EQ(outcome, 0);
        // The whole folder is compared, so a temporary file left behind fails this as surely as a
        // changed 417.ini.
        EXPECT_EQ(folderFiles(dir.path()), (FolderFiles{{QStringLiteral("417.ini"), old}}));
    }
}

// Forgets before and after each test that the operator was told. A test then starts with its
// message still to come and does not use up that of the next.
struct StartWithDisplaySettings : ::testing::Test {
    StartWithDisplaySettings() { Settings::forgetExtraSettingsTold(); }
    ~StartWithDisplaySettings() override { Settings::forgetExtraSettingsTold(); }
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("417.ini"));
};

TEST_F(StartWithDisplaySettings, TheKeptScaleComesBeforeTheLoadAndFullScreenAfterIt) {
    ASSERT_TRUE(DisplaySettings::write(ini, {2, true}));
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    struct Seen {
        QSize size;
        // Starts as true, and the size starts invalid, so the checks fail if the load step below
        // is never reached.
        bool fullScreen = true;
    } seen;
    // This step runs in the middle of start() and notes the state of the window at that moment,
    // when the scale is already in place and full screen is not.
    system.form.loadSteps.loadSettings = [&] {
        seen.size = system.form.size();
        seen.fullScreen = system.form.fullScreen();
    };
    system.start();
    EXPECT_EQ(seen.size, QSize(652 * 2, 302 * 2));
    EXPECT_FALSE(seen.fullScreen);
    EXPECT_TRUE(system.form.fullScreen());
    EXPECT_EQ(system.form.displayScale(), 2);
    // The start rewrote nothing; a choice afterwards is kept at once.
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{2, true}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&system.form, &escape);
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{2, false}));
    // The three reads trace the file: {2, true} after the start, {2, false} after Escape, {1,
    // false} after this choice.
    system.windows.menu.scales[0]->trigger();
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{1, false}));
}

// Where the extra settings cannot be written (here a folder has their name),
// the operator's first change of the mode says so once in the run; the mode
// itself changes all the same.
TEST_F(StartWithDisplaySettings, FullScreenKeptAloneStartsFullScreenAtTheScaleThatFits) {
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Display]\r\nFullScreen=true\r\n");
    }
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    system.start();
    EXPECT_TRUE(system.form.fullScreen());
    // The file has no scale, so it comes from firstStart() for the form's screen, as it would
    // without a file.
    EXPECT_EQ(system.form.displayScale(), DisplaySettings::firstStart(system.form.screen()).scale);
}

TEST_F(StartWithDisplaySettings, FullScreenFittedToTheScreenIsTakenAtTheStartAndKeptFromTheMenu) {
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Display]\r\nScale=1\r\nFullScreen=true\r\nFullScreenFit=true\r\n");
    }
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    system.start();
    DisplayWindow& form = system.form;
    DisplayMenu& menu = system.windows.menu;
    ASSERT_TRUE(form.fullScreen());
    EXPECT_TRUE(form.fullScreenFitted());
    EXPECT_TRUE(menu.fullScreenFit->isChecked());
    EXPECT_EQ(form.unitRect().size(),
              UnitScale::fittedSize(DisplayWindow::kUnit.size, form.size()));

    // Unchecked, full screen goes on at the whole scale; the file keeps both.
    menu.fullScreenFit->trigger();
    EXPECT_FALSE(form.fullScreenFitted());
    EXPECT_FALSE(menu.fullScreenFit->isChecked());
    EXPECT_TRUE(form.fullScreen());
    // The largest whole scale that fits is worked out from the screen-sized window. It need not be
    // the Scale=1 of the file, which is kept for the window and stays 1 below while full screen is
    // drawn at another size.
    const int whole = UnitScale::fitting(DisplayWindow::kUnit.size, form.size());
    EXPECT_EQ(form.unitRect().size(), DisplayWindow::kUnit.size * whole);
    EXPECT_FALSE(DisplaySettings::readFullScreenFitted(ini));
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{1, true}));
    menu.fullScreenFit->trigger();
    EXPECT_TRUE(DisplaySettings::readFullScreenFitted(ini));
    // Escape ends full screen; the choice stays for the next one.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{1, false}));
    EXPECT_TRUE(DisplaySettings::readFullScreenFitted(ini));
    EXPECT_TRUE(menu.fullScreenFit->isChecked());
}

TEST_F(StartWithDisplaySettings, AModeThatCannotBeKeptIsToldOnceInTheRun) {
    // A folder under this name cannot be opened as a file, so the writes fail whatever rights the
    // user running the test has.
    ASSERT_TRUE(QDir().mkdir(ini));
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    system.start();
    // The start writes nothing, so it has nothing to report; the first message comes with the
    // first choice.
    EXPECT_TRUE(boxes.shown.empty());
    system.windows.menu.scales[1]->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, Settings::extraSettingsNotKeptText(ini, 75));
    EXPECT_TRUE(boxes.shown[0].prompt.startsWith(QStringLiteral("エラー Code:75\r\n")));
    // This write fails too, but the message was already given. The count stays at one and the
    // scale still changes.
    system.windows.menu.scales[0]->trigger();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(system.form.displayScale(), 1);
    EXPECT_TRUE(QFileInfo(ini).isDir());
}

TEST_F(StartWithDisplaySettings, AFirstStartTakesTheScaleThatFitsTheScreen) {
    LoadedSystem system;
    system.windows.displaySettingsPath = ini;
    system.start();
    const DisplaySettings::Mode expected =
        DisplaySettings::firstStart(system.form.screen()->availableGeometry().size());
    EXPECT_EQ(system.form.displayScale(), expected.scale);
    EXPECT_FALSE(system.form.fullScreen());
    // Nothing is written until the operator chooses.
    EXPECT_FALSE(QFile::exists(ini));
    // The first start does not simply take the largest scale that fits: 3840 by 2120 would hold
    // the unit at scale 3, which is 1956 by 906, and the result is still 2.
    EXPECT_EQ(DisplaySettings::firstStart(QSize(3840, 2120)).scale, 2);
    // Without a screen to measure, the default mode is the answer.
    EXPECT_EQ(DisplaySettings::firstStart(nullptr), DisplaySettings::Mode{});
}

TEST(StartPainting, TheDisplayPaintsBeforeTheControlPanelWhichStillShowsInItsTurn) {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    std::vector<QWidget*> painted;
    // Notes each paint event in the order of arrival. It returns false so that the widgets still
    // receive the event, and the cast holds because the filter is installed on widgets only.
    struct Recorder : QObject {
        std::vector<QWidget*>* painted = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                painted->push_back(static_cast<QWidget*>(o));
            }
            return false;
        }
    } recorder;
    recorder.painted = &painted;
    system.form.installEventFilter(&recorder);
    system.panel.installEventFilter(&recorder);
    bool panelShownAtSettings = false;
    system.form.loadSteps.loadSettings = [&] { panelShownAtSettings = system.panel.isVisible(); };

    // Asked for before start(), because it concerns the order in which the windows first paint.
    system.windows.paintDisplayFirst();
    system.start();
    system.form.show();
    EXPECT_TRUE(panelShownAtSettings);
    // Paint events arrive through the event loop, so it is given a fixed number of rounds for both
    // windows to paint.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    QWidget* display = &system.form;
    QWidget* panel = &system.panel;
    const auto first = [&](QWidget* w) { return std::find(painted.begin(), painted.end(), w); };
    ASSERT_NE(first(display), painted.end());
    ASSERT_NE(first(panel), painted.end());
    // Both iterators point into the same vector, so the smaller one is the earlier first paint.
    EXPECT_LT(first(display), first(panel));
    // A panel left with its updates off would be visible but no longer repaint.
    EXPECT_TRUE(system.panel.updatesEnabled());
}

} // namespace
