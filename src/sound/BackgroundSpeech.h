#pragma once

#include "sound/SpeechEngine.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace speech {

/// The sentence "試聴" speaks.
inline const QString kTryOutText =
    QStringLiteral("次は、駅前です。お降りの方は、ボタンを押してお知らせください。");

/// A speech engine that synthesises on worker threads and keeps what it has
/// synthesised in memory, keyed by the text as synthesised (readings
/// applied), the voice, pace, pitch and volume.
///
/// prepare() has the route's announcements synthesised in the background, a
/// few at a time, so that a press speaks from memory; a text that is not
/// ready is synthesised at once, ahead of the others. A change of the
/// settings or the readings renews the route's speech in the background.
/// The memory holds the route's speech (up to kCacheBudgetBytes) and the
/// few texts spoken last outside it.
class BackgroundEngine : public QObject, public PlayingEngine {
    Q_OBJECT
public:
    /// About eleven minutes of speech at 48 kHz.
    static constexpr size_t kCacheBudgetBytes = size_t{64} << 20;
    /// Texts outside the route kept after they were spoken (the "試聴"
    /// sentence, say).
    static constexpr size_t kMaxExtraTexts = 2;

    explicit BackgroundEngine(std::shared_ptr<Synthesizer> synthesizer);
    ~BackgroundEngine() override;

    bool Speak(const QString& text) override;
    bool AdjustDialog(QWidget* owner, const QString& title) override;
    void prepare(const QStringList& texts) override;
    void setReadings(const Readings& readings) override;

    /// Speaks text with settings s in place of the engine's own.
    void speakWith(const QString& text, const VoiceSettings& s);

    /// True while a Speak waits for its synthesis.
    bool isSynthesizing() const { return m_wanted.has_value(); }
    /// Syntheses queued or running.
    int pendingSyntheses() const;
    /// True when text is in memory for the current settings and readings.
    bool isReady(const QString& text) const;
    /// Bytes of speech held in memory.
    size_t cachedBytes() const;
    std::vector<VoiceChoice> voices() const { return m_synth->voices(); }
    const Readings& readings() const { return m_readings; }

signals:
    /// The synthesis that a Speak waited for has ended: ok when its voice
    /// has started.
    void synthesisFinished(bool ok);
    /// Some synthesis has ended (delivered on the user-interface thread).
    void synthesized();

protected:
    void cancelPending() override;
    void settingsChanged() override { renew(); }

private:
    struct Key {
        QString text; // as synthesised
        QString voice;
        int speed = 0;
        int pitch = 0;
        int volume = 0;
        bool operator<(const Key& o) const;
        bool operator==(const Key& o) const;
        bool sameSound(const Key& o) const; // all but the volume
    };
    enum class State { Queued, Running, Ready, Failed };
    struct Entry {
        State state = State::Queued;
        std::shared_ptr<const Utterance> speech;
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    };

    Key keyOf(const QString& text, const VoiceSettings& s) const;
    void renew();
    void work(bool urgentOnly);
    Q_INVOKABLE void takeFinished();
    void delivered(const Key& key);
    void dropExtras();
    /// Removes an entry, cancelling its synthesis; the lock is held.
    void eraseLocked(std::map<Key, Entry>::iterator it);

    std::shared_ptr<Synthesizer> m_synth;

    // Shared with the workers.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<Key, Entry> m_entries;
    std::deque<Key> m_urgent;     // texts a press waits for
    std::deque<Key> m_background; // the route's texts, in order
    std::vector<Key> m_finished;  // ended, not yet delivered
    size_t m_bytes = 0;
    bool m_quit = false;
    std::vector<std::thread> m_workers;

    // User-interface thread only.
    QStringList m_routeTexts;
    Readings m_readings = Readings::standard();
    std::set<Key> m_routeKeys;
    std::deque<Key> m_extras;
    std::optional<Key> m_wanted;
};

} // namespace speech
