#include "app/DisplaySettings.h"
#include "app/DisplayMenu.h"
#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/panel/ControlPanel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(DisplaySettingsFile, KeepsScaleAndFullScreenBesideTheSettingsFile) {
    QTemporaryDir dir;
    Settings::setSettingsFile(dir.filePath(QStringLiteral("run.in4")));
    const QString path = DisplaySettings::pathBesideSettingsFile();
    Settings::setSettingsFile(QString());
    EXPECT_EQ(path, dir.filePath(QStringLiteral("417.ini")));

    EXPECT_EQ(DisplaySettings::read(path), std::nullopt);
    ASSERT_TRUE(DisplaySettings::write(path, {3, true}));
    EXPECT_EQ(DisplaySettings::read(path), (DisplaySettings::Mode{3, true}));
    ASSERT_TRUE(DisplaySettings::write(path, {2, false}));
    EXPECT_EQ(DisplaySettings::read(path), (DisplaySettings::Mode{2, false}));
    // Only the extra file is written; the settings file is not made.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run.in4"))));

    // A hand-edited scale is brought into range; a file without one is none.
    struct Case {
        const char* scale;
        std::optional<int> read;
    };
    for (const Case& c : {Case{"9", 3}, Case{"0", 1}, Case{"-4", 1}, Case{"x", std::nullopt}}) {
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("Display/Scale"), QString::fromLatin1(c.scale));
        }
        const std::optional<DisplaySettings::Mode> mode = DisplaySettings::read(path);
        EXPECT_EQ(mode ? std::optional<int>(mode->scale) : std::nullopt, c.read) << c.scale;
    }
}

struct StartWithDisplaySettings : ::testing::Test {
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
        bool fullScreen = true;
    } seen;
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
    system.windows.menu.scales[0]->trigger();
    EXPECT_EQ(DisplaySettings::read(ini), (DisplaySettings::Mode{1, false}));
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
    EXPECT_EQ(DisplaySettings::firstStart(QSize(3840, 2120)).scale, 2);
    EXPECT_EQ(DisplaySettings::firstStart(nullptr), DisplaySettings::Mode{});
}

TEST(StartPainting, TheDisplayPaintsBeforeTheControlPanelWhichStillShowsInItsTurn) {
    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    LoadedSystem system;
    std::vector<QWidget*> painted;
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

    system.windows.paintDisplayFirst();
    system.start();
    system.form.show();
    EXPECT_TRUE(panelShownAtSettings);
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    QWidget* display = &system.form;
    QWidget* panel = &system.panel;
    const auto first = [&](QWidget* w) { return std::find(painted.begin(), painted.end(), w); };
    ASSERT_NE(first(display), painted.end());
    ASSERT_NE(first(panel), painted.end());
    EXPECT_LT(first(display), first(panel));
    EXPECT_TRUE(system.panel.updatesEnabled());
}

} // namespace
