#include "audio/output/Decoders.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <mpg123.h>
#include <mutex>
#include <set>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sound {

namespace {

/// Frames decoded per read of a file: a few device periods, small enough
/// that the first read is quick.
constexpr int kChunkFrames = 1024;
constexpr int kMaxFileChannels = 8; // what SDL's converter takes
constexpr int kBytesPerMixFrame = static_cast<int>(sizeof(float)) * kMixChannels;
/// After the last MIDI event, notes ring out at most this long (a note held
/// for ever by a file without its note-off must not sound for ever).
constexpr int kMidiTailMaxMs = 2000;
constexpr int kMsPerSecond = 1000;
/// The highest rate a file may claim. SDL's resampler sizes its buffers by
/// the ratio of the rates in int arithmetic, and a rate of hundreds of
/// megahertz (a damaged header) overflows that into a huge allocation.
constexpr int kMaxFileRate = 768000;
/// FluidSynth's own default of 0.2 plays a General MIDI file some 20 dB
/// below a WAV of the same music. At this gain a jingle of a forte melody
/// over chords ending in a fortissimo chord peaks about 3 dB below a WAV of
/// it saved at full level, RMS likewise (bench417
/// BM_LevelMidiAgainstWavOfTheSameNotes); the rest is headroom for denser
/// files.
constexpr double kMidiGain = 2.0;

/// Sources at any rate and channel count, converted by SDL's audio stream to
/// stereo at the mixer's rate.
class ConvertingSource : public Source {
public:
    ~ConvertingSource() override {
        if (m_stream != nullptr) {
            SDL_FreeAudioStream(m_stream);
        }
    }

    int read(float* out, int frames) override {
        const int wanted = frames * kBytesPerMixFrame;
        // Taken once: what a source adds after this is read on the next call.
        const bool more = comesLater();
        bool waiting = false;
        while (!m_drained && SDL_AudioStreamAvailable(m_stream) < wanted) {
            const int got = fetch(m_chunk.data(), kChunkFrames);
            if (got <= 0 && more) {
                waiting = true;
                break;
            }
            if (got <= 0 || !put(m_chunk.data(), got)) {
                drain();
                break;
            }
            m_framesIn += got;
        }
        const int bytes = SDL_AudioStreamGet(m_stream, out, wanted);
        int64_t got = bytes > 0 ? bytes / kBytesPerMixFrame : 0;
        if (m_drained) {
            got = std::min(got, m_framesOutTotal - m_framesOut);
        }
        m_framesOut += got;
        if (waiting) {
            // Not the end: silence until the rest arrives.
            std::fill(out + got * kMixChannels, out + static_cast<ptrdiff_t>(frames) * kMixChannels,
                      0.0f);
            return frames;
        }
        return static_cast<int>(got);
    }

    bool rewind() override {
        if (!restart()) {
            return false;
        }
        SDL_AudioStreamClear(m_stream);
        m_drained = false;
        m_framesIn = 0;
        m_framesOut = 0;
        return true;
    }

protected:
    bool initStream(int channels, int rate, int outRate) {
        if (channels < 1 || channels > kMaxFileChannels || rate <= 0 || rate > kMaxFileRate ||
            outRate <= 0 || outRate > kMaxFileRate) {
            return false;
        }
        m_channels = channels;
        m_chunk.resize(static_cast<size_t>(kChunkFrames) * channels);
        m_rate = rate;
        m_outRate = outRate;
        m_stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), rate,
                                      AUDIO_F32SYS, kMixChannels, outRate);
        return m_stream != nullptr;
    }
    int channels() const { return m_channels; }
    /// Up to frames frames of the source's own format; 0 at the end.
    virtual int fetch(float* interleaved, int frames) = 0;
    /// Back to the first frame.
    virtual bool restart() = 0;
    /// True while a fetch that finds nothing means "not yet" rather than
    /// the end.
    virtual bool comesLater() const { return false; }

