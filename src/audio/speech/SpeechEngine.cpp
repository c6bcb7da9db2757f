/*
 * Turns text into speech on the mixer's speech channel and remembers what was synthesised. A
 * request becomes a key; a ready entry plays at once, otherwise the key goes to the urgent queue
 * and a worker synthesises it. Workers leave ended keys in m_finished and post takeFinished, so
 * playback, status and signals are handled on the engine's own thread. The entries, queues and
 * byte count are shared under m_mutex, while the wanted, growing and route keys belong to the
 * engine's thread and are used without it. Each entry's cancel flag both stops a synthesis and
 * tells a worker whether the entry is still the one it started on.
 */
#include "audio/speech/SpeechEngine.h"

#include "audio/output/Decoders.h"
#include "audio/output/Mixer.h"
#include "core/platform/Heap.h"

#include <QMetaObject>
#include <algorithm>
#include <tuple>

namespace speech {

// The derived part is already destroyed here, so a call to Stop would reach only the empty
// cancelPending of this class. BackgroundEngine has joined its workers by this point.
PlayingEngine::~PlayingEngine() {
    if (m_voice != 0) {
        sound::Mixer::instance().take(kSpeechChannel);
    }
}

bool PlayingEngine::Stop() {
    cancelPending();
    if (m_voice != 0) {
        sound::Mixer::instance().take(kSpeechChannel);
        m_voice = 0;
    }
    m_status = status::kIdle;
    return true;
}

// The end of a voice is noticed only when somebody asks: the mixer is polled here, and speaking
// turns into idle. A failed status stays until a Stop or another request replaces it.
bool PlayingEngine::GetStatus(int32_t& value) {
    if (m_status == status::kSpeaking && !sound::Mixer::instance().isSounding(m_voice)) {
        m_status = status::kIdle;
    }
    value = m_status;
    return true;
}

// The result tells whether the dialog could be shown, not whether it was accepted: cancelling
// returns true as well and leaves the settings alone. The dialog edits a copy.
bool PlayingEngine::AdjustDialog(QWidget* owner, const QString& title) {
    if (!m_dialog) {
        return false;
    }
    VoiceSettings s = m_settings;
    const std::vector<VoiceChoice> choices = voiceChoices();
    std::function<void(const VoiceSettings&)> trial;
    if (canTryOut()) {
        trial = [this](const VoiceSettings& t) { tryOut(t); };
    }
    if (m_dialog(owner, title, s, choices, trial)) {
        // The list shows the default voice first; kept as the default, it
        // is the same speech as before.
        if (m_settings.voice.isEmpty() && !choices.empty() && s.voice == choices.front().id) {
            // An empty voice stands for the default. Storing the explicit id instead would change
            // every key, and the whole route would be synthesised again for the same sound.
            s.voice.clear();
        }
        setSettings(s);
    }
    return true;
}

// Compares after clamping, so a value out of range that clamps to the current one counts as no
// change and does not set off a renewal.
void PlayingEngine::setSettings(const VoiceSettings& s) {
    const VoiceSettings c = s.clamped();
    if (c == m_settings) {
        return;
    }
    m_settings = c;
    settingsChanged();
}

void PlayingEngine::play(const Utterance& speech, int volume) {
    auto feed = std::make_shared<sound::SampleFeed>(speech.rate);
    feed->append(speech.samples.data(), speech.samples.size());
    // Marks the feed as complete before it is played, since nothing will be appended to it later.
    feed->finish();
    play(std::move(feed), volume);
}

namespace {

/// The gain that plays 16-bit speech at volume percent.
float gainOf(int volume) {
    constexpr float kFullScale = 32768.0f;
    // Folds the scaling of 16-bit samples into the volume: at kVolumeMax the gain is 1/32768, so a
    // sample of 16384 comes out as 0.5.
    return static_cast<float>(volume) / static_cast<float>(VoiceSettings::kVolumeMax) / kFullScale;
}

} // namespace

void PlayingEngine::play(std::shared_ptr<const sound::SampleFeed> speech, int volume) {
    const int outRate = sound::Mixer::instance().sampleRate();
    // Without an output rate there is nothing to convert to; the null source makes start report
    // the request as failed.
    start(outRate > 0 ? sound::makeFeedSource(std::move(speech), gainOf(volume), outRate)
                      : nullptr);
}

void PlayingEngine::play(std::shared_ptr<const sound::PackedSound> speech, int volume) {
    const int outRate = sound::Mixer::instance().sampleRate();
    start(outRate > 0 ? sound::makePackedSource(std::move(speech), gainOf(volume), outRate)
                      : nullptr);
}

void PlayingEngine::start(std::unique_ptr<sound::Source> source) {
    sound::Mixer& mixer = sound::Mixer::instance();
    if (!source) {
        m_status = status::kFailed;
        return;
    }
    m_voice = mixer.start(kSpeechChannel, std::move(source));
    m_status = status::kSpeaking;
}

namespace {

/// Background syntheses beside the one lane kept free for a press; Open
/// JTalk runs as a program per text, so a few can run side by side.
constexpr int kMaxBackgroundWorkers = 3;

/// One line: the program speaks each line of its input as an utterance of
/// its own.
QString oneLine(const QString& text) {
    // Each character is replaced on its own, so a CR LF pair becomes two spaces.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

bool BackgroundEngine::Key::operator<(const Key& o) const {
    return std::tie(text, voice, speed, pitch, volume) <
           std::tie(o.text, o.voice, o.speed, o.pitch, o.volume);
}

bool BackgroundEngine::Key::operator==(const Key& o) const {
    return sameSound(o) && volume == o.volume;
}

// Volume is left out because it is applied as a gain at playback and never reaches the
// synthesizer. renew relies on this to reuse samples after a change of volume.
bool BackgroundEngine::Key::sameSound(const Key& o) const {
    return text == o.text && voice == o.voice && speed == o.speed && pitch == o.pitch;
}

BackgroundEngine::BackgroundEngine(std::shared_ptr<Synthesizer> synthesizer)
    : m_synth(std::move(synthesizer)) {}

void BackgroundEngine::wakeWorkers() {
    // Started with the first synthesis: a run that speaks nothing (a
    // capture) makes no thread for it. Before they start nothing else reads
    // the queues.
    if (m_workers.empty()) {
        if (m_urgent.empty() && m_background.empty()) {
            return;
        }
        // One urgent worker comes on top of these: a parallelism of 8 gives 3 background workers
        // and 4 threads in all, a parallelism of 0 gives 1 and 2.
        const int background = std::clamp(m_synth->parallelism(), 1, kMaxBackgroundWorkers);
        m_workers.emplace_back([this] { work(true); });
        for (int i = 0; i < background; ++i) {
            m_workers.emplace_back([this] { work(false); });
        }
    }
    m_wake.notify_all();
}

BackgroundEngine::~BackgroundEngine() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (auto& [key, entry] : m_entries) {
            // Lets a synthesis under way end early; otherwise the joins below could wait for whole
            // texts to be made.
            entry.cancel->store(true);
        }
    }
    m_wake.notify_all();
    // No worker posts to this object after this, so nothing is delivered
    // to a half-destroyed engine.
    for (std::thread& t : m_workers) {
        t.join();
    }
}

// The readings are applied before the key is built, so new readings give new keys for the texts
// they alter and leave the others' speech valid.
BackgroundEngine::Key BackgroundEngine::keyOf(const QString& text, const VoiceSettings& s) const {
    return Key{oneLine(m_readings.apply(text)), s.voice, s.speed, s.pitch, s.volume};
}

// A worker may still be running for the erased entry. It finds the entry gone, or a newer one with
// another cancel flag, and discards its result. The byte count is corrected here, so entries must
// not be erased from the map directly.
void BackgroundEngine::eraseLocked(std::map<Key, Entry>::iterator it) {
    it->second.cancel->store(true);
    if (it->second.speech) {
        m_bytes -= it->second.speech->bytes();
    }
    m_entries.erase(it);
}

// The lock is held throughout the loop except during synthesis, packing and posting. With
// urgentOnly the worker never picks up route texts, so a press finds a free lane even when all the
// background workers are busy.
void BackgroundEngine::work(bool urgentOnly) {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] {
            return m_quit || !m_urgent.empty() || (!urgentOnly && !m_background.empty());
        });
        if (m_quit) {
            return;
        }
        // Background workers also look at the urgent queue first, so several presses can be served
        // side by side.
        const bool urgent = !m_urgent.empty();
        std::deque<Key>& queue = urgent ? m_urgent : m_background;
        const Key shared = std::move(queue.front());
        queue.pop_front();
        auto it = m_entries.find(shared);
        // A route text pressed while it waits is in both queues. Whichever worker comes first sets
        // it to Running, and the key left in the other queue is skipped here.
        if (it == m_entries.end() || it->second.state != State::Queued) {
            continue; // taken by the other lane, or dropped
        }
        // Only background work is held to the budget; a press is synthesised even when the memory
        // is full. Removing the entry lets a later press create a fresh one.
        if (!urgent && m_bytes >= kCacheBudgetBytes) {
            eraseLocked(it); // the rest of the route is synthesised when pressed
            continue;
        }
        it->second.state = State::Running;
        const bool inPieces = urgent && m_inPieces;
        // Holding the pointer keeps the flag alive after the entry is erased and identifies the
        // entry: one made again under the same key has a different flag.
        const std::shared_ptr<std::atomic<bool>> cancel = it->second.cancel;
        // Strings of the worker's own: nothing it holds while unlocked is
        // shared with the user-interface thread.
        const QString text(shared.text.constData(), shared.text.size());
        // The volume is not passed on; it is applied when the speech is played.
        VoiceSettings s;
        s.voice = QString(shared.voice.constData(), shared.voice.size());
        s.speed = shared.speed;
        s.pitch = shared.pitch;
        lock.unlock();

        auto speech = std::make_shared<Utterance>();
        std::shared_ptr<sound::SampleFeed> feed;
        // A press waits for this one: its first piece plays while the rest
        // is synthesised.
        const auto piece = [&](const Utterance& p) {
            // A feed has one rate, fixed by its first usable piece; empty pieces and pieces of
            // another rate are left out.
            if (p.samples.empty() || p.rate <= 0 || (feed && feed->rate() != p.rate)) {
                return;
            }
            const bool first = feed == nullptr;
            if (first) {
                feed = std::make_shared<sound::SampleFeed>(p.rate);
            }
            feed->append(p.samples.data(), p.samples.size());
            // Only the first piece announces the feed. Later ones are appended to the same object,
            // which the playing source already reads.
            if (first) {
                {
                    std::lock_guard held(m_mutex);
                    auto at = m_entries.find(shared);
                    // The request was cancelled, or replaced under the same key, so this feed must
                    // not be offered to the new entry.
                    if (at == m_entries.end() || at->second.cancel != cancel) {
                        return;
                    }
                    at->second.feed = feed;
                    m_finished.push_back(shared);
                }
                QMetaObject::invokeMethod(this, "takeFinished", Qt::QueuedConnection);
            }
        };
        const bool ok = (inPieces ? m_synth->synthesizeInPieces(text, s, *cancel, *speech, piece)
                                  : m_synth->synthesize(text, s, *cancel, *speech)) &&
                        !speech->samples.empty() && speech->rate > 0;
        if (feed) {
            // Done after a failure too, so that a voice already playing the feed learns that no
            // more samples will come.
            feed->finish();
        }

        // Kept packed; the samples as made are let go before the lock.
        std::shared_ptr<const sound::PackedSound> packed =
            ok && !cancel->load() ? sound::PackedSound::pack(speech->samples, speech->rate)
                                  : nullptr;
        speech.reset();

        lock.lock();
        it = m_entries.find(shared);
        if (it != m_entries.end() && it->second.cancel == cancel) {
            // Drops only the entry's reference; a voice playing the feed holds its own.
            it->second.feed.reset();
            if (packed != nullptr) {
                it->second.state = State::Ready;
                it->second.speech = std::move(packed);
                m_bytes += it->second.speech->bytes();
            } else {
                it->second.state = State::Failed;
            }
        }
        // Reported even when the entry is gone; delivered looks the key up again and decides from
        // what it finds.
        m_finished.push_back(shared);
        const bool lastOfRoute = !urgent && m_background.empty();
        lock.unlock();
        // By name, carrying nothing: what ended waits in m_finished.
        QMetaObject::invokeMethod(this, "takeFinished", Qt::QueuedConnection);
        if (lastOfRoute) {
            // The waves read and the samples as made passed through the
            // workers' heaps, which keep freed pages for the next synthesis:
            // once the route is made, they go back to the system.
            platform::giveFreePagesBack();
        }
        lock.lock();
    }
}

