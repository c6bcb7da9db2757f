#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <optional>
#include <vector>

class DisplayWindow;

/// The display as a capture of it shows (captureUnit), taken again and
/// again for a recording at a fraction of a capture's cost: a kept picture
/// in which only what the display painted since the last one is rendered
/// anew. Mostly that is the stop-name strip alone, a sixth of the display.
///
/// What the display paints is seen in its paint events (an application-wide
/// filter while watching), and what it has still to paint is painted before
/// each picture, so that the picture is the display's present. A display not
/// on the screen paints nothing: it is captured whole then, as before.
class DisplayPicture final : public QObject {
public:
    explicit DisplayPicture(DisplayWindow& display, QObject* parent = nullptr);
    ~DisplayPicture() override;

    /// Starts watching the display's painting; the next picture is a whole
    /// capture.
    void start();
    /// Stops watching and lets the pictures go.
    void stop();

    /// The display now, as captureUnit gives it. The image handed out is
    /// never written again: its memory is used anew only once no one holds
    /// it any more.
    QImage take();

    /// Where the picture take() gave last differs from the one it gave
    /// before (in the picture's pixels); nothing when that is not known (a
    /// whole capture).
    const std::optional<QRegion>& lastChange() const { return m_lastChange; }

    /// Pictures taken by rendering only a part of the display, since start():
    /// for measurements, and for tests that the cheap way is taken.
    int partialPictures() const { return m_partial; }

    /// A whole capture of the display whose painting is not taken for the
    /// display's own (any other capture's is: it is seen as a change).
    QImage wholeCapture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A picture handed out before and kept for its memory, with where it
    /// differs from the kept picture.
    struct Spare {
        QImage image;
        QRegion stale; // in the picture's coordinates
    };

    /// The kept picture in an image that nobody else holds: one handed out
    /// before when one is free, brought up to date where it is stale.
    QImage handOut(const QRegion& changed);

    DisplayWindow& m_display;
    bool m_watching = false;
    bool m_rendering = false; // our own rendering: its paint events are ours
    bool m_whole = true;
    QRect m_unit;
    QRegion m_painted; // in the display's coordinates, since the last picture
    QImage m_kept;     // held here alone, so that rendering into it copies nothing
    QImage m_last;     // handed out last
    std::vector<Spare> m_spares;
    std::optional<QRegion> m_lastChange;
    int m_partial = 0;
};
