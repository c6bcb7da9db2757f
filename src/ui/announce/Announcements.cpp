#include "ui/announce/Announcements.h"

#include "audio/output/Decoders.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "audio/speech/SystemSpeech.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsIo.h"
#include "core/text/Cp932.h"
#include "ui/speech/SpeechDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace Announcements {

namespace {

const QString kAvailable = QStringLiteral("音合使用可");
const QString kUnavailable = QStringLiteral("音合使用不可");
const QString kAdjustTitle = QStringLiteral("音声の調節");
// The platform on which the original speech component could not be used.
const QString kNoSpeechOs = QStringLiteral("Windows Vista");
// In the order in which a good load enables them.
const char* const kTapeButtons[] = {"cmdTapeNext", "cmdTapeBack", "cmdTapeStop", "cmdTapeSet"};

// Sounds before an announcement (options txtSelectSound).
constexpr size_t kFixedSound = 3;
constexpr size_t kFlagSound[] = {4, 5, 6}; // flags 1, 2, 3
// txtSelectSound(0) to (10).
constexpr int kSoundBoxes = 11;

void setFrame(QGroupBox* frame, bool enabled) {
    if (frame != nullptr) {
        frame->setEnabled(enabled);
    }
}

/// The sound of a flag, or -1 for none.
int flagSound(int16_t flag) {
    if (flag < 1 || flag > static_cast<int16_t>(std::size(kFlagSound))) {
        return -1;
    }
    return static_cast<int>(kFlagSound[static_cast<size_t>(flag - 1)]);
}

} // namespace

Announcer::Announcer(const Options& options) : m_options(options) {}

Announcer::~Announcer() = default;

QString Announcer::osName() const {
    return m_osInfo ? m_osInfo() : GetOsInfo();
}

/// Plays option sound index on channel, waiting as option Option7(0) says.
void Announcer::playBefore(int soundIndex, const char* channel) const {
    const Settings::SoundInfo sound = m_options.soundInfo();
    const QString path = Settings::soundFile(sound, soundIndex);
    const QString alias = QLatin1String(channel);
    const int16_t wait = Settings::isSelected(sound.tapeSync) ? -1 : 0;
    const int16_t pause = 0;
    SoundChannels::play(path, alias, wait, pause);
}

bool Announcer::usesMidi(const Options& options) {
    return usesMidi(options.soundInfo());
}

bool Announcer::usesMidi(const Settings::SoundInfo& sound) {
    for (int i = 0; i < kSoundBoxes; ++i) {
        if (SoundChannels::playsAsMidi(Settings::soundFile(sound, i))) {
            return true;
        }
    }
    return false;
}

void Announcer::prepareSounds(const Options& options) {
    // A run without sounds opens no device for them either.
    if (!sound::soundsPrepared() || !usesMidi(options)) {
        return;
    }
    sound::preloadMidi(sound::Mixer::instance().sampleRate());
}

void Announcer::preloadSoundsOfFile(const QString& settingsFile) {
    if (!sound::soundsPrepared()) {
        return;
    }
    try {
        const Settings::SettingsBuffer settings =
            SettingsFile::decode(SettingsIo::readFile(settingsFile, SettingsFile::kMaxFileSize));
        if (usesMidi(settings.soundInfo)) {
            sound::preloadMidi(sound::Mixer::instance().expectedRate());
        }
    } catch (const platform::RunError&) {
        // No file, or one that the settings' own load refuses and tells of.
    }
}

void Announcer::init(QGroupBox* grpH_Tape) {
    m_frame = grpH_Tape;
    m_engine.reset();
    if (osName() != kNoSpeechOs) {
        m_engine =
            m_factory ? m_factory() : speech::createSystemEngine(&speech::SpeechDialog::edit);
    }
    m_speechAvailable = m_engine ? -1 : 0;
    if (grpH_Tape != nullptr) {
        grpH_Tape->setTitle(m_engine ? kAvailable : kUnavailable);
        grpH_Tape->setEnabled(m_engine != nullptr);
    }
}

