/*
 * Three threads meet here: the display's thread paces pictures through tick, the mixer's tap hands
 * over sound, and an encoder thread writes both into the MediaWriter. Pictures, sound blocks and a
 * final end marker travel through one queue under m_lock, in the order they were put there. Each
 * picture carries its number on the time line, so the encoder sees from a jump in the numbers how
 * many repeats to write, and it releases sound only as far as the pictures written reach. A
 * recording runs from start through any number of ticks to stop, which joins the encoder before
 * reading what it left in m_result.
 */
#include "audio/record/Recording.h"

#include "audio/output/Mixer.h"
#include "core/platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace record {

namespace {

/// How fast the time line follows the mixer's clock: a step of 1/32 of the
/// difference a tick (a sixth of a second at the display's ticks) smooths
/// out the blocks in which a device takes its sound, and follows a device
/// that runs a few per cent slow or fast within a few milliseconds.
constexpr double kFollowMixer = 1.0 / 32;
/// A gap in the mixer's frames longer than this is no gap of the sound but a
/// new count; it is not filled with silence.
constexpr int64_t kLongestGapSeconds = 2;

// 90 frames give "1.5".
QString secondsText(int64_t frames) {
    return QString::number(static_cast<double>(frames) / Recording::kFramesPerSecond, 'f', 1);
}

} // namespace

QString reportText(const RecordingReport& r) {
    // The full disk is asked first, because the writer's error text is copied into the report
    // along with this flag and would otherwise choose the general failure message.
    if (r.diskFull) {
        return QStringLiteral("ディスクに空きがないため、録画を途中で止めました。%1 は最後の完全な"
                              "フレームまで（%2 秒、%3 フレーム）再生できます。")
            .arg(r.path, secondsText(r.frames))
            .arg(r.frames);
    }
    if (!r.error.isEmpty()) {
        // Both texts go in through one arg call, so a percent sign and digit inside the error is
        // not taken for the place of the path.
        return QStringLiteral("録画に失敗しました：%1（%2）").arg(r.error, r.path);
    }
    QString text = QStringLiteral("録画を保存しました：%1（%2 秒、%3 フレーム）。")
                       .arg(r.path, secondsText(r.frames))
                       .arg(r.frames);
    if (r.lateFrames == 0 && r.droppedFrames == 0) {
        text += QStringLiteral("遅れたフレーム、落ちたフレームはありません。");
    } else {
        text += QStringLiteral("遅れたフレーム %1、落ちたフレーム %2（前のフレームで補いました）。")
                    .arg(r.lateFrames)
                    .arg(r.droppedFrames);
    }
    return text;
}

// At least one picture must fit, since with a bound of zero tick would drop each picture it takes.
Recording::Recording(sound::Mixer& mixer, int queuePictures)
    : m_mixer(mixer), m_queuePictures(std::max(queuePictures, 1)) {}

// A std::thread destroyed while joinable ends the program, so the encoder has to be joined here;
// without a running recording stop does nothing.
Recording::~Recording() {
    stop();
}

