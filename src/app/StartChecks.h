#pragma once

#include <QByteArray>
#include <QString>

/// What the machine or the program's place lacks for a normal run, told at
/// the start before any window is built, on standard error and, when a
/// person waits, in a box.
namespace StartChecks {

/// The settings file a run takes instead of the one beside the program, and
/// the note that says why; both empty when the one beside the program serves.
struct SettingsPlace {
    QString settingsFile;
    QString note;
};

/// Given the program's path as the system names it, byte for byte, and the
/// user's configuration folder: where the settings go when the path cannot
/// be named as text.
SettingsPlace settingsPlaceFor(const QByteArray& programPath, const QString& configFolder);

/// The running program's path, byte for byte; empty when the system does
/// not tell it.
QByteArray programPath();

/// Writes note to standard error; shows it in a box too when showBox and a
/// person waits on the run.
void tell(const QString& note, const QString& title, bool showBox);

/// The checks of a start: a face for Japanese, and a program folder whose
/// name the settings can use (only when the run names no settings file of
/// its own). Called once the application object and its name exist.
void run(bool settingsFileGiven);

} // namespace StartChecks
