#include "audio/speech/SystemSpeech.h"

#include "audio/speech/SpeechEspeak.h"
#include "audio/speech/SpeechOpenJTalk.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>

namespace speech {

std::unique_ptr<SpeechEngine> createSystemEngine(VoiceDialog dialog) {
    if (auto jtalk = OpenJTalkEngine::create()) {
        jtalk->setVoiceDialog(std::move(dialog));
        return jtalk;
    }
    auto espeak = EspeakEngine::create();
    if (espeak) {
        espeak->setVoiceDialog(std::move(dialog));
    }
    return espeak;
}

namespace {

/// What OpenJTalkEngine::create looks for. Only the warming up follows it: a
/// wrong answer costs time or memory, never the choice of the engine.
bool openJTalkInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("open_jtalk")).isEmpty() &&
           !findMeiVoice().isEmpty() &&
           QFileInfo(QDir(QString::fromLatin1(OpenJTalkEngine::kDictionaryDir))
                         .filePath(QStringLiteral("sys.dic")))
               .isFile();
}

} // namespace

void prepareSystemEngine() {
    if (openJTalkInstalled()) {
        return;
    }
    // The global pool is waited for when the application ends.
    QThreadPool::globalInstance()->start([] { EspeakEngine::prepare(); });
}

} // namespace speech