private:
    bool put(const float* interleaved, int frames) {
        const int bytes = frames * m_channels * static_cast<int>(sizeof(float));
        return SDL_AudioStreamPut(m_stream, interleaved, bytes) == 0;
    }

    /// SDL's flush leaves the resampler's last few milliseconds inside it;
    /// silence pushed after the end brings them out, and the count of frames
    /// that the sound lasts at the output rate cuts the silence off again.
    void drain() {
        std::fill(m_chunk.begin(), m_chunk.end(), 0.0f);
        put(m_chunk.data(), kChunkFrames);
        SDL_AudioStreamFlush(m_stream);
        m_framesOutTotal = (m_framesIn * m_outRate + m_rate - 1) / m_rate;
        m_drained = true;
    }

    SDL_AudioStream* m_stream = nullptr;
    int m_channels = 0;
    int64_t m_rate = 0;
    int64_t m_outRate = 0;
    std::vector<float> m_chunk;
    bool m_drained = false;
    int64_t m_framesIn = 0;
    int64_t m_framesOut = 0;
    int64_t m_framesOutTotal = 0;
};

class SndFileSource final : public ConvertingSource {
public:
    ~SndFileSource() override {
        if (m_file != nullptr) {
            sf_close(m_file);
        }
    }

    bool open(const QString& path, int outRate) {
        SF_INFO info{};
        m_file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        return m_file != nullptr && initStream(info.channels, info.samplerate, outRate);
    }

protected:
    int fetch(float* interleaved, int frames) override {
        return static_cast<int>(sf_readf_float(m_file, interleaved, frames));
    }
    bool restart() override { return sf_seek(m_file, 0, SEEK_SET) == 0; }

private:
    SNDFILE* m_file = nullptr;
};

/// MPEG audio (MP3) read with libmpg123 directly, told to keep quiet: through
/// libsndfile it reports every damaged frame on standard error.
class Mpg123Source final : public ConvertingSource {
public:
    ~Mpg123Source() override {
        if (m_handle != nullptr) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    bool open(const QString& path, int outRate) {
        m_handle = mpg123_new(nullptr, nullptr);
        if (m_handle == nullptr ||
            mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0) !=
                MPG123_OK ||
            mpg123_open(m_handle, QFile::encodeName(path).constData()) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK ||
            encoding != MPG123_ENC_FLOAT_32 || rate > kMaxFileRate) {
            return false;
        }
        // The format stays what the first frame said, for the whole file.
        mpg123_format_none(m_handle);
        mpg123_format(m_handle, rate, channels, MPG123_ENC_FLOAT_32);
        return initStream(channels, static_cast<int>(rate), outRate);
    }

protected:
    int fetch(float* interleaved, int frames) override {
        size_t done = 0;
        const size_t bytes =
            static_cast<size_t>(frames) * static_cast<size_t>(channels()) * sizeof(float);
        const int rc = mpg123_read(m_handle, interleaved, bytes, &done);
        if (rc != MPG123_OK && rc != MPG123_DONE && rc != MPG123_NEW_FORMAT) {
            return 0;
        }
        return static_cast<int>(done / (sizeof(float) * static_cast<size_t>(channels())));
    }
    bool restart() override { return mpg123_seek(m_handle, 0, SEEK_SET) >= 0; }

private:
    mpg123_handle* m_handle = nullptr;
};

/// Whether a file starts with the mark of a container that libsndfile reads
/// by its header: wave (RIFF, RIFX, RF64), AIFF, Ogg, FLAC, CAF and Sun/NeXT
/// audio. Any other file is given to libmpg123 alone: libsndfile tries what
/// it does not know as MPEG audio through a libmpg123 that prints what it
/// finds wrong.
bool hasContainerMark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.read(4);
    static const char* const kMarks[] = {"RIFF", "RIFX", "RF64", "FORM", "OggS",
                                         "fLaC", "caff", ".snd", "dns."};
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](const char* mark) { return head == mark; });
}