// The checks that can fail come before the mixer is held awake, the tap added or the thread
// started, so a false return leaves none of these to undo. The report of the recording before is
// cleared by then, except when one is still running.
bool Recording::start(const QString& path, const QImage& first) {
    if (m_running) {
        m_startError = QStringLiteral("録画中です");
        return false;
    }
    m_path = path;
    m_startError.clear();
    m_result = RecordingReport{};
    m_rate = m_mixer.sampleRate();
    if (m_rate <= 0) {
        m_startError = QStringLiteral("音の出力がないため録画できません");
        return false;
    }
    if (first.isNull()) {
        m_startError = QStringLiteral("表示盤の画像がないため録画できません");
        return false;
    }
    MediaFormat format;
    format.size = first.size();
    format.framesPerSecond = kFramesPerSecond;
    format.sampleRate = m_rate;
    if (!m_writer.open(path, format)) {
        m_startError = m_writer.error();
        return false;
    }
    m_failed = false;
    m_mixer.holdAwake();
    m_startMs = platform::clock().nowMs();
    m_offsetMs = 0;
    m_late = 0;
    m_dropped = 0;
    m_changeSinceQueued = QRegion();
    m_soundWritten = 0;
    m_sound.clear();
    m_encodeMs = 0;
    m_encoded = 0;
    m_lastPicture = QImage();
    {
        std::lock_guard lock(m_lock);
        m_queue.clear();
        m_queuedPictures = 0;
        // The time line and the sound track both count from this mixer frame. Frames rendered
        // between here and the first tapped block show up in takeSound as a gap and become
        // silence.
        m_audioStart = m_mixer.framesRendered();
        m_nextAudioFrame = m_audioStart;
        m_audioTaken = 0;
    }
    m_tap = m_mixer.addTap([this](const float* block, int frames, int64_t firstFrame) {
        takeSound(block, frames, firstFrame);
    });
    // Picture 0 is queued before the encoder exists and m_pictures starts at 1, so the first tick
    // that takes a picture is the one at which number 1 is due.
    push(Item{Item::Kind::Picture, 0, first, {}});
    m_pictures = 1;
    m_running = true;
    // The thread starts last, because it uses the writer and the encoder's fields without a lock;
    // they must be set by now.
    m_encoder = std::thread([this] { encodeLoop(); });
    return true;
}

// Each call moves the offset 1/32 of the way to the mixer's present lead, so calling it has an
// effect. With the mixer at 1005 ms, the clock at 1000 ms and no offset yet, the offset becomes
// about 0.16 ms and the result 1000.16.
double Recording::elapsedMs() {
    const double clockMs = static_cast<double>(platform::clock().nowMs() - m_startMs);
    const double mixerMs =
        static_cast<double>(m_mixer.framesRendered() - m_audioStart) * 1000.0 / m_rate;
    m_offsetMs += (mixerMs - clockMs - m_offsetMs) * kFollowMixer;
    return clockMs + m_offsetMs;
}

void Recording::tick(const std::function<Frame()>& grab) {
    if (!m_running || m_failed.load()) {
        return;
    }
    const double ms = elapsedMs();
    // The number of pictures due, counting the one at time zero. At 50.1 ms, 3.006 periods have
    // passed, so four are due; if only one was taken, two are late and the picture grabbed now
    // gets index 3.
    const auto due = static_cast<int64_t>(std::floor(ms * kFramesPerSecond / 1000.0)) + 1;
    if (due <= m_pictures) {
        return;
    }
    m_late += due - m_pictures - 1;
    Frame frame = grab();
    // Where this picture differs from the last one queued: its own change
    // and those of the pictures dropped since. One not known makes all so.
    if (m_changeSinceQueued && frame.changed) {
        *m_changeSinceQueued += *frame.changed;
    } else {
        // Once unknown, the change stays unknown until a picture is queued; that picture then goes
        // without a region and the writer compares it itself.
        m_changeSinceQueued.reset();
    }
    {
        std::lock_guard lock(m_lock);
        // Only pictures count against the bound; sound items and the end marker always get in, so
        // a slow encoder costs pictures but no sound.
        if (m_queuedPictures >= m_queuePictures) {
            ++m_dropped;
        } else {
            Item item{Item::Kind::Picture, due - 1, std::move(frame.picture), {}};
            // The item takes the gathered region and an empty one stays behind, meaning "nothing
            // changed yet" rather than "not known". On a drop this is not reached, so the region
            // keeps growing for the next picture that fits.
            item.changed = std::exchange(m_changeSinceQueued, QRegion());
            m_queue.push_back(std::move(item));
            ++m_queuedPictures;
        }
    }
    m_wake.notify_one();
    // The count moves on for a dropped picture too; the missing index is what makes the encoder
    // repeat the one before.
    m_pictures = due;
}

void Recording::push(Item item) {
    {
        std::lock_guard lock(m_lock);
        if (item.kind == Item::Kind::Picture) {
            ++m_queuedPictures;
        }
        m_queue.push_back(std::move(item));
    }
    m_wake.notify_one();
}

