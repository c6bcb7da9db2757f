#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

/// Button and icon flags of a message box, combined by addition.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};

/// What the operator pressed.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

/// Title of every message box that has none of its own.
inline const QString kAppTitle = QStringLiteral("ミモザRaz4");

/// One message box as the system asked for it.
struct MsgBoxCall {
    QString prompt;
    int style = vbOKOnly;
    QString title; ///< already defaulted to kAppTitle when none was given
};

/// Shows a modal message box and returns the button pressed. Every message of
/// the system goes through here so that tests can read it and answer it.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

/// How wide a box's lines of text may be on a screen screenWidth pixels
/// wide, its text drawn at zoom (zoom::current()): the smaller of half the
/// screen and a width that holds as many characters at every zoom, less the
/// room of the icon and the margins.
int boxTextWidth(int screenWidth, int zoom);

/// Replaces the real boxes: the handler sees each call and returns the answer.
/// An empty handler restores the real boxes.
using MsgBoxHandler = std::function<int(const MsgBoxCall&)>;
void setMsgBoxHandler(MsgBoxHandler handler);

/// A run that no person watches, such as a capture from a script: from now
/// on a box and a companion dialog show nothing and wait for nobody. A box
/// writes its title and text to standard error and is answered as if it had
/// been closed (OK, or No or Cancel where it has them); the calls so answered
/// are counted, so that the run can tell it did not go as asked. A handler
/// set by a test still comes first.
void setNobodyWaits(bool on);
bool nobodyWaits();

/// Writes what a dialog would have asked to standard error and counts it, in
/// a run that nobody waits on.
void tellNobodyWaits(const QString& title, const QString& text);

/// The boxes and dialogs answered without a person since the mode was set.
int unansweredCount();

} // namespace platform