class BufferSource final : public ConvertingSource {
public:
    bool init(std::vector<float> samples, int channels, int rate, int outRate) {
        if (!initStream(channels, rate, outRate)) {
            return false;
        }
        m_frameSamples = static_cast<size_t>(channels);
        m_samples = std::move(samples);
        m_samples.resize(m_samples.size() - m_samples.size() % m_frameSamples);
        return true;
    }

protected:
    int fetch(float* interleaved, int frames) override {
        const size_t n =
            std::min(m_samples.size() - m_pos, static_cast<size_t>(frames) * m_frameSamples);
        std::copy_n(m_samples.begin() + static_cast<ptrdiff_t>(m_pos), n, interleaved);
        m_pos += n;
        return static_cast<int>(n / m_frameSamples);
    }
    bool restart() override {
        m_pos = 0;
        return true;
    }

private:
    std::vector<float> m_samples;
    size_t m_frameSamples = 1;
    size_t m_pos = 0;
};

/// A feed played as it grows.
class FeedSource final : public ConvertingSource {
public:
    bool init(std::shared_ptr<const SampleFeed> feed, float gain, int outRate) {
        m_feed = std::move(feed);
        m_gain = gain;
        m_samples.resize(kChunkFrames);
        return m_feed != nullptr && initStream(1, m_feed->rate(), outRate);
    }

protected:
    int fetch(float* interleaved, int frames) override {
        const size_t n =
            m_feed->read(m_pos, m_samples.data(), std::min<size_t>(frames, m_samples.size()));
        for (size_t i = 0; i < n; ++i) {
            interleaved[i] = static_cast<float>(m_samples[i]) * m_gain;
        }
        m_pos += n;
        return static_cast<int>(n);
    }
    bool restart() override {
        m_pos = 0;
        return true;
    }
    bool comesLater() const override { return !m_feed->finished(); }

private:
    std::shared_ptr<const SampleFeed> m_feed;
    float m_gain = 1.0f;
    std::vector<int16_t> m_samples;
    size_t m_pos = 0;
};

/// A file in memory for libsndfile: written into a growing buffer, or read
/// from one.
struct MemoryFile {
    QByteArray* out = nullptr;      // writing
    const QByteArray* in = nullptr; // reading
    sf_count_t pos = 0;

    const QByteArray& bytes() const { return out != nullptr ? *out : *in; }

    static SF_VIRTUAL_IO& io() {
        static SF_VIRTUAL_IO v{
            [](void* f) -> sf_count_t { return static_cast<MemoryFile*>(f)->bytes().size(); },
            [](sf_count_t offset, int whence, void* f) -> sf_count_t {
                auto* m = static_cast<MemoryFile*>(f);
                const sf_count_t base = whence == SEEK_SET   ? 0
                                        : whence == SEEK_CUR ? m->pos
                                                             : m->bytes().size();
                if (base + offset < 0) {
                    return -1;
                }
                m->pos = base + offset;
                return m->pos;
            },
            [](void* ptr, sf_count_t count, void* f) -> sf_count_t {
                auto* m = static_cast<MemoryFile*>(f);
                const sf_count_t size = m->bytes().size();
                const sf_count_t n = std::clamp<sf_count_t>(size - m->pos, 0, count);
                std::copy_n(m->bytes().constData() + m->pos, n, static_cast<char*>(ptr));
                m->pos += n;
                return n;
            },
            [](const void* ptr, sf_count_t count, void* f) -> sf_count_t {
                auto* m = static_cast<MemoryFile*>(f);
                if (m->out == nullptr || count < 0) {
                    return 0;
                }
                if (m->pos + count > m->out->size()) {
                    m->out->resize(static_cast<qsizetype>(m->pos + count));
                }
                std::copy_n(static_cast<const char*>(ptr), count, m->out->data() + m->pos);
                m->pos += count;
                return count;
            },
            [](void* f) -> sf_count_t { return static_cast<MemoryFile*>(f)->pos; },
        };
        return v;
    }
};

} // namespace

