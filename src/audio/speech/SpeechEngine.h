#pragma once

#include "audio/speech/Synthesizer.h"
#include "audio/speech/VoiceSettings.h"
#include "core/announce/Readings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class QWidget;

namespace sound {
class PackedSound;
class SampleFeed;
class Source;
} // namespace sound

/// The speech component of the announcements: text in, a voice on the
/// mixer's "speech" channel out, mixed with the four sound channels.
namespace speech {

/// The mixer channel that speech plays on.
inline const QString kSpeechChannel = QStringLiteral("speech");

/// Values of the status read right after a speak request.
namespace status {
inline constexpr int32_t kIdle = 0;
inline constexpr int32_t kSynthesizing = 1;
inline constexpr int32_t kSpeaking = 2;
/// The last request could not be spoken; the caller stops once more, which
/// puts the engine back to idle.
inline constexpr int32_t kFailed = -1;
} // namespace status

/// The four operations the announcements use, each returning false when the
/// call itself failed, and two hints that an engine may ignore.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    /// Starts speaking text; a synthesis that takes time runs in the
    /// background and the voice starts when it is done.
    virtual bool Speak(const QString& text) = 0;
    /// Cuts off speech in progress and cancels a pending synthesis; harmless
    /// when nothing is being spoken.
    virtual bool Stop() = 0;
    /// One of the status values.
    virtual bool GetStatus(int32_t& value) = 0;
    /// Shows the voice-adjusting dialog, modal, owned by owner.
    virtual bool AdjustDialog(QWidget* owner, const QString& title) = 0;

    /// The texts likely to be spoken next (the route's announcements), to be
    /// synthesised ahead; an empty list lets the engine drop what it holds.
    virtual void prepare(const QStringList& texts) { (void)texts; }
    /// The readings applied to each text before it is synthesised.
    virtual void setReadings(const Readings& readings) { (void)readings; }
};

/// Shows the voice-adjusting dialog modally; true and settings changed on
/// "OK". It offers voices (none: the engine's own only) and, when tryOut is
/// set, "試聴", which speaks with the settings as the dialog shows them. The
/// dialog is a window, so the engines get it handed in and the speech code
/// links no widgets.
using VoiceDialog = std::function<bool(QWidget* owner, const QString& title,
                                       VoiceSettings& settings, std::vector<VoiceChoice> voices,
                                       std::function<void(const VoiceSettings&)> tryOut)>;

/// What the real engines share: the voice settings, the adjusting dialog and
/// playback of synthesised speech on the speech channel.
class PlayingEngine : public SpeechEngine {
public:
    ~PlayingEngine() override;
    bool Stop() override;
    bool GetStatus(int32_t& value) override;
    /// Fails when no dialog was handed in.
    bool AdjustDialog(QWidget* owner, const QString& title) override;

    const VoiceSettings& settings() const { return m_settings; }
    /// Takes new settings; an engine that keeps speech ready renews it.
    void setSettings(const VoiceSettings& s);
    void setVoiceDialog(VoiceDialog dialog) { m_dialog = std::move(dialog); }

protected:
    /// Drops a synthesis still under way; the engine's own part of Stop.
    virtual void cancelPending() {}
    /// Called after the settings have changed.
    virtual void settingsChanged() {}
    /// The voices the dialog offers.
    virtual std::vector<VoiceChoice> voiceChoices() const { return {}; }
    /// Speaks a sample with trial settings ("試聴"); none when it cannot.
    virtual bool canTryOut() const { return false; }
    virtual void tryOut(const VoiceSettings& trial) { (void)trial; }
    /// Plays speech on the speech channel at volume percent; the status
    /// follows.
    void play(const Utterance& speech, int volume);
    /// Plays speech still being synthesised, as it grows.
    void play(std::shared_ptr<const sound::SampleFeed> speech, int volume);
    /// Plays speech kept packed, unpacked as it plays.
    void play(std::shared_ptr<const sound::PackedSound> speech, int volume);
    void setStatus(int32_t s) { m_status = s; }
    int32_t statusValue() const { return m_status; }

private:
    /// Starts source on the speech channel; a null source fails the request.
    void start(std::unique_ptr<sound::Source> source);

    VoiceSettings m_settings;
    VoiceDialog m_dialog;
    int32_t m_status = status::kIdle;
    uint64_t m_voice = 0;
};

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
/// The memory holds the route's speech (up to kCacheBudgetBytes, counted
/// packed: it is kept losslessly compressed) and the few texts spoken last
/// outside it.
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
    /// Bytes of speech held in memory, as packed.
    size_t cachedBytes() const;
    /// What the same speech would take as plain 16-bit samples.
    size_t cachedSampleBytes() const;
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
    std::vector<VoiceChoice> voiceChoices() const override { return voices(); }
    bool canTryOut() const override { return true; }
    /// Speaks kTryOutText.
    void tryOut(const VoiceSettings& trial) override;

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
        std::shared_ptr<const sound::PackedSound> speech;
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
        /// A press's synthesis as far as it has come, while it runs.
        std::shared_ptr<sound::SampleFeed> feed;
    };

    Key keyOf(const QString& text, const VoiceSettings& s) const;
    void renew();
    void work(bool urgentOnly);
    /// Wakes the workers for queued syntheses, starting them the first time.
    void wakeWorkers();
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
    bool m_inPieces = false;            // the output keeps real time: a press may start ahead
    std::vector<std::thread> m_workers; // made and joined on the user-interface thread

    // User-interface thread only.
    QStringList m_routeTexts;
    Readings m_readings = Readings::standard();
    std::set<Key> m_routeKeys;
    std::deque<Key> m_extras;
    std::optional<Key> m_wanted;
    std::optional<Key> m_growing; // playing while its synthesis goes on
};

} // namespace speech
