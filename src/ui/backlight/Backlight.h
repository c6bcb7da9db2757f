#pragma once

#include "core/platform/RunError.h"

#include "core/platform/OleColor.h"

#include <QImage>
#include <QSize>
#include <QString>

class DisplayWindow;

/// The backlight of the unit: which panel picture a state shows, how a user
/// picture is loaded and how a failure is told to the operator.
namespace Backlight {

/// Backlight states, the index of the control panel's Option4 buttons.
enum State : int { Off = 0, On1 = 1, On2 = 2 };

/// The result of loading a user panel picture.
struct PictureLoad {
    QImage image;        ///< null unless the load succeeded
    int errorNumber = 0; ///< 0 on success
};

/// Loads a panel picture (BMP, GIF, JPEG, PNG and the other formats Qt reads).
/// A file that exists but cannot be read is 75; a path whose folder is gone is
/// 76; a readable file that is no picture is 481.
PictureLoad loadPanelPicture(const QString& path);

/// The grey the display window shows where a small panel picture leaves it
/// bare.
constexpr platform::OleColor kWindowGrey = 0xC0C0C0;

/// What the display window shows for a panel picture: the picture at the
/// top-left at its own size, cut off at the right and bottom when it is larger
/// than the window, kWindowGrey around it when it is smaller.
QImage onPanel(const QImage& picture, QSize windowSize);

/// Sets the text colour of the thirty ticket-number labels.
void setLabelColour(DisplayWindow& display, platform::OleColor colour);

/// The text of the error box of a failed backlight change.
QString errorText(int errorNumber);

/// Title of that box.
inline const QString kErrorTitle = QStringLiteral("エラー");

} // namespace Backlight
