#pragma once

#include "sound/SpeechEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;
class QTemporaryDir;

namespace speech {

/// Where the HTS voice "mei" is looked for, first match wins: a `.deps/voice/mei/`
/// folder beside the program or up to three folders above it (where the
/// install script puts it: the program is built inside the project), then
/// `hts-voice/mei/` in the user's and the system's shared data folders.
QStringList meiVoiceCandidates();
/// The first candidate that exists; empty when the voice is not installed.
QString findMeiVoice();

/// Open JTalk run as its command-line program: the text goes into a file of a
/// private temporary folder, the program writes a WAV beside it, and the WAV
/// plays on the speech channel when the program has finished. The program
/// runs in the background, so the user interface never waits for it.
class OpenJTalkEngine final : public QObject, public PlayingEngine {
    Q_OBJECT
public:
    /// The dictionary of the Debian package open-jtalk-mecab-naist-jdic.
    static constexpr const char* kDictionaryDir = "/var/lib/mecab/dic/open-jtalk/naist-jdic";

    /// Null when the program, its dictionary or the voice is missing.
    static std::unique_ptr<OpenJTalkEngine> create();

    OpenJTalkEngine(QString program, QString dictionary, QString voice);
    ~OpenJTalkEngine() override;

    bool Speak(const QString& text) override;

    /// True while a synthesis is under way.
    bool isSynthesizing() const { return m_process != nullptr; }

signals:
    /// A synthesis has ended: ok when its voice has started.
    void synthesisFinished(bool ok);

protected:
    void cancelPending() override;

private:
    void finished(int exitCode, bool crashed);

    QString m_program;
    QString m_dictionary;
    QString m_voice;
    QProcess* m_process = nullptr;
    std::unique_ptr<QTemporaryDir> m_workDir;
};

} // namespace speech