// The list is swapped out so that the lock is free during delivery: delivered takes the same
// non-recursive mutex, and slots of its signals may call back into the engine. When several posted
// calls pile up, the first takes all the keys and the rest find none.
void BackgroundEngine::takeFinished() {
    std::vector<Key> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    for (const Key& key : finished) {
        delivered(key);
    }
}

// Runs once per reported key, so speech made in pieces comes here twice: at its first piece and at
// its end. If both are handled in one batch, the first pass already finds the entry Ready and
// plays the packed speech, and the second finds nothing wanted.
void BackgroundEngine::delivered(const Key& key) {
    if (m_growing && *m_growing == key && !(m_wanted && *m_wanted == key)) {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end() || it->second.state != State::Running) {
            m_growing.reset(); // its synthesis has ended
        }
    }
    if (m_wanted && *m_wanted == key) {
        std::shared_ptr<const sound::PackedSound> speech;
        std::shared_ptr<const sound::SampleFeed> growing;
        bool failed = false;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_entries.find(key);
            if (it == m_entries.end()) {
                failed = true;
            } else if (it->second.state == State::Ready) {
                speech = it->second.speech;
                if (m_bytes > kCacheBudgetBytes) {
                    // The local pointer keeps the speech alive for playing after its entry is
                    // gone.
                    eraseLocked(it); // past the bound: spoken once, not kept
                }
            } else if (it->second.state == State::Failed) {
                eraseLocked(it); // a later press tries again
                failed = true;
            } else {
                // Null while the entry is queued or is being made without pieces; then none of the
                // cases below applies and the press goes on waiting.
                growing = it->second.feed;
            }
        }
        if (speech || failed || growing) {
            const bool started = speech != nullptr || growing != nullptr;
            // Cleared before playing and before the signal, so a slot sees no pending request and
            // may start a new one.
            m_wanted.reset();
            if (speech) {
                play(std::move(speech), key.volume);
            } else if (growing) {
                play(std::move(growing), key.volume);
                m_growing = key;
            } else {
                setStatus(status::kFailed);
            }
            // Playing can itself fail, for instance without an output rate, so the status is
            // checked as well.
            emit synthesisFinished(started && statusValue() == status::kSpeaking);
        }
    }
    emit synthesized();
}

