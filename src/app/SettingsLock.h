#pragma once

#include <QString>
#include <cstdio>
#include <memory>

class QLockFile;

/// One run at a time keeps a settings file. A lock beside it (the settings
/// file's name and ".lock", a QLockFile) is held from the start of the run
/// to its end, so that a second run on the same file is told so at its
/// start, instead of overwriting the first run's settings at its end. A lock
/// left by a run that ended without giving it back (a crash, a kill) is taken
/// over; one that cannot be made at all (a folder the user may not write)
/// stops nothing.
class SettingsLock {
public:
    /// How the run goes on.
    enum class Start {
        Keeps,         ///< as ever: no other run has the settings file
        WithoutSaving, ///< another run has it; this one keeps no settings
        End,           ///< another run has it, and the operator chose to end
    };
    /// Who answers at the start.
    enum class Asking {
        Operator, ///< a person: a message box asks
        Nobody,   ///< an automatic run, which waits for no one
    };

    SettingsLock();
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    /// Takes the lock of the settings file at settingsFile for the life of
    /// this object. When another running program holds it, the operator is
    /// asked whether to run without saving settings or to end; with nobody to
    /// ask, a note goes to note instead and the run goes on. A run that goes
    /// on without saving is set to keep no settings
    /// (Settings::setKeepsSettings). A run nobody is asked for never holds
    /// the lock. (A capture, which keeps no settings, does not take it.)
    Start take(const QString& settingsFile, Asking asking, std::FILE* note = stderr);

    /// The lock file of a settings file.
    static QString lockPath(const QString& settingsFile);
    /// The question of the message box; pid is the holder's, 0 when unknown.
    static QString question(const QString& settingsFile, qint64 pid);
    /// The note of a run nobody is asked for, without its line end.
    static QString note(const QString& settingsFile, qint64 pid);

private:
    std::unique_ptr<QLockFile> m_lock;
};
