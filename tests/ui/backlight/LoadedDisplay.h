#pragma once

#include "support/Fixtures.h"
#include "support/LoadedSystem.h"
#include "support/ScriptedCompanion.h"
#include "ui/display/DisplayWindow.h"
#include "ui/options/OptionsDialog.h"
#include "ui/panel/ControlPanel.h"
#include "ui/settings/SettingsStore.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

/// The display window after its load: the control panel shown and loaded,
/// the options dialog at its defaults plus the model defaults. Message boxes
/// and companion dialogs are scripted, the clock stands still.
class LoadedDisplay : public ::testing::Test {
protected:
    LoadedDisplay() {
        system.start();
        form.show();
    }

    QLabel* label(int n) const { return form.ticketLabels[static_cast<size_t>(n)]; }
    QColor labelColour(int n) const { return label(n)->palette().color(QPalette::WindowText); }

    /// What the window shows, control by control, as the screen would.
    QImage shot() { return form.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    /// Gives each backlight state a built-in picture of its own, one colour
    /// each, so that a pixel tells which one shows.
    void distinctBuiltInPictures() {
        for (size_t i = 0; i < builtIn.size(); ++i) {
            QImage picture(form.size(), QImage::Format_RGB32);
            picture.fill(builtIn[i]);
            form.panelPictures[i] = QPixmap::fromImage(picture);
        }
    }

    ScopedManualClock clock;
    ScopedMsgBoxes boxes;
    ScopedCompanion companionGuard;
    ScriptedCompanion& scripted = companionGuard.lib;
    LoadedSystem system;
    DisplayWindow& form = system.form;
    ControlPanel* panel = &system.panel;
    OptionsDialog& opt = system.opt;
    const std::array<QColor, 3> builtIn{QColor(200, 30, 30), QColor(30, 200, 30),
                                        QColor(30, 30, 200)};
};

/// A point of the window that no control covers: the panel picture shows.
inline const QPoint kBarePoint(5, 5);