bool decodeMono16(const QByteArray& bytes, std::vector<int16_t>& samples, int& rate) {
    samples.clear();
    MemoryFile file;
    file.in = &bytes;
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&MemoryFile::io(), SFM_READ, &info, &file);
    if (f == nullptr) {
        return false;
    }
    const size_t channels = static_cast<size_t>(std::max(info.channels, 1));
    // The file's own count of frames is bounded by its bytes.
    const auto frames = std::clamp<sf_count_t>(info.frames, 0, bytes.size());
    std::vector<short> interleaved(static_cast<size_t>(frames) * channels);
    const sf_count_t got = sf_readf_short(f, interleaved.data(), frames);
    sf_close(f);
    if (got <= 0 || info.channels < 1 || info.samplerate <= 0) {
        return false;
    }
    samples.assign(static_cast<size_t>(got), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        int sum = 0;
        for (size_t c = 0; c < channels; ++c) {
            sum += interleaved[i * channels + c];
        }
        samples[i] = static_cast<int16_t>(sum / static_cast<int>(channels));
    }
    rate = info.samplerate;
    return true;
}

namespace {

/// Mono 16-bit samples, packed or not, read in order.
class PackedReader {
public:
    explicit PackedReader(std::shared_ptr<const PackedSound> sound) : m_sound(std::move(sound)) {
        m_file.in = &m_sound->data();
        if (m_sound->compressed()) {
            SF_INFO info{};
            m_flac = sf_open_virtual(&MemoryFile::io(), SFM_READ, &info, &m_file);
        }
    }
    ~PackedReader() {
        if (m_flac != nullptr) {
            sf_close(m_flac);
        }
    }
    PackedReader(const PackedReader&) = delete;
    PackedReader& operator=(const PackedReader&) = delete;

    bool ok() const { return !m_sound->compressed() || m_flac != nullptr; }
    const PackedSound& sound() const { return *m_sound; }

    /// Up to count samples into out; 0 at the end.
    size_t read(int16_t* out, size_t count) {
        if (m_flac != nullptr) {
            const sf_count_t got = sf_read_short(m_flac, out, static_cast<sf_count_t>(count));
            return got > 0 ? static_cast<size_t>(got) : 0;
        }
        const auto* raw = reinterpret_cast<const int16_t*>(m_sound->data().constData());
        const size_t n = std::min(count, m_sound->frames() - m_at);
        std::copy_n(raw + m_at, n, out);
        m_at += n;
        return n;
    }
    bool restart() {
        m_at = 0;
        return m_flac == nullptr || sf_seek(m_flac, 0, SEEK_SET) == 0;
    }

private:
    std::shared_ptr<const PackedSound> m_sound;
    MemoryFile m_file;
    SNDFILE* m_flac = nullptr;
    size_t m_at = 0;
};

/// A packed sound, unpacked a chunk at a time as it plays.
class PackedSource final : public ConvertingSource {
public:
    explicit PackedSource(std::shared_ptr<const PackedSound> sound) : m_reader(std::move(sound)) {}