void Recording::takeSound(const float* block, int frames, int64_t firstFrame) {
    {
        std::lock_guard lock(m_lock);
        Item item{Item::Kind::Sound, 0, {}, {}};
        const int64_t gap = firstFrame - m_nextAudioFrame;
        if (gap > 0 && gap <= kLongestGapSeconds * m_rate) {
            // Frames the tap missed (rendered as it was added) are silence.
            item.samples.assign(static_cast<size_t>(gap) * sound::kMixChannels, 0.0f);
        }
        // Frames already taken are left out: with 1000 expected next, a block of 480 starting at
        // 900 loses its first 100. A block starting at 1480 instead gets 480 frames of silence in
        // front.
        const int64_t skip = std::clamp<int64_t>(m_nextAudioFrame - firstFrame, 0, frames);
        item.samples.insert(item.samples.end(), block + skip * sound::kMixChannels,
                            block + static_cast<int64_t>(frames) * sound::kMixChannels);
        if (item.samples.empty()) {
            return;
        }
        m_audioTaken += static_cast<int64_t>(item.samples.size()) / sound::kMixChannels;
        m_nextAudioFrame = firstFrame + frames;
        m_queue.push_back(std::move(item));
    }
    m_wake.notify_one();
}

bool Recording::waitUntilEncoded(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_lock);
    // An empty queue is not enough, as the last item may still be in the encoder's hands; m_busy
    // covers that time.
    return m_done.wait_for(lock, bound, [this] { return m_queue.empty() && !m_busy; });
}

RecordingReport Recording::stop() {
    if (!m_running) {
        return m_result;
    }
    const double ms = elapsedMs();
    // No sound after this moment: the tap goes before the count is read.
    m_mixer.removeTap(m_tap);
    m_mixer.releaseAwake();
    // A tick may already have taken the picture that begins at this very moment, so the end is
    // never before m_pictures. Periods that passed without a tick count as late.
    const int64_t end =
        std::max(m_pictures, static_cast<int64_t>(std::floor(ms * kFramesPerSecond / 1000.0)));
    m_late += end - m_pictures;
    int64_t taken = 0;
    {
        std::lock_guard lock(m_lock);
        taken = m_audioTaken;
    }
    // The marker goes behind everything queued, so the join waits until the encoder has worked
    // through all of it.
    push(Item{Item::Kind::End, end, {}, {}});
    m_encoder.join();
    m_running = false;
    m_result.path = m_path;
    m_result.lateFrames = m_late;
    m_result.droppedFrames = m_dropped;
    // With 480480 frames taken at 48000 a second and a time line of 10000 ms, the drift is 10 ms.
    m_result.driftMs = static_cast<double>(taken) * 1000.0 / m_rate - ms;
    m_result.encodeMsPerFrame = m_encoded > 0 ? m_encodeMs / static_cast<double>(m_encoded) : 0;
    return m_result;
}

void Recording::writeSoundUpTo(int64_t upToFrame) {
    const int64_t waiting = static_cast<int64_t>(m_sound.size()) / sound::kMixChannels;
    // Asked for 1600 with 800 written and 500 waiting, this writes 500; the missing 300 go out at
    // a later call once they have arrived.
    const int64_t n = std::clamp<int64_t>(upToFrame - m_soundWritten, 0, waiting);
    if (n == 0) {
        return;
    }
    m_writer.writeAudio(m_sound.data(), static_cast<int>(n));
    m_sound.erase(m_sound.begin(), m_sound.begin() + n * sound::kMixChannels);
    m_soundWritten += n;
}

