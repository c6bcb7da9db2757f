#pragma once

#include "audio/output/MediaControl.h"
#include "audio/speech/SpeechEngine.h"
#include "ui/announce/Announcements.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

// A speech engine that records what the announcements ask of it, and the
// guard that puts it behind Announcements's seam.

namespace tapetest {

struct SpeechLog {
    std::vector<QString> calls;       ///< "stop", "speak:TEXT", "status", "adjust:TITLE"
    std::vector<QString> spoken;      ///< texts of the speak calls only
    std::vector<size_t> mediaAtSpeak; ///< media commands sent before each speak
    int32_t statusAfterSpeak = speech::status::kSpeaking;
    bool failSpeak = false;
    bool failStop = false;
    QPointer<QWidget> adjustOwner;
    bool released = false;
    std::vector<QStringList> prepared; ///< texts of each prepare call
    speech::Readings readings;         ///< the readings set last
};

class RecordingEngine final : public speech::SpeechEngine {
public:
    explicit RecordingEngine(std::shared_ptr<SpeechLog> log) : m_log(std::move(log)) {}
    ~RecordingEngine() override { m_log->released = true; }
    bool Speak(const QString& text) override {
        m_log->calls.push_back(QStringLiteral("speak:") + text);
        m_log->spoken.push_back(text);
        m_log->mediaAtSpeak.push_back(sound::MediaControl::instance().log().size());
        return !m_log->failSpeak;
    }
    bool Stop() override {
        m_log->calls.push_back(QStringLiteral("stop"));
        return !m_log->failStop;
    }
    bool GetStatus(int32_t& value) override {
        m_log->calls.push_back(QStringLiteral("status"));
        value = m_log->statusAfterSpeak;
        return true;
    }
    bool AdjustDialog(QWidget* owner, const QString& title) override {
        m_log->calls.push_back(QStringLiteral("adjust:") + title);
        m_log->adjustOwner = owner;
        return true;
    }
    void prepare(const QStringList& texts) override { m_log->prepared.push_back(texts); }
    void setReadings(const speech::Readings& readings) override { m_log->readings = readings; }

private:
    std::shared_ptr<SpeechLog> m_log;
};

/// Installs the recording engine (or none: no speech on this machine) and an
/// operating system name on tape for the lifetime of the guard.
struct ScopedSpeech {
    std::shared_ptr<SpeechLog> log = std::make_shared<SpeechLog>();
    Announcements::Announcer& tape;
    explicit ScopedSpeech(Announcements::Announcer& on, bool engineAvailable = true,
                          QString os = QStringLiteral("Debian"))
        : tape(on) {
        tape.setOsInfoSource([os] { return os; });
        if (engineAvailable) {
            tape.setEngineFactory([l = log] { return std::make_unique<RecordingEngine>(l); });
        } else {
            tape.setEngineFactory([] { return std::unique_ptr<speech::SpeechEngine>(); });
        }
    }
    ~ScopedSpeech() {
        tape.releaseSpeechObject();
        tape.setEngineFactory({});
        tape.setOsInfoSource({});
    }
    ScopedSpeech(const ScopedSpeech&) = delete;
    ScopedSpeech& operator=(const ScopedSpeech&) = delete;

    std::vector<QString> takeSpoken() {
        std::vector<QString> s = std::move(log->spoken);
        log->spoken.clear();
        log->calls.clear();
        log->mediaAtSpeak.clear();
        return s;
    }
};

} // namespace tapetest