    bool init(float gain, int outRate) {
        m_gain = gain;
        m_samples.resize(kChunkFrames);
        return m_reader.ok() && initStream(1, m_reader.sound().rate(), outRate);
    }

protected:
    int fetch(float* interleaved, int frames) override {
        const size_t n =
            m_reader.read(m_samples.data(), std::min<size_t>(frames, m_samples.size()));
        for (size_t i = 0; i < n; ++i) {
            interleaved[i] = static_cast<float>(m_samples[i]) * m_gain;
        }
        return static_cast<int>(n);
    }
    bool restart() override { return m_reader.restart(); }

private:
    PackedReader m_reader;
    float m_gain = 1.0f;
    std::vector<int16_t> m_samples;
};

uint32_t bigEndian32(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + at;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

/// True when data holds a standard MIDI file header and every track chunk it
/// announces lies inside the data; the sequencer refuses anything else.
bool isStandardMidi(const QByteArray& data) {
    constexpr qsizetype kChunkHeader = 8;
    constexpr qsizetype kMinHeaderLength = 6;
    if (data.size() < kChunkHeader + kMinHeaderLength || !data.startsWith("MThd")) {
        return false;
    }
    const qsizetype headerLength = bigEndian32(data, 4);
    if (headerLength < kMinHeaderLength || headerLength > data.size() - kChunkHeader) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const int tracks = (p[10] << 8) | p[11];
    if (tracks < 1) {
        return false;
    }
    qsizetype pos = kChunkHeader + headerLength;
    for (int t = 0; t < tracks; ++t) {
        if (data.size() - pos < kChunkHeader || data.mid(pos, 4) != "MTrk") {
            return false;
        }
        const qsizetype length = bigEndian32(data, pos + 4);
        if (length > data.size() - pos - kChunkHeader) {
            return false;
        }
        pos += kChunkHeader + length;
    }
    return true;
}

uint32_t littleEndian32(const QByteArray& d, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + at;
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

/// The standard MIDI file inside a RIFF MIDI file (RMID): the payload of
/// its "data" chunk. Any other data comes back as it is.
QByteArray unwrapRmid(const QByteArray& data) {
    constexpr qsizetype kRiffHeader = 12; // "RIFF", size, "RMID"
    constexpr qsizetype kChunkHeader = 8; // id, size
    if (data.size() < kRiffHeader || !data.startsWith("RIFF") || data.mid(8, 4) != "RMID") {
        return data;
    }
    const qsizetype end =
        std::min<qsizetype>(data.size(), kChunkHeader + qsizetype{littleEndian32(data, 4)});
    qsizetype pos = kRiffHeader;
    while (end - pos >= kChunkHeader) {
        const qsizetype length = littleEndian32(data, pos + 4);
        if (length > end - pos - kChunkHeader) {
            break;
        }
        if (data.mid(pos, 4) == "data") {
            return data.mid(pos + kChunkHeader, length);
        }
        pos += kChunkHeader + length + (length & 1); // chunks are padded to even sizes
    }
    return {};
}

/// The SoundFont read through a mapping of its file: FluidSynth reads its
/// headers a few bytes at a time, each read a seek and a copy through the C
/// library's buffer, which takes a good part of the load; from the mapping
/// each is one copy. The same bytes either way.
namespace mappedfont {

struct File {
    const char* data = nullptr;
    fluid_long_long_t size = 0;
    fluid_long_long_t pos = 0;
};

void* open(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr; // FluidSynth's own loader tries next
    }
    struct stat st {};
    void* data = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return new File{static_cast<const char*>(data), st.st_size, 0};
}

int read(void* buffer, fluid_long_long_t count, void* handle) {
    auto* f = static_cast<File*>(handle);
    if (count < 0 || count > f->size - f->pos) {
        return FLUID_FAILED;
    }
    std::copy_n(f->data + f->pos, count, static_cast<char*>(buffer));
    f->pos += count;
    return FLUID_OK;
}

int seek(void* handle, fluid_long_long_t offset, int origin) {
    auto* f = static_cast<File*>(handle);
    const fluid_long_long_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? f->pos : f->size;
    if (base + offset < 0 || base + offset > f->size) {
        return FLUID_FAILED;
    }
    f->pos = base + offset;
    return FLUID_OK;
}

fluid_long_long_t tell(void* handle) {
    return static_cast<File*>(handle)->pos;
}

int close(void* handle) {
    auto* f = static_cast<File*>(handle);
    munmap(const_cast<char*>(f->data), static_cast<size_t>(f->size));
    delete f;
    return FLUID_OK;
}

/// Puts the mapped reading in front of FluidSynth's own for synth.
void install(fluid_synth_t* synth, fluid_settings_t* settings) {
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    if (loader == nullptr) {
        return;
    }
    if (fluid_sfloader_set_callbacks(loader, &open, &read, &seek, &tell, &close) != FLUID_OK) {
        delete_fluid_sfloader(loader);
        return;
    }
    fluid_synth_add_sfloader(synth, loader); // the synthesiser owns it now
}

} // namespace mappedfont

/// Synthesisers with the SoundFont loaded, kept for reuse: loading the
/// SoundFont takes tens of milliseconds, resetting a synthesiser almost
/// nothing. Lives until the process ends, past every source that holds one.
class SynthPool {
public:
    static SynthPool& instance() {
        static auto* pool = new SynthPool;
        return *pool;
    }

    fluid_synth_t* acquire(int rate) {
        {
            std::unique_lock lock(m_mutex);
            // A load of this rate under way is awaited, not repeated.
            m_loaded.wait(lock, [&] { return m_loading.count(rate) == 0; });
            auto it = std::find_if(m_idle.begin(), m_idle.end(),
                                   [&](const Entry& e) { return e.rate == rate; });
            if (it != m_idle.end()) {
                fluid_synth_t* synth = it->synth;
                m_idle.erase(it);
                return synth;
            }
        }
        return create(rate);
    }

    void release(fluid_synth_t* synth) {
        fluid_synth_system_reset(synth);
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_all.begin(), m_all.end(),
                               [&](const Entry& e) { return e.synth == synth; });
        if (it != m_all.end()) {
            m_idle.push_back(*it);
        }
    }

    /// Loads a synthesiser for rate in the background, unless one exists or
    /// is being loaded.
    void preload(int rate) {
        {
            std::lock_guard lock(m_mutex);
            const bool exists = std::any_of(m_all.begin(), m_all.end(),
                                            [&](const Entry& e) { return e.rate == rate; });
            if (exists || m_loading.count(rate) != 0) {
                return;
            }
            m_loading.insert(rate);
        }
        // The global pool is waited for when the application ends, so the
        // load never outlives the program's objects.
        QThreadPool::globalInstance()->start([this, rate] {
            fluid_synth_t* synth = create(rate);
            std::lock_guard lock(m_mutex);
            if (synth != nullptr) {
                auto it = std::find_if(m_all.begin(), m_all.end(),
                                       [&](const Entry& e) { return e.synth == synth; });
                m_idle.push_back(*it);
            }
            m_loading.erase(rate);
            m_loaded.notify_all();
        });
    }

    bool ready(int rate) {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_all.begin(), m_all.end(),
                           [&](const Entry& e) { return e.rate == rate; });
    }

