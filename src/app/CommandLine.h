#pragma once

#include "core/platform/Version.h"

#include <QString>
#include <QStringList>

/// The program's command line: what a run is asked to do beyond the unit's
/// own start.
namespace CommandLine {

/// What the options ask of this run; empty texts ask nothing.
struct Request {
    QString dataFolder;   ///< --data: the fare folder for this run only
    QString route;        ///< --route: digits as the keypad takes them
    QString section;      ///< --section: with --route only
    QString settingsFile; ///< --settings: the settings file of this run
    QString captureFile;  ///< --capture: a PNG of the display, then the end
    /// --capture-all: a folder that gets a PNG of the display at every stop
    /// of the route (N-001.png, ...), then the end
    QString captureFolder;
    /// --transparent: the captures with alpha 0 outside the unit's shape
    bool transparent = false;
    /// --edit: the route editor opened at the start, on a route number of the
    /// fare folder (digits) or a fare file (N.hy3)
    QString editTarget;
    /// --auto: the route of --route run by itself from its first stop; the
    /// program ends when the run reaches the last stop
    bool autoRun = false;
    int autoSpeed = 1;    ///< --speed: 1, 2, 5 or 10 times
    int autoInterval = 0; ///< --interval: seconds a stop is held; 0 the timetable
    /// --record: the display and the program's sound recorded into a video
    /// file (MP4, or WebM by its suffix) from the start to the end of the run
    QString recordFile;
};

/// The command line read: a run with its request, or an end right away with
/// the text to print and the exit code (0 for --help and --version, 2 for a
/// mistake, whose text then goes to standard error with the usage).
struct Parsed {
    bool run = true;
    Request request;
    int exitCode = 0;
    QString text;
    bool toStandardError = false;
};

/// Reads arguments (the program's name first, as QCoreApplication gives them).
Parsed parse(const QStringList& arguments);

/// The program's version, as --version and the version window give it.
inline constexpr const char* kVersion = platform::kVersion;

} // namespace CommandLine
