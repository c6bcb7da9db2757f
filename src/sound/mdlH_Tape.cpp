/*
 * Steps through the announcement list of a route and speaks its entries through one speech engine.
 * TapeInit makes the engine and TapeLoadRoute fills the table; both show the outcome on the frame.
 * TapeNext and TapeBack move the index, play a sound if one is chosen and leave the speaking to
 * TapeSpeak. The functions share the variables below, so there is one list, one position and one
 * engine for the whole program.
 */
#include "sound/mdlH_Tape.h"

#include "companion/Cp932.h"
#include "settings/frmOption.h"
#include "sound/mdlSndAPI.h"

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

namespace mdlH_Tape {

namespace {

const QString kAvailable = QStringLiteral("音合使用可");
const QString kUnavailable = QStringLiteral("音合使用不可");
const QString kAdjustTitle = QStringLiteral("音声の調節");
const QString kTapeSuffix = QStringLiteral("tp.csv");
// The platform on which the original speech component could not be used.
const QString kNoSpeechOs = QStringLiteral("Windows Vista");
// In the order in which a good load enables them.
const char* const kTapeButtons[] = {"cmdTapeNext", "cmdTapeBack", "cmdTapeStop", "cmdTapeSet"};

// Sounds before an announcement (options txtSelectSound).
constexpr size_t kFixedSound = 3;
constexpr size_t kFlagSound[] = {4, 5, 6}; // flags 1, 2, 3

int16_t g_speechAvailable = 0;
std::vector<TapeEntry> g_table;
// Counts from 1, so entry n is g_table[n - 1]; 0 means that no entry has been reached since the
// list was loaded.
int32_t g_index = 0;
std::unique_ptr<speech::SpeechEngine> g_engine;
// Turns null by itself when the frame is destroyed, so TapeAdjust never reaches for a dead widget.
QPointer<QGroupBox> g_frame;
EngineFactory g_factory;
std::function<QString()> g_osInfo;

QString osName() {
    return g_osInfo ? g_osInfo() : GetOsInfo();
}

void setFrame(QGroupBox* frame, bool enabled) {
    if (frame != nullptr) {
        frame->setEnabled(enabled);
    }
}

/// Plays option sound index on channel, waiting as option Option7(0) says.
void playBefore(size_t soundIndex, const char* channel) {
    frmOption& opt = options();
    const QString path = opt.txtSelectSound[soundIndex]->text();
    const QString alias = QLatin1String(channel);
    const int16_t wait = opt.Option7[0]->isChecked() ? -1 : 0;
    const int16_t pause = 0;
    mdlSndAPI::SndPlay(path, alias, wait, pause);
}

/// The sound of a flag, or -1 for none.
int flagSound(int16_t flag) {
    if (flag < 1 || flag > static_cast<int16_t>(std::size(kFlagSound))) {
        return -1;
    }
    // Flag 2, for example, takes element 1 of the array and gives sound 5.
    return static_cast<int>(kFlagSound[static_cast<size_t>(flag - 1)]);
}

} // namespace

// Finds the file of a route, or returns an empty path. Only the digits 0 to 9 are accepted, which
// also keeps path separators out of the file name. The folder is joined as it stands and has to
// end in a separator.
QString FindTapeFile(const QString& folder, const QString& route) {
    if (route.isEmpty() || !std::all_of(route.begin(), route.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return {};
    }
    const QFileInfo wanted(folder + route + kTapeSuffix);
    if (wanted.isFile()) {
        return wanted.filePath();
    }
    // On a file system that tells case apart, 417TP.CSV would be missed by the exact name, so the
    // folder is searched again ignoring case.
    const QDir dir = wanted.dir();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

int16_t SpeechAvailable() {
    return g_speechAvailable;
}

int32_t TapeCount() {
    return static_cast<int32_t>(g_table.size());
}

int32_t TapeIndex() {
    return g_index;
}

const std::vector<TapeEntry>& TapeTable() {
    return g_table;
}

void TapeInit(QGroupBox* grpH_Tape) {
    g_frame = grpH_Tape;
    // The old engine goes before a new one is made, so two never exist at once.
    g_engine.reset();
    if (osName() != kNoSpeechOs) {
        g_engine = g_factory ? g_factory() : speech::createSystemEngine();
    }
    g_speechAvailable = g_engine ? -1 : 0;
    if (grpH_Tape != nullptr) {
        grpH_Tape->setTitle(g_engine ? kAvailable : kUnavailable);
        grpH_Tape->setEnabled(g_engine != nullptr);
    }
}

void TapeLoadRoute(QGroupBox* grpH_Tape, const QString& folder, const QString& route) {
    if (osName() == kNoSpeechOs) {
        return;
    }
    // A route without a usable file has no announcements at all: nothing of
    // the previous route stays to be spoken, even if the frame is enabled
    // again later (display clear).
    g_table.clear();
    g_index = 0;
    const QString path = FindTapeFile(folder, route);
    TapeRead read = path.isEmpty() ? TapeRead{} : ReadTapeFile(path);
    // A route with no file is normal and stays silent; only a file that was found but not read
    // properly is reported.
    if (!read.ok && !path.isEmpty()) {
        const QByteArray message = (TapeFaultText(path, read) + QLatin1Char('\n')).toLocal8Bit();
        std::fputs(message.constData(), stderr);
    }
    // Tests the entries rather than read.ok, so entries that came through are used even after a
    // reported fault.
    if (read.entries.empty()) {
        setFrame(grpH_Tape, false);
        return;
    }
    g_table = std::move(read.entries);
    // Without an engine the table is still filled, so the step and sound flags can be read, but
    // the frame is not enabled.
    if (g_speechAvailable == -1 && grpH_Tape != nullptr) {
        grpH_Tape->setEnabled(true);
        for (const char* name : kTapeButtons) {
            if (auto* b = grpH_Tape->findChild<QAbstractButton*>(QLatin1String(name))) {
                b->setEnabled(true);
            }
        }
    }
    g_index = 0;
}

// Moves on and speaks. At the end nothing is played or spoken: with 3 entries, index 3 goes to 4
// and back to 3.
void TapeNext() {
    ++g_index;
    if (g_index > TapeCount()) {
        g_index = TapeCount();
        return;
    }
    // The fixed sound, when chosen, replaces the sound of the entry's own flag.
    const int sound = options().Option2[2]->isChecked() ? static_cast<int>(kFixedSound)
                                                        : flagSound(TapeSoundFlag(g_index));
    if (sound >= 0) {
        playBefore(static_cast<size_t>(sound), "S3");
    }
    TapeSpeak(g_index);
}

// Mirrors TapeNext, but the sound depends on the entry's flag alone and plays on channel S2. At
// entry 1 the index stays there and nothing is spoken.
void TapeBack() {
    --g_index;
    if (g_index < 1) {
        g_index = 1;
        return;
    }
    const int sound = flagSound(TapeSoundFlag(g_index));
    if (sound >= 0) {
        playBefore(static_cast<size_t>(sound), "S2");
    }
    TapeSpeak(g_index);
}

void TapeStop() {
    // A failing stop has nothing left to undo: it is ignored.
    if (g_engine) {
        g_engine->Stop();
    }
}

void TapeAdjust() {
    if (g_engine) {
        QWidget* owner = g_frame ? g_frame->window() : nullptr;
        g_engine->AdjustDialog(owner, kAdjustTitle);
    }
}

// Speaks entry n, counted from 1. False means no engine, no such entry or a failed engine call.
bool TapeSpeak(const int32_t& n) {
    if (!g_engine || n < 1 || n > TapeCount()) {
        return false;
    }
    // Stops first, so that a new announcement cuts off the one before it.
    if (!g_engine->Stop() || !g_engine->Speak(g_table[static_cast<size_t>(n - 1)].SpeakText)) {
        return false;
    }
    int32_t status = 0;
    if (!g_engine->GetStatus(status)) {
        return false;
    }
    // The text could not be spoken; this second stop puts the engine back to idle. If it succeeds
    // the result is true, so true does not prove that a voice started.
    if (status == speech::status::kFailed) {
        return g_engine->Stop();
    }
    return true;
}

// An index outside the list gives 0, so callers may ask before the first entry is reached.
int16_t TapeStepFlag(const int32_t& n) {
    return n < 1 || n > TapeCount() ? 0 : g_table[static_cast<size_t>(n - 1)].StepFlag;
}

int16_t TapeSoundFlag(const int32_t& n) {
    return n < 1 || n > TapeCount() ? 0 : g_table[static_cast<size_t>(n - 1)].SoundFlag;
}

// The list and the position are kept; speaking needs a new TapeInit.
void releaseSpeechObject() {
    if (g_engine) {
        g_engine->Stop();
    }
    g_engine.reset();
    g_speechAvailable = 0;
}

// The engine stays owned here, and the pointer goes stale at the next TapeInit or
// releaseSpeechObject.
speech::SpeechEngine* speechObject() {
    return g_engine.get();
}

// Takes effect at the next TapeInit; an empty factory brings back the system engine.
void setEngineFactory(EngineFactory factory) {
    g_factory = std::move(factory);
}

// Asked anew by both TapeInit and TapeLoadRoute; an empty source falls back to GetOsInfo.
void setOsInfoSource(std::function<QString()> source) {
    g_osInfo = std::move(source);
}

} // namespace mdlH_Tape
