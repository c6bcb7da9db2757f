#pragma once

#include <QImage>
#include <future>

/// The model 417 panel picture, drawn by code: the black panel with its light
/// rounded border, "次は" and the grey field of the stop-name strip, the note
/// on children's fares, the vertical legend "整理券／運賃", and the thirty
/// positions, each a dark ticket-number slot above a grey field of unlit "888".
namespace PanelPicture {

/// A new picture, 652 x 302 pixels.
QImage make();

/// The picture drawn on a thread of its own while the start builds the
/// windows: its fonts and glyphs are the start's slowest drawing. The display
/// window takes it (take()). The drawing uses the application's fonts, so
/// this is made after the application object and goes before it; it waits
/// for a drawing still under way.
class DrawnAhead {
public:
    DrawnAhead();
    ~DrawnAhead();
    DrawnAhead(const DrawnAhead&) = delete;
    DrawnAhead& operator=(const DrawnAhead&) = delete;

private:
    friend QImage take();
    std::future<QImage> m_picture;
};

/// The picture drawn ahead, the first time one is asked for while it is
/// there; else a new one.
QImage take();

} // namespace PanelPicture
