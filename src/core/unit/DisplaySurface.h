#pragma once

#include "core/platform/OleColor.h"
#include "core/settings/OptionRecords.h"
#include "core/unit/UnitModel.h"

#include <QString>
#include <QVariant>

/// The look of the fare cells and the stop-name strip, as the options give
/// it. Every field is applied; a style is built whole from its source.
struct DisplayStyle {
    /// The cells (fare and clock): background, unlit and lit segments.
    platform::OleColor cellBack = 0;
    platform::OleColor cellUnlit = 0;
    platform::OleColor cellLit = 0;
    /// The strip: background, name, the faces of the name (see
    /// strip::faceForName; -1 when the options list has nothing chosen) and
    /// bold.
    platform::OleColor stripBack = 0;
    platform::OleColor stripText = 0;
    int fontMode = 0;
    bool fontBold = false;
    /// The "次は" prefix: its mode (0 none, 1 with a smaller "は", 2 both the
    /// same size), colour, faces (see strip::faceForPrefix) and bold.
    int tsugiwaMode = 0;
    platform::OleColor tsugiwaColour = 0;
    int tsugiwaFontMode = 0;
    bool tsugiwaBold = false;

    bool operator==(const DisplayStyle&) const = default;
};

/// The style of the options' records of the cells and the strip: a bold
/// switch counts when its box is checked (1, not the grayed 2).
DisplayStyle displayStyle(const Settings::DegitInfo& degits, const Settings::ChimeiInfo& chimei);

/// What drives the fare display: its fare cells, its stop-name strip and
/// their look. The display window implements it; the fare run and a test
/// show stops through it without knowing a widget.
class DisplaySurface {
public:
    virtual ~DisplaySurface() = default;

    /// The unit shown: its number of fare cells and their places.
    virtual const UnitModel& unit() const = 0;

    /// Fare cell 1..fareCells shows value, a number or a text, after the
    /// cell's zero rule, zero fill and shift; a wider value shows its last
    /// digits. Another cell number is ignored.
    virtual void setCell(int cell, const QVariant& value) = 0;
    /// Fare cell 1..fareCells dark, every segment unlit, until it is next
    /// given a value. Another cell number is ignored.
    virtual void blankCell(int cell) = 0;
    /// Every fare cell dark.
    virtual void blankAllCells() = 0;
    /// The lamp test: every segment of every fare cell lit, until the cells
    /// are next given values.
    virtual void lampTest() = 0;

    /// The "次は" mode the strip keeps for the names it is given (0 none, 1
    /// with a smaller "は", 2 both the same size).
    virtual void setTsugiwaMode(int mode) = 0;
    /// Shows a stop name, with the strip's "次は" mode or without any
    /// prefix; without it the strip still keeps its mode for later names. A
    /// name wider than the strip scrolls until the next name.
    virtual void setStopName(const QString& name, bool withTsugiwa) = 0;
    /// The strip empty; a running scroll stops.
    virtual void clearStopName() = 0;
    /// The scroll of a long name: Speed/200 pixels a pass, and the
    /// milliseconds the name rests at its start before each run.
    virtual void setScrollPace(int speed, int startWaitMs) = 0;

    /// The clock of a unit that has one: running (and showing the time, on a
    /// unit whose clock is shown), or stopped with its cells blank.
    virtual void setClockRunning(bool running) = 0;

    /// Colours and faces of the cells and the strip; the strip's background
    /// clears the name shown.
    virtual void applyStyle(const DisplayStyle& style) = 0;
};