    int loads() {
        std::lock_guard lock(m_mutex);
        return m_loads;
    }

    void dropIdle() {
        std::vector<Entry> idle;
        {
            std::unique_lock lock(m_mutex);
            m_loaded.wait(lock, [&] { return m_loading.empty(); });
            idle.swap(m_idle);
            for (const Entry& e : idle) {
                m_all.erase(std::find_if(m_all.begin(), m_all.end(),
                                         [&](const Entry& a) { return a.synth == e.synth; }));
            }
        }
        for (const Entry& e : idle) {
            delete_fluid_synth(e.synth);
            delete_fluid_settings(e.settings);
        }
    }

private:
    struct Entry {
        fluid_settings_t* settings;
        fluid_synth_t* synth;
        int rate;
    };

    SynthPool() {
        // Sound failures are silent; FluidSynth would otherwise talk on stderr.
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
    }

    /// A FluidSynth built with OpenMP reads the samples of a SoundFont on a
    /// team as large as the machine, whose idle members spin on every core
    /// while the start of the program wants them; on one thread the load is
    /// hardly slower. The setting holds for the calling thread only, and a
    /// build without OpenMP has nothing to set.
    static void loadOnThisThreadAlone() {
        using SetThreads = void (*)(int);
        static const auto setThreads =
            reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
        if (setThreads != nullptr) {
            setThreads(1);
        }
    }

    fluid_synth_t* create(int rate) {
        const QString font = soundFontPath();
        if (font.isEmpty()) {
            return nullptr;
        }
        fluid_settings_t* settings = new_fluid_settings();
        if (settings == nullptr) {
            return nullptr;
        }
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        fluid_settings_setnum(settings, "synth.gain", kMidiGain);
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        // The samples of a preset are read when a channel first selects it:
        // the load takes a twentieth of the time, a step sound soon after
        // the start need not wait for all of the font, and only the
        // instruments that play stay in memory.
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        // Events advance with the rendered samples: no timer thread, and
        // the notes stay in step with what the mixer takes.
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        fluid_synth_t* synth = new_fluid_synth(settings);
        loadOnThisThreadAlone();
        if (synth != nullptr) {
            mappedfont::install(synth, settings);
        }
        if (synth == nullptr ||
            fluid_synth_sfload(synth, QFile::encodeName(font).constData(), 1) == FLUID_FAILED) {
            if (synth != nullptr) {
                delete_fluid_synth(synth);
            }
            delete_fluid_settings(settings);
            return nullptr;
        }
        std::lock_guard lock(m_mutex);
        m_all.push_back({settings, synth, rate});
        ++m_loads;
        return synth;
    }

