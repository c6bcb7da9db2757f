#pragma once

#include "sound/SpeechEngine.h"

#include <QString>
#include <memory>

namespace speech {

/// The kana reading of Japanese text: MeCab's pronunciation field of each
/// word (IPA dictionary, UTF-8), the word itself where the dictionary has
/// none (kana, digits, Latin letters, punctuation). Empty when MeCab or its
/// dictionary is missing.
QString kanaReading(const QString& text);

/// True when kanaReading can work on this machine.
bool kanaReadingAvailable();

/// eSpeak NG with its Japanese voice "ja", which reads kana only: the text is
/// turned into its kana reading first. Synthesis is quick and done at once;
/// the voice then plays on the speech channel.
class EspeakEngine final : public PlayingEngine {
public:
    /// The dictionary of the Debian package mecab-ipadic-utf8.
    static constexpr const char* kMecabDictionaryDir = "/var/lib/mecab/dic/ipadic-utf8";

    /// Null when eSpeak NG, its Japanese voice or MeCab cannot be used.
    static std::unique_ptr<EspeakEngine> create();

    bool Speak(const QString& text) override;

private:
    EspeakEngine() = default;
};

} // namespace speech