// Returns true whatever happens to the synthesis; a failure shows up later in GetStatus and
// synthesisFinished.
bool BackgroundEngine::Speak(const QString& text) {
    speakWith(text, settings());
    return true;
}

// Cancels the previous request, then takes one of three ways: ready speech plays at once, a queued
// text also joins the urgent queue, and a running one is simply waited for. A text that a
// background worker is already making has no feed, so it starts only when complete.
void BackgroundEngine::speakWith(const QString& text, const VoiceSettings& s) {
    cancelPending();
    // Clamped as setSettings does it, so that the key matches the one prepared for the route.
    const Key key = keyOf(text, s.clamped());
    if (key.text.trimmed().isEmpty()) {
        setStatus(status::kIdle);
        return;
    }
    std::shared_ptr<const sound::PackedSound> ready;
    const sound::AudioOutput* output = sound::Mixer::instance().output();
    {
        std::lock_guard lock(m_mutex);
        m_inPieces = output != nullptr && output->keepsRealTime();
        auto it = m_entries.find(key);
        if (it != m_entries.end() && it->second.state == State::Failed) {
            // A failure left by background work would otherwise block the text; erasing it queues
            // a new attempt.
            eraseLocked(it);
            it = m_entries.end();
        }
        if (it == m_entries.end()) {
            it = m_entries.emplace(key, Entry{}).first;
            if (m_routeKeys.count(key) == 0) {
                m_extras.push_back(key);
            }
        }
        if (it->second.state == State::Ready) {
            ready = it->second.speech;
        } else if (it->second.state == State::Queued) {
            m_urgent.push_back(key);
        }
    }
    if (ready) {
        play(std::move(ready), key.volume);
        return;
    }
    wakeWorkers();
    // Setting this after waking the workers loses nothing: results arrive through a queued call on
    // this thread, which cannot run before this method returns to the event loop.
    m_wanted = key;
    setStatus(status::kSynthesizing);
    // Comes after m_wanted is set, which protects the text just requested from being dropped.
    dropExtras();
}