void Recording::encodeLoop() {
    const auto soundFrameOf = [this](int64_t picture) {
        // Computed from the start each time, so rounding does not add up: at 48000 a second
        // picture 60 ends at frame 48000.
        return picture * m_rate / kFramesPerSecond;
    };
    const auto encodePicture = [this](const QImage& picture, const QRegion* changed) {
        if (beforeEachPicture) {
            beforeEachPicture();
        }
        // The clock starts after the hook, so time spent holding the encoder back stays out of the
        // average. Repeated pictures count in it like new ones.
        const auto t0 = std::chrono::steady_clock::now();
        m_writer.writeVideo(picture, changed);
        m_encodeMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        ++m_encoded;
    };
    // A picture that never came (dropped, or its turn late) is the one
    // before it again, so that the file keeps its constant rate.
    const auto fillUpTo = [&](int64_t picture) {
        while (!m_lastPicture.isNull() && m_writer.videoFrames() < picture && m_writer.isOpen() &&
               !m_failed.load()) {
            // An empty region tells the writer that nothing differs, so a repeat needs neither
            // conversion nor comparison.
            const QRegion same;
            encodePicture(m_lastPicture, &same);
            if (m_writer.error().isEmpty()) {
                writeSoundUpTo(soundFrameOf(m_writer.videoFrames()));
            }
        }
    };
    const auto failIfWritingFailed = [this] {
        if (!m_failed.load() && !m_writer.error().isEmpty()) {
            // Cut and closed at once: the file on the disk is whole now.
            m_writer.finish();
            m_result.frames = m_writer.wholeFrames();
            m_result.diskFull = m_writer.diskFull();
            m_result.error = m_writer.error();
            // Set last, so that the result is filled in before other threads can see the failure.
            m_failed = true;
        }
    };
    while (true) {
        Item item;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            item = std::move(m_queue.front());
            m_queue.pop_front();
            if (item.kind == Item::Kind::Picture) {
                --m_queuedPictures;
            }
            // Set under the same lock as the removal, so a waiter cannot find the queue empty and
            // the encoder idle in between.
            m_busy = true;
        }
        // Whichever way the item is left, the waiters hear of it.
        struct Done {
            Recording& r;
            ~Done() {
                std::lock_guard lock(r.m_lock);
                r.m_busy = false;
                r.m_done.notify_all();
            }
        } done{*this};
        // After a failure items are still removed, which keeps the queue from growing until stop;
        // the end marker must pass, as it alone ends the loop.
        if (m_failed.load() && item.kind != Item::Kind::End) {
            continue;
        }
        switch (item.kind) {
        case Item::Kind::Sound:
            // Sound is only collected here; it reaches the file after a picture whose time covers
            // it.
            m_sound.insert(m_sound.end(), item.samples.begin(), item.samples.end());
            break;
        case Item::Kind::Picture:
            fillUpTo(item.index);
            if (!m_failed.load()) {
                encodePicture(item.picture, item.changed ? &*item.changed : nullptr);
                m_lastPicture = std::move(item.picture);
                writeSoundUpTo(soundFrameOf(m_writer.videoFrames()));
            }
            failIfWritingFailed();
            break;
        case Item::Kind::End:
            if (!m_failed.load()) {
                fillUpTo(item.index);
                // The pictures decide the length: sound past this point stays unwritten.
                const int64_t soundEnd = soundFrameOf(m_writer.videoFrames());
                writeSoundUpTo(soundEnd);
                // The sound evened out to the picture: silence where it fell
                // short.
                if (m_soundWritten < soundEnd) {
                    const std::vector<float> silence(
                        static_cast<size_t>(soundEnd - m_soundWritten) * sound::kMixChannels, 0.0f);
                    m_writer.writeAudio(silence.data(),
                                        static_cast<int>(soundEnd - m_soundWritten));
                    m_soundWritten = soundEnd;
                }
                failIfWritingFailed();
            }
            // After a failed write the file is already closed and the result filled in, so neither
            // is done again.
            if (!m_failed.load()) {
                const bool closed = m_writer.finish();
                m_result.frames = m_writer.wholeFrames();
                m_result.diskFull = m_writer.diskFull();
                m_result.error = m_writer.error();
                m_failed = !closed;
            }
            return;
        }
    }
}

} // namespace record