QString leftOutReport(const platform::Findings& findings) {
    if (findings.empty()) {
        return QString();
    }
    const platform::Finding& first = findings.front();
    if (first.line == 0) {
        return QStringLiteral("%1: %2").arg(first.file, first.message);
    }
    const qsizetype more = static_cast<qsizetype>(findings.size()) - 1;
    const QString rest =
        more == 0 ? QString() : QStringLiteral("; %1 more line(s) cannot be read either").arg(more);
    return QStringLiteral("%1: line %2 cannot be read and is left out (%3)%4")
        .arg(first.file, QString::number(first.line), first.message, rest);
}

void Announcer::loadRoute(QGroupBox* grpH_Tape, const QString& folder, const QString& route) {
    if (osName() == kNoSpeechOs) {
        return;
    }
    // A route without a usable file has no announcements at all: nothing of
    // the previous route stays to be spoken, even if the frame is enabled
    // again later (display clear).
    m_table.clear();
    m_index = 0;
    const QString path = FindTapeFile(folder, route);
    TapeRead read = path.isEmpty() ? TapeRead{} : ReadTapeFile(path);
    if (!read.findings.empty()) {
        const QByteArray message = (leftOutReport(read.findings) + QLatin1Char('\n')).toLocal8Bit();
        std::fputs(message.constData(), stderr);
    }
    if (read.entries.empty()) {
        if (m_engine) {
            m_engine->prepare({}); // nothing of the last route is kept ready
        }
        setFrame(grpH_Tape, false);
        return;
    }
    m_table = std::move(read.entries);
    if (m_engine) {
        // Read at each route set, so an edit of the file counts from the next.
        m_engine->setReadings(ReadingsOf(folder));
        QStringList texts;
        for (const TapeEntry& e : m_table) {
            texts << e.SpeakText;
        }
        // A run that plays no sound synthesises none ahead: a press would
        // still be spoken as it comes.
        m_engine->prepare(sound::soundsPrepared() ? texts : QStringList());
    }
    if (m_speechAvailable == -1 && grpH_Tape != nullptr) {
        grpH_Tape->setEnabled(true);
        for (const char* name : kTapeButtons) {
            if (auto* b = grpH_Tape->findChild<QAbstractButton*>(QLatin1String(name))) {
                b->setEnabled(true);
            }
        }
    }
    m_index = 0;
}

void Announcer::next() {
    ++m_index;
    if (m_index > count()) {
        m_index = count();
        return;
    }
    const int sound = Settings::isSelected(m_options.soundInfo().tapeFixed)
                          ? static_cast<int>(kFixedSound)
                          : flagSound(soundFlag(m_index));
    if (sound >= 0) {
        playBefore(sound, "S3");
    }
    speak(m_index);
}

void Announcer::back() {
    --m_index;
    if (m_index < 1) {
        m_index = 1;
        return;
    }
    const int sound = flagSound(soundFlag(m_index));
    if (sound >= 0) {
        playBefore(sound, "S2");
    }
    speak(m_index);
}

void Announcer::stop() {
    // A failing stop has nothing left to undo: it is ignored.
    if (m_engine) {
        m_engine->Stop();
    }
}

void Announcer::adjust() {
    if (m_engine) {
        QWidget* owner = m_frame ? m_frame->window() : nullptr;
        m_engine->AdjustDialog(owner, kAdjustTitle);
    }
}

bool Announcer::speak(const int32_t& n) {
    if (!m_engine || n < 1 || n > count()) {
        return false;
    }
    if (!m_engine->Stop() || !m_engine->Speak(m_table[static_cast<size_t>(n - 1)].SpeakText)) {
        return false;
    }
    int32_t status = 0;
    if (!m_engine->GetStatus(status)) {
        return false;
    }
    if (status == speech::status::kFailed) {
        return m_engine->Stop();
    }
    return true;
}

int16_t Announcer::stepFlag(const int32_t& n) const {
    return n < 1 || n > count() ? 0 : m_table[static_cast<size_t>(n - 1)].StepFlag;
}

int16_t Announcer::soundFlag(const int32_t& n) const {
    return n < 1 || n > count() ? 0 : m_table[static_cast<size_t>(n - 1)].SoundFlag;
}

void Announcer::releaseSpeechObject() {
    if (m_engine) {
        m_engine->Stop();
    }
    m_engine.reset();
    m_speechAvailable = 0;
}

} // namespace Announcements
