#pragma once

#include "audio/speech/SpeechEngine.h"
#include "audio/speech/Synthesizer.h"

#include <QString>
#include <memory>

namespace speech {

/// The kana reading of Japanese text: MeCab's pronunciation field of each
/// word (IPA dictionary, UTF-8), the word itself where the dictionary has
/// none (kana, digits, Latin letters, punctuation). Empty when MeCab or its
/// dictionary is missing. Safe from any thread.
QString kanaReading(const QString& text);

/// True when kanaReading can work on this machine.
bool kanaReadingAvailable();

/// eSpeak NG with its Japanese voice "ja", which reads kana only: the text is
/// turned into its kana reading first. eSpeak keeps one state for the
/// process, so its syntheses run one at a time.
class EspeakSynthesizer final : public Synthesizer {
public:
    bool synthesize(const QString& text, const VoiceSettings& settings,
                    const std::atomic<bool>& cancelled, Utterance& out) override;
};

/// The eSpeak NG engine: background synthesis of the kana reading.
class EspeakEngine final : public BackgroundEngine {
    Q_OBJECT
public:
    /// The dictionary of the Debian package mecab-ipadic-utf8.
    static constexpr const char* kMecabDictionaryDir = "/var/lib/mecab/dic/ipadic-utf8";

    /// Null when eSpeak NG, its Japanese voice or MeCab cannot be used.
    static std::unique_ptr<EspeakEngine> create();
    /// Sets up eSpeak NG and loads MeCab's dictionary, the slow part of
    /// create(), once for the run; safe on any thread.
    static void prepare();

private:
    EspeakEngine();
};

} // namespace speech
