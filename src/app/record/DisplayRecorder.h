#pragma once

#include "audio/record/Recording.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DisplayPicture;
class DisplayWindow;
class QTimer;

namespace sound {
class Mixer;
}

/// 録画: the display, as grab gives it, and the program's own sound recorded
/// into a video file while the run goes on. A timer looks several times a
/// frame whether a picture is due; the encoding runs on its own thread.
class DisplayRecorder final : public QObject {
    Q_OBJECT
public:
    /// Where the report of a recording goes.
    enum class Telling {
        Box,     ///< a message box: a recording the user started from the menu
        Terminal ///< standard error: a recording the command line asked for
    };

    DisplayRecorder(std::function<QImage()> grab, sound::Mixer& mixer, QObject* parent = nullptr);
    /// Records display: each picture as a capture of it shows, rendering
    /// only what changed since the picture before.
    DisplayRecorder(DisplayWindow& display, sound::Mixer& mixer, QObject* parent = nullptr);
    ~DisplayRecorder() override;

    /// Starts recording into path (MP4, or WebM by its suffix). False, and
    /// the user told why, when it could not start.
    bool start(const QString& path, Telling telling = Telling::Box);
    /// Ends the recording and tells the user how it went: its length, and
    /// the pictures late or dropped. Nothing while none runs. At the end of
    /// the program the report goes to standard error: no box may hold an
    /// ending that a signal asked for.
    void stop(bool programEnding = false);
    bool isRecording() const { return m_recording.isRecording(); }

    /// One look of the timer: a picture when one is due; a recording whose
    /// writing failed (a full disk) is ended and the user told. Tests call
    /// it with their own clock.
    void tick();

    record::Recording& recording() { return m_recording; }

    /// The report of the recording that ended last.
    const record::RecordingReport& lastReport() const { return m_last; }

signals:
    void recordingChanged(bool recording);

private:
    void tell(const QString& text, bool problem) const;

    std::function<record::Frame()> m_grab;
    DisplayPicture* m_picture = nullptr; // with a display only
    record::Recording m_recording;
    QTimer* m_timer = nullptr;
    Telling m_telling = Telling::Box;
    record::RecordingReport m_last;
};
