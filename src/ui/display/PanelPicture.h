#pragma once

#include <QImage>

/// The model 417 panel picture, drawn by code: the black panel with its light
/// rounded border, "次は" and the grey field of the stop-name strip, the note
/// on children's fares, the vertical legend "整理券／運賃", and the thirty
/// positions, each a dark ticket-number slot above a grey field of unlit "888".
namespace PanelPicture {

/// A new picture, 652 x 302 pixels.
QImage make();

} // namespace PanelPicture
