#pragma once

#include <QImage>
#include <QString>

class DisplayWindow;

/// Writes image to path as a PNG through the project's writer
/// (platform::FileSet): a failure keeps the file that was there. False when
/// the image could not be encoded or written.
bool writePng(const QImage& image, const QString& path);

/// What lies outside the unit's shape in a picture of the display.
enum class Outside {
    AsShown,     ///< as the window shows it: the key colour, or the picture's corners
    Transparent, ///< alpha 0, for a picture to lay over another
};

/// The display as it shows now, at its scale (in full screen the unit
/// without the field around it).
QImage captureUnit(DisplayWindow& display, Outside outside = Outside::AsShown);
