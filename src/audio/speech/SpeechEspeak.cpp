#include "audio/speech/SpeechEspeak.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <mutex>
#include <vector>

#if defined(FARE417_HAVE_MECAB)
#include <mecab.h>
#endif
#if defined(FARE417_HAVE_ESPEAK)
#include <espeak-ng/speak_lib.h>

struct audio_object;

/// eSpeak NG 1.51 asks its sound library (pcaudiolib) for a playback device
/// whatever the output mode, even one that only hands samples back; that
/// library probes the sound server at once: a connection the program never
/// uses, and a 64 MiB shared-memory file that a file-size limit answers with
/// SIGXFSZ. The program plays every sound through its own mixer, so the
/// device is never wanted: this definition, found by the dynamic linker
/// before the library's, gives eSpeak none, and eSpeak then only synthesises
/// to memory. Nothing else in the program links that library.
extern "C" audio_object* create_audio_device_object(const char* /*device*/,
                                                    const char* /*applicationName*/,
                                                    const char* /*description*/) {
    return nullptr;
}
#endif

namespace speech {

namespace {

#if defined(FARE417_HAVE_MECAB)
constexpr int kPronunciationField = 8; // 品詞,細分類1,2,3,活用型,活用形,原形,読み,発音

/// A tagger parses one text at a time.
std::mutex& taggerMutex() {
    static std::mutex m;
    return m;
}

/// The one tagger of the program, made on first use.
mecab_t* tagger() {
    static mecab_t* const t = [] {
        const QString dir = QString::fromLatin1(EspeakEngine::kMecabDictionaryDir);
        if (!QFileInfo(QDir(dir).filePath(QStringLiteral("sys.dic"))).isFile()) {
            return static_cast<mecab_t*>(nullptr);
        }
        // No resource file: every setting is given here.
        const QByteArray args = "-r /dev/null -d " + QFile::encodeName(dir);
        return mecab_new2(args.constData());
    }();
    return t;
}
#endif

#if defined(FARE417_HAVE_ESPEAK)
constexpr int kPitchCentre = 50; // eSpeak's own default
constexpr int kPitchPerHalfTone = 4;
constexpr int kPitchMax = 100;

/// Guards eSpeak's one global state.
std::mutex& espeakMutex() {
    static std::mutex m;
    return m;
}

/// eSpeak keeps one global state; it is set up once for the run.
int espeakRate() {
    static const int rate = [] {
        const int r =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (r <= 0 || espeak_SetVoiceByName("ja") != EE_OK) {
            return 0;
        }
        espeak_SetSynthCallback([](short* wav, int count, espeak_EVENT* events) {
            auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
            if (wav != nullptr && out != nullptr) {
                out->insert(out->end(), wav, wav + count);
            }
            return 0;
        });
        return r;
    }();
    return rate;
}
#endif

} // namespace

bool kanaReadingAvailable() {
#if defined(FARE417_HAVE_MECAB)
    return tagger() != nullptr;
#else
    return false;
#endif
}

QString kanaReading(const QString& text) {
#if defined(FARE417_HAVE_MECAB)
    mecab_t* t = tagger();
    if (t == nullptr) {
        return {};
    }
    const std::lock_guard lock(taggerMutex());
    const QByteArray utf8 = text.toUtf8();
    QString reading;
    for (const mecab_node_t* node = mecab_sparse_tonode2(t, utf8.constData(), utf8.size());
         node != nullptr; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) {
            continue;
        }
        const QString surface = QString::fromUtf8(node->surface, node->length);
        const QStringList fields = QString::fromUtf8(node->feature).split(QLatin1Char(','));
        const bool known = fields.size() > kPronunciationField &&
                           fields[kPronunciationField] != QLatin1String("*");
        reading += known ? fields[kPronunciationField] : surface;
    }
    return reading;
#else
    (void)text;
    return {};
#endif
}

std::unique_ptr<EspeakEngine> EspeakEngine::create() {
#if defined(FARE417_HAVE_ESPEAK) && defined(FARE417_HAVE_MECAB)
    {
        const std::lock_guard lock(espeakMutex());
        if (espeakRate() <= 0) {
            return nullptr;
        }
    }
    if (!kanaReadingAvailable()) {
        return nullptr;
    }
    return std::unique_ptr<EspeakEngine>(new EspeakEngine());
#else
    return nullptr;
#endif
}

void EspeakEngine::prepare() {
#if defined(FARE417_HAVE_ESPEAK) && defined(FARE417_HAVE_MECAB)
    {
        const std::lock_guard lock(espeakMutex());
        espeakRate();
    }
    kanaReadingAvailable();
#endif
}

EspeakEngine::EspeakEngine() : BackgroundEngine(std::make_shared<EspeakSynthesizer>()) {}

bool EspeakSynthesizer::synthesize(const QString& text, const VoiceSettings& s,
                                   const std::atomic<bool>& cancelled, Utterance& out) {
#if defined(FARE417_HAVE_ESPEAK)
    const QByteArray kana = kanaReading(text).toUtf8();
    if (kana.trimmed().isEmpty() || cancelled.load()) {
        return false;
    }
    const std::lock_guard lock(espeakMutex());
    const int rate = espeakRate();
    if (rate <= 0) {
        return false;
    }
    espeak_SetParameter(espeakRATE, espeakRATE_NORMAL * s.speed / VoiceSettings::kSpeedDefault, 0);
    espeak_SetParameter(espeakPITCH,
                        std::clamp(kPitchCentre + s.pitch * kPitchPerHalfTone, 0, kPitchMax), 0);
    std::vector<int16_t> samples;
    const espeak_ERROR e = espeak_Synth(kana.constData(), static_cast<size_t>(kana.size()) + 1, 0,
                                        POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &samples);
    if (e != EE_OK || samples.empty()) {
        return false;
    }
    out.samples = std::move(samples);
    out.rate = rate;
    return true;
#else
    (void)text;
    (void)s;
    (void)cancelled;
    (void)out;
    return false;
#endif
}

} // namespace speech
