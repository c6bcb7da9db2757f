/*
 * Runs one recording at a time: a timer, going only while it lasts, hands m_grab to the recording
 * at each look. With a display, m_grab draws on a DisplayPicture that is started before the first
 * picture and stopped after the last; with a caller's own function there is none, hence the null
 * checks. A failed recording is noticed at the next look and ended through the same stop() as any
 * other.
 */
#include "app/record/DisplayRecorder.h"

#include "app/record/DisplayPicture.h"

#include "ui/common/MsgBox.h"

#include <QTimer>
#include <cstdio>

namespace {

/// Three looks a frame: a late timer still catches its picture's turn.
constexpr int kLookMs = 5;

} // namespace

DisplayRecorder::DisplayRecorder(std::function<QImage()> grab, sound::Mixer& mixer, QObject* parent)
    : QObject(parent), m_grab(std::move(grab)), m_recording(mixer) {
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kLookMs);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

DisplayRecorder::DisplayRecorder(DisplayWindow& display, sound::Mixer& mixer, QObject* parent)
    : DisplayRecorder(std::function<QImage()>(), mixer, parent) {
    m_picture = new DisplayPicture(display, this);
    m_grab = [this] {
        // Taken in a statement of its own, because take() sets the change that lastChange() then
        // gives.
        QImage picture = m_picture->take();
        return record::Frame(std::move(picture), m_picture->lastChange());
    };
}

// A recording still running is closed with the program: the file stays
// whole.
DisplayRecorder::~DisplayRecorder() {
    m_timer->stop();
    if (m_recording.isRecording()) {
        m_last = m_recording.stop();
    }
}

bool DisplayRecorder::start(const QString& path, Telling telling) {
    if (m_recording.isRecording()) {
        return false;
    }
    m_telling = telling;
    if (m_picture != nullptr) {
        m_picture->start();
    }
    // The first picture is grabbed before the recording starts, and is a whole capture, as the
    // picture's start() has just asked.
    if (!m_recording.start(path, m_grab().picture)) {
        if (m_picture != nullptr) {
            m_picture->stop();
        }
        tell(QStringLiteral("録画を始められません：") + m_recording.startError(), true);
        return false;
    }
    m_timer->start();
    emit recordingChanged(true);
    return true;
}

void DisplayRecorder::stop(bool programEnding) {
    if (!m_recording.isRecording()) {
        return;
    }
    // Overrides what start() was given, until the next start() sets it again.
    if (programEnding) {
        m_telling = Telling::Terminal;
    }
    m_timer->stop();
    m_last = m_recording.stop();
    if (m_picture != nullptr) {
        m_picture->stop();
    }
    emit recordingChanged(false);
    // Three late pictures without an error still count as a problem, which changes the box's icon
    // but not the terminal's line.
    tell(record::reportText(m_last),
         !m_last.error.isEmpty() || m_last.lateFrames > 0 || m_last.droppedFrames > 0);
}

void DisplayRecorder::tick() {
    if (!m_recording.isRecording()) {
        return;
    }
    if (m_recording.hasFailed()) {
        stop();
        return;
    }
    m_recording.tick(m_grab);
}

void DisplayRecorder::tell(const QString& text, bool problem) const {
    if (m_telling == Telling::Terminal) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    platform::MsgBox(
        text, platform::vbOKOnly + (problem ? platform::vbExclamation : platform::vbInformation),
        QStringLiteral("録画"));
}
