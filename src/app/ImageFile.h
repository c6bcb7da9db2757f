#pragma once

#include <QImage>
#include <QString>

/// Writes image to path as a PNG through the project's writer
/// (platform::FileSet): a failure keeps the file that was there. False when
/// the image could not be encoded or written.
bool writePng(const QImage& image, const QString& path);
