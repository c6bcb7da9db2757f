#pragma once

#include "audio/speech/SpeechEngine.h"
#include "audio/speech/Synthesizer.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace speech {

/// Where the HTS voice "mei" is looked for, first match wins: a `.deps/voice/mei/`
/// folder beside the program or up to three folders above it (where the
/// install script puts it: the program is built inside the project), then
/// `share/fare417/voice/mei/` of the prefix the program is installed in, then
/// `hts-voice/mei/` in the user's and the system's shared data folders.
QStringList meiVoiceCandidates();
/// The first candidate that exists; empty when the voice is not installed.
QString findMeiVoice();
/// The same for a program in programFolder.
QString findMeiVoice(const QString& programFolder);

/// The folders that hold HTS voices, in the order of meiVoiceCandidates:
/// `.deps/voice/` beside the program and above it, the installed
/// `share/fare417/voice/`, `hts-voice/` of the shared data folders.
QStringList voiceFolders();
/// The same for a program in programFolder.
QStringList voiceFolders(const QString& programFolder);

/// What Open JTalk needs on this machine, as found.
struct OpenJTalkParts {
    QString program;    ///< open_jtalk on the search path; empty when missing
    QString dictionary; ///< its dictionary folder
    bool dictionaryFound = false;
    QString voice;            ///< the voice "mei"; empty when missing
    QStringList voiceFolders; ///< where the voice was looked for
};
OpenJTalkParts findOpenJTalkParts();

/// What keeps Open JTalk from speaking, in the operator's words, each part
/// with what brings it (a Debian package, the folders the voice is looked
/// for in); empty when nothing is missing.
QString missingSpeechText(const OpenJTalkParts& parts);

/// text cut after each sentence's end (。！？ and their halfwidth forms),
/// the closing marks that follow staying with it; one piece when it has no
/// inner sentence end.
QStringList sentencesOf(const QString& text);

/// A piece of text synthesised on its own, and the pause that Open JTalk
/// makes after it within the whole text (0 after the last).
struct SpeechPiece {
    QString text;
    int pauseAfterMs = 0;
    bool operator==(const SpeechPiece&) const = default;
};
/// The pieces a press's text is synthesised in: its first clause (up to the
/// first 、 of the first sentence), so that the voice starts soon, then one
/// sentence after the other.
std::vector<SpeechPiece> speechPieces(const QString& text);

/// Readies a piece for joining: the program puts some 0.3 s of quiet at each
/// end of its output, so where two pieces meet, each side keeps half of the
/// pause the program makes there within one text. keepLeadMs and keepTailMs
/// are the quiet kept before and after the voice, negative to keep it all.
/// A cut falls only in quiet, so nothing clicks.
void trimForJoin(Utterance& piece, int keepLeadMs, int keepTailMs);

/// An HTS voice file found in the voice folders.
struct HtsVoice {
    QString id;   ///< the file's base name, "mei_happy"
    QString name; ///< shown in the adjusting dialog
    QString path;
};
/// Every voice in the voice folders and one level of folders below them;
/// the first of an id wins. "mei_normal" comes first, the rest by id.
std::vector<HtsVoice> installedVoices();

/// Open JTalk run as its command-line program, one run per text: the text
/// goes into a file of a private temporary folder, the program writes a WAV
/// beside it. Runs on the engine's worker threads, never on the user
/// interface's.
class OpenJTalkSynthesizer final : public Synthesizer {
public:
    OpenJTalkSynthesizer(QString program, QString dictionary, QString defaultVoice);

    bool synthesize(const QString& text, const VoiceSettings& settings,
                    const std::atomic<bool>& cancelled, Utterance& out) override;
    /// One run a sentence, the first handed over as soon as it is made.
    bool synthesizeInPieces(const QString& text, const VoiceSettings& settings,
                            const std::atomic<bool>& cancelled, Utterance& out,
                            const PieceSink& sink) override;
    int parallelism() const override;
    std::vector<VoiceChoice> voices() const override;

    /// The voice file settings name, or the default voice.
    QString voicePath(const QString& id) const;

private:
    bool run(const QString& text, const VoiceSettings& settings, const std::atomic<bool>& cancelled,
             Utterance& out) const;

    QString m_program;
    QString m_dictionary;
    QString m_defaultVoice;
    std::vector<HtsVoice> m_voices; // read once: the voice folders do not change during a run
};

/// The Open JTalk engine: background synthesis with the voices installed.
class OpenJTalkEngine final : public BackgroundEngine {
    Q_OBJECT
public:
    /// The dictionary of the Debian package open-jtalk-mecab-naist-jdic.
    static constexpr const char* kDictionaryDir = "/var/lib/mecab/dic/open-jtalk/naist-jdic";

    /// Null when the program, its dictionary or the voice is missing.
    static std::unique_ptr<OpenJTalkEngine> create();

    OpenJTalkEngine(QString program, QString dictionary, QString voice);
};

} // namespace speech