    std::mutex m_mutex;
    std::condition_variable m_loaded;
    std::vector<Entry> m_all;
    std::vector<Entry> m_idle;
    std::set<int> m_loading; // rates being loaded in the background
    int m_loads = 0;
};

class MidiSource final : public Source {
public:
    MidiSource(fluid_synth_t* synth, QByteArray data, int rate)
        : m_synth(synth), m_data(std::move(data)),
          m_maxTailFrames(static_cast<int64_t>(rate) * kMidiTailMaxMs / kMsPerSecond) {
        startPlayer();
    }

    ~MidiSource() override {
        stopPlayer();
        SynthPool::instance().release(m_synth);
    }

    bool ok() const { return m_player != nullptr; }

    int read(float* out, int frames) override {
        if (m_finished) {
            return 0;
        }
        if (sequenceOver()) {
            if (fluid_synth_get_active_voice_count(m_synth) == 0 ||
                m_tailFrames >= m_maxTailFrames) {
                m_finished = true;
                return 0;
            }
            m_tailFrames += frames;
        }
        fluid_synth_write_float(m_synth, frames, out, 0, kMixChannels, out, 1, kMixChannels);
        return frames;
    }

    bool ringingOut() const override { return sequenceOver(); }

    bool rewind() override {
        stopPlayer();
        fluid_synth_system_reset(m_synth);
        startPlayer();
        m_finished = false;
        m_tailFrames = 0;
        return ok();
    }

private:
    /// The player itself reports the end only seconds after the last event,
    /// so the end is read off its ticks.
    bool sequenceOver() const {
        if (fluid_player_get_status(m_player) == FLUID_PLAYER_DONE) {
            return true;
        }
        const int total = fluid_player_get_total_ticks(m_player);
        return total > 0 && fluid_player_get_current_tick(m_player) >= total;
    }

    void startPlayer() {
        m_player = new_fluid_player(m_synth);
        if (m_player != nullptr &&
            (fluid_player_add_mem(m_player, m_data.constData(),
                                  static_cast<size_t>(m_data.size())) != FLUID_OK ||
             fluid_player_play(m_player) != FLUID_OK)) {
            stopPlayer();
        }
    }

    void stopPlayer() {
        if (m_player != nullptr) {
            fluid_player_stop(m_player);
            delete_fluid_player(m_player);
            m_player = nullptr;
        }
    }

