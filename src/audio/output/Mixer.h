#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sound {

/// Stereo frames at the mixer's rate, interleaved left/right.
inline constexpr int kMixChannels = 2;

/// Something that sounds: a decoded file, a MIDI rendering, later speech.
/// While a voice plays, only the audio thread calls read(); the owner gets it
/// back from the mixer before it calls anything else.
class Source {
public:
    virtual ~Source() = default;
    /// Writes up to frames stereo frames at the mixer's rate into out and
    /// returns how many it wrote; fewer than asked means the sound has ended.
    virtual int read(float* out, int frames) = 0;
    /// Goes back to the beginning. False when the source cannot.
    virtual bool rewind() = 0;
    /// True once all that is left is the ringing out of notes already
    /// released: the sound as written is over, and a synchronous play
    /// returns, while the ringing goes on until the voice is removed.
    virtual bool ringingOut() const { return false; }
};

class Mixer;

/// Where the mixed sound goes. The device output is pulled by SDL's audio
/// thread; the pull output is pulled by whoever waits on it (tests, benches).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Starts pulling from mixer. False when no output could be opened.
    virtual bool start(Mixer& mixer) = 0;
    virtual int sampleRate() const = 0;
    /// Frames that are still on their way to the loudspeaker after the
    /// mixer has rendered them.
    virtual int64_t latencyFrames() const = 0;
    /// Called on the user-interface thread while a synchronous play waits:
    /// returns once the output has taken more frames or a short while has
    /// passed.
    virtual void waitForProgress(Mixer& mixer) = 0;
    /// A voice is about to play: an output that let its device sleep while
    /// nothing played opens it again before this returns.
    virtual void wake() {}
    /// True when the output takes its frames in real time, as a device
    /// does: sound still being made may then start ahead of its end. An
    /// output pulled as fast as it can be would run past it.
    virtual bool keepsRealTime() const { return false; }
};

/// An output with no device: frames are rendered only when pulled, and
/// every pulled frame is kept for inspection.
class PullOutput final : public AudioOutput {
public:
    static constexpr int kDefaultRate = 44100;
    static constexpr int kDefaultBlockFrames = 441; // 10 ms, like a device period

    explicit PullOutput(int sampleRate = kDefaultRate, int blockFrames = kDefaultBlockFrames,
                        bool realTime = false)
        : m_rate(sampleRate), m_block(blockFrames), m_realTime(realTime) {}
    bool start(Mixer& mixer) override;
    int sampleRate() const override { return m_rate; }
    int64_t latencyFrames() const override { return 0; }
    /// Pulls one block, so a synchronous play runs as fast as it can render.
    void waitForProgress(Mixer& mixer) override;
    /// As the caller says: a test that pulls as a device would.
    bool keepsRealTime() const override { return m_realTime; }

    /// Renders frames more into the capture.
    void pull(int frames);
    /// Everything pulled so far, interleaved stereo.
    const std::vector<float>& captured() const { return m_captured; }
    void clearCaptured() { m_captured.clear(); }

private:
    Mixer* m_mixer = nullptr;
    int m_rate;
    int m_block;
    bool m_realTime;
    std::vector<float> m_captured;
};

/// All sounds of the system mixed into one output. Voices are keyed by
/// channel ("417S1" ... and later the speech); the audio thread mixes them
/// and counts the frames it has rendered, which is the clock of the output.
class Mixer {
public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// The one mixer of the program.
    static Mixer& instance();

    /// Replaces the output; nullptr goes back to the sound device, opened on
    /// next use. Every voice is dropped first.
    void setOutput(std::unique_ptr<AudioOutput> output);
    /// The output, opening the sound device if none is set. Null when no
    /// output at all could be opened.
    AudioOutput* output();
    /// The sound driver the device was opened on ("pulseaudio", "alsa";
    /// "dummy" keeps time where there is no device); empty before the
    /// device is opened, when none could be, or under an output set here.
    static QString deviceDriver();
    /// Rate that sources must deliver; 0 when there is no output.
    int sampleRate();
    /// The rate sources will be asked for, without opening the device: the
    /// output's once there is one, else the rate the device is asked for,
    /// which devices grant but for a few. For a slow preparation (the
    /// SoundFont's load) that should not wait for the device.
    int expectedRate() const;
    /// True once an output is set or the device opened.
    bool hasOutput() const { return m_output != nullptr; }

    /// Starts source playing under key, replacing any voice of that key.
    /// Returns the id of the voice.
    uint64_t start(const QString& key, std::unique_ptr<Source> source);
    /// Removes the voice of key, playing or ended, and hands its source
    /// back; null when there is none.
    std::unique_ptr<Source> take(const QString& key);
    /// True while the voice id is in the mixer and has not played its last
    /// frame through the output.
    bool isSounding(uint64_t id);
    /// Blocks the user-interface thread until the voice id has been played
    /// to the end (or removed), keeping the windows painted and holding user
    /// input back meanwhile.
    void waitUntilPlayed(uint64_t id);

    /// Frames rendered so far: the clock of the output.
    int64_t framesRendered() const { return m_framesRendered.load(); }

    /// Holds the output awake while nothing plays (a recording of the
    /// output wants every block); counted, so each true needs its false.
    void keepAwake(bool on);
    /// Frames rendered since a voice last had something to play and nothing
    /// kept the output awake: a device output sleeps once this is long
    /// enough.
    int64_t quietFrames() const { return m_quietFrames.load(); }

    /// Called on the audio thread with every mixed block and the frame of
    /// the output at which it begins (for measurements). Empty: none.
    using BlockObserver = std::function<void(const float* block, int frames, int64_t firstFrame)>;
    void setBlockObserver(BlockObserver observer);

    /// Taps beside the observer (a recording takes the mixed sound, with
    /// its frame position for the sync with the picture). Called on the
    /// audio thread under the mixer's lock: copy and return. Returns the
    /// tap's id for removeTap(); once removeTap() returns, it is not called
    /// again.
    int addTap(BlockObserver tap);
    void removeTap(int id);

    /// keepAwake(true) and keepAwake(false) by their names, for a holder
    /// that needs the output to keep rendering at the real rate, silence
    /// included (a recording keeps its sound in step with its picture).
    void holdAwake() { keepAwake(true); }
    void releaseAwake() { keepAwake(false); }
    bool keptAwake() const { return m_awakeHolds.load() > 0; }

    /// Mixes frames stereo frames into out. Called by the output.
    void render(float* out, int frames);

    /// Waits (bounded) for the next rendered block; for device outputs.
    void waitForBlock(int timeoutMs);

private:
    struct Voice {
        QString key;
        uint64_t id = 0;
        std::unique_ptr<Source> source;
        bool ended = false;   // read no more
        bool over = false;    // played as far as a synchronous play waits
        int64_t endFrame = 0; // first frame of the output after that point
    };

    std::vector<Voice>::iterator findKey(const QString& key);
    std::vector<std::unique_ptr<Source>> takeAll();

    std::mutex m_mutex; // guards everything below against the audio thread
    std::condition_variable m_rendered;
    std::vector<Voice> m_voices;
    std::vector<float> m_scratch;
    BlockObserver m_observer;
    std::vector<std::pair<int, BlockObserver>> m_taps;
    int m_nextTap = 1;
    uint64_t m_nextId = 1;
    std::atomic<int64_t> m_framesRendered{0};
    std::atomic<int64_t> m_quietFrames{0}; // written under m_mutex
    std::atomic<int> m_awakeHolds{0};      // written under m_mutex

    std::unique_ptr<AudioOutput> m_output; // UI thread only
    bool m_outputFailed = false;
};

} // namespace sound