// Drops in order of entry, not of last use: with a limit of 2, adding C after A and B removes A,
// even if A was replayed from memory in between.
void BackgroundEngine::dropExtras() {
    std::lock_guard lock(m_mutex);
    while (m_extras.size() > kMaxExtraTexts) {
        const Key oldest = m_extras.front();
        m_extras.pop_front();
        auto it = m_entries.find(oldest);
        if (it != m_entries.end() && !(m_wanted && *m_wanted == oldest) &&
            m_routeKeys.count(oldest) == 0) {
            eraseLocked(it);
        }
    }
}

void BackgroundEngine::cancelPending() {
    if (m_growing) {
        // Speech that plays while it is still being made is no longer wanted but has a synthesis
        // to cancel, so it takes the same path as a waiting request.
        m_wanted = m_growing; // what it still synthesises is cancelled alike
        m_growing.reset();
    }
    if (!m_wanted) {
        return;
    }
    // Speech of the route goes on being made for a later press; a text of
    // its own is not wanted any more.
    const Key key = *m_wanted;
    m_wanted.reset();
    if (m_routeKeys.count(key) != 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    // Finished speech stays in memory for a repeat; only unfinished or failed entries go, together
    // with their place among the extras.
    if (it != m_entries.end() && it->second.state != State::Ready) {
        eraseLocked(it);
        m_extras.erase(std::remove(m_extras.begin(), m_extras.end(), key), m_extras.end());
    }
}

void BackgroundEngine::prepare(const QStringList& texts) {
    m_routeTexts = texts;
    renew();
}

void BackgroundEngine::setReadings(const Readings& readings) {
    if (readings == m_readings) {
        return;
    }
    m_readings = readings;
    renew();
}

// Rebuilds the route's keys from the current readings and settings, drops entries outside them and
// fills the gaps. The text a press waits for is kept even when it is not part of the new route.
void BackgroundEngine::renew() {
    std::set<Key> keys;
    std::vector<Key> order;
    for (const QString& text : m_routeTexts) {
        Key key = keyOf(text, settings());
        // Blank texts are skipped, and so are repeats: two stops announced with the same words
        // share one synthesis.
        if (!key.text.trimmed().isEmpty() && keys.insert(key).second) {
            order.push_back(std::move(key));
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Speech that differs only in volume is the same samples.
        std::vector<std::pair<Key, std::shared_ptr<const sound::PackedSound>>> reusable;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            const Key& k = it->first;
            if (keys.count(k) != 0 || (m_wanted && *m_wanted == k)) {
                ++it;
                continue;
            }
            if (it->second.state == State::Ready) {
                // Takes a reference before the entry is erased. After a change of volume alone,
                // each ready text finds its old samples here and needs no synthesis.
                reusable.emplace_back(k, it->second.speech);
            }
            // The iterator moves on before the erase, which would otherwise invalidate it.
            eraseLocked(it++);
        }
        m_background.clear();
        for (const Key& k : order) {
            if (m_entries.count(k) != 0) {
                continue;
            }
            auto same = std::find_if(reusable.begin(), reusable.end(),
                                     [&](const auto& r) { return r.first.sameSound(k); });
            Entry entry;
            if (same != reusable.end()) {
                entry.state = State::Ready;
                entry.speech = same->second;
                // Erasing the old entry took these bytes off the count, so they are added again
                // for the new one.
                m_bytes += entry.speech->bytes();
            } else {
                m_background.push_back(k);
            }
            m_entries.emplace(k, std::move(entry));
        }
        // The extras have just been erased with the other entries outside the route; only a wanted
        // text can remain, and it starts the list anew.
        m_extras.clear();
        if (m_wanted && keys.count(*m_wanted) == 0) {
            m_extras.push_back(*m_wanted);
        }
    }
    m_routeKeys = std::move(keys);
    wakeWorkers();
}

// Counts entries, not queued keys, because a pressed route text can be in both queues at once.
int BackgroundEngine::pendingSyntheses() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) {
        return e.second.state == State::Queued || e.second.state == State::Running;
    }));
}

bool BackgroundEngine::isReady(const QString& text) const {
    const Key key = keyOf(text, settings());
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.state == State::Ready;
}

size_t BackgroundEngine::cachedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

size_t BackgroundEngine::cachedSampleBytes() const {
    std::lock_guard lock(m_mutex);
    size_t bytes = 0;
    for (const auto& [key, entry] : m_entries) {
        if (entry.speech) {
            // Two bytes per frame: 48000 frames count as 96000 bytes.
            bytes += entry.speech->frames() * sizeof(int16_t);
        }
    }
    return bytes;
}

// The trial settings travel only in the key and are never stored, so cancelling the dialog leaves
// nothing to undo. Stop comes first because speakWith cancels a pending synthesis but does not
// itself cut off a voice that is sounding.
void BackgroundEngine::tryOut(const VoiceSettings& trial) {
    Stop();
    speakWith(kTryOutText, trial);
}

} // namespace speech