    fluid_synth_t* m_synth;
    QByteArray m_data;
    fluid_player_t* m_player = nullptr;
    int64_t m_maxTailFrames;
    int64_t m_tailFrames = 0;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<Source> openSoundFile(const QString& path, int outRate) {
    if (!hasContainerMark(path)) {
        auto source = std::make_unique<Mpg123Source>();
        if (!source->open(path, outRate)) {
            return nullptr;
        }
        return source;
    }
    auto source = std::make_unique<SndFileSource>();
    if (!source->open(path, outRate)) {
        return nullptr;
    }
    return source;
}

std::unique_ptr<Source> openMidiFile(const QString& path, int outRate) {
    QFile file(path);
    if (outRate <= 0 || !file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    QByteArray data = unwrapRmid(file.readAll());
    if (!isStandardMidi(data)) {
        return nullptr;
    }
    fluid_synth_t* synth = SynthPool::instance().acquire(outRate);
    if (synth == nullptr) {
        return nullptr;
    }
    auto source = std::make_unique<MidiSource>(synth, std::move(data), outRate);
    if (!source->ok()) {
        return nullptr;
    }
    return source;
}

namespace {
std::atomic<bool> soundsPreparedOn{true};
} // namespace

void setSoundsPrepared(bool on) {
    soundsPreparedOn = on;
}

bool soundsPrepared() {
    return soundsPreparedOn;
}

void preloadMidi(int rate) {
    if (soundsPreparedOn && rate > 0 && !soundFontPath().isEmpty()) {
        SynthPool::instance().preload(rate);
    }
}

bool midiReady(int rate) {
    return SynthPool::instance().ready(rate);
}

int midiSoundFontLoads() {
    return SynthPool::instance().loads();
}

void dropIdleMidiSynths() {
    SynthPool::instance().dropIdle();
}

std::unique_ptr<Source> makeBufferSource(std::vector<float> interleaved, int channels, int rate,
                                         int outRate) {
    auto source = std::make_unique<BufferSource>();
    if (!source->init(std::move(interleaved), channels, rate, outRate)) {
        return nullptr;
    }
    return source;
}

void SampleFeed::append(const int16_t* samples, size_t count) {
    std::lock_guard lock(m_mutex);
    m_samples.insert(m_samples.end(), samples, samples + count);
}

void SampleFeed::finish() {
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool SampleFeed::finished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

size_t SampleFeed::read(size_t at, int16_t* out, size_t count) const {
    std::lock_guard lock(m_mutex);
    if (at >= m_samples.size()) {
        return 0;
    }
    const size_t n = std::min(count, m_samples.size() - at);
    std::copy_n(m_samples.begin() + static_cast<ptrdiff_t>(at), n, out);
    return n;
}

std::unique_ptr<Source> makeFeedSource(std::shared_ptr<const SampleFeed> feed, float gain,
                                       int outRate) {
    auto source = std::make_unique<FeedSource>();
    if (!source->init(std::move(feed), gain, outRate)) {
        return nullptr;
    }
    return source;
}

std::shared_ptr<const PackedSound> PackedSound::pack(const std::vector<int16_t>& samples,
                                                     int rate) {
    if (samples.empty() || rate <= 0) {
        return nullptr;
    }
    auto sound = std::make_shared<PackedSound>();
    sound->m_rate = rate;
    sound->m_frames = samples.size();
    MemoryFile file;
    file.out = &sound->m_data;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (SNDFILE* flac = sf_open_virtual(&MemoryFile::io(), SFM_WRITE, &info, &file)) {
        const auto count = static_cast<sf_count_t>(samples.size());
        const bool written = sf_write_short(flac, samples.data(), count) == count;
        sound->m_compressed = sf_close(flac) == 0 && written;
    }
    // Kept raw when FLAC could not be written, or would not be smaller.
    const auto rawBytes = static_cast<qsizetype>(samples.size() * sizeof(int16_t));
    if (!sound->m_compressed || sound->m_data.size() >= rawBytes) {
        sound->m_compressed = false;
        sound->m_data = QByteArray(reinterpret_cast<const char*>(samples.data()), rawBytes);
    }
    sound->m_data.squeeze();
    return sound;
}

std::vector<int16_t> PackedSound::unpack() const {
    // The reader owns a share of what it reads: an alias that owns nothing.
    PackedReader reader(
        std::shared_ptr<const PackedSound>(std::shared_ptr<const PackedSound>(), this));
    std::vector<int16_t> out(m_frames);
    size_t at = 0;
    while (reader.ok() && at < out.size()) {
        const size_t n = reader.read(out.data() + at, out.size() - at);
        if (n == 0) {
            break;
        }
        at += n;
    }
    if (at != m_frames) {
        return {};
    }
    return out;
}

std::unique_ptr<Source> makePackedSource(std::shared_ptr<const PackedSound> sound, float gain,
                                         int outRate) {
    if (sound == nullptr) {
        return nullptr;
    }
    auto source = std::make_unique<PackedSource>(std::move(sound));
    if (!source->init(gain, outRate)) {
        return nullptr;
    }
    return source;
}

QString soundFontPath() {
    // The font the project installs first, then whatever General MIDI font
    // the system offers.
    static const char* const kCandidates[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    for (const char* candidate : kCandidates) {
        const QString path = QString::fromLatin1(candidate);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

} // namespace sound
