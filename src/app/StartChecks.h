#pragma once

#include <QString>

/// What the machine or the program's place lacks for a normal run, told at
/// the start before any window is built, on standard error and, when a
/// person waits, in a box.
namespace StartChecks {

/// Writes note to standard error; shows it in a box too when showBox and a
/// person waits on the run.
void tell(const QString& note, const QString& title, bool showBox);

/// The checks of a start: a face for Japanese. Called once the application
/// object exists.
void run();

} // namespace StartChecks
