/*
 * Interprets short text commands that open, play, stop and close sounds, and answers each with
 * zero or an error number. A command is recorded if asked, split into tokens and dispatched on its
 * first word to a handler, which looks the device up by lower-case alias. A device's source has
 * one owner at a time: the device while idle, the mixer while a voice plays it, and the handlers
 * move it between the two. A waiting play lets events run, so further commands can arrive before
 * it returns.
 */
#include "audio/output/MediaControl.h"

#include "audio/output/Decoders.h"

#include <QFileInfo>

namespace sound {

namespace {

const QString kWait = QStringLiteral("wait");
const QString kFrom = QStringLiteral("from");
const QString kType = QStringLiteral("type");
const QString kAlias = QStringLiteral("alias");

bool isWord(const QString& text, const QString& word) {
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

enum class DeviceType { Unknown, Wave, Mpeg, Sequencer };

// Unknown stands both for a name that matches none of the three and, in open, for a type that was
// not given; both end in the same error.
DeviceType deviceType(const QString& name) {
    if (isWord(name, QStringLiteral("waveaudio"))) {
        return DeviceType::Wave;
    }
    if (isWord(name, QStringLiteral("mpegvideo"))) {
        return DeviceType::Mpeg;
    }
    if (isWord(name, QStringLiteral("sequencer"))) {
        return DeviceType::Sequencer;
    }
    return DeviceType::Unknown;
}

} // namespace

MediaControl::MediaControl() : m_mixer(Mixer::instance()) {}

MediaControl& MediaControl::instance() {
    // Built after the mixer (its constructor asks for it), so it is gone
    // before the mixer at exit.
    static MediaControl control;
    return control;
}

int mciSendString(const QString& command) {
    return MediaControl::instance().send(command);
}

int MediaControl::send(const QString& command) {
    // The entry goes in first, so that commands sent while a synchronous play
    // waits come after it.
    const size_t at = m_log.size();
    if (m_recording) {
        m_log.push_back({command, mci::kOk});
    }
    const int result = execute(command);
    // Handlers run during a waiting play may have cleared the log, so the index is checked again
    // and the text compared; if they do not fit, the result is dropped rather than written to
    // another command's entry.
    if (m_recording && at < m_log.size() && m_log[at].text == command) {
        m_log[at].result = result;
    }
    return result;
}

int MediaControl::execute(const QString& command) {
    std::vector<Token> tokens;
    if (!tokenize(command, tokens)) {
        return mci::kErrBadSyntax;
    }
    if (tokens.empty() || tokens[0].quoted) {
        return mci::kErrUnrecognizedCommand;
    }
    // The handlers read tokens[1] unchecked and rely on this test: "close" alone stops here with
    // 273.
    if (tokens.size() < 2) {
        return mci::kErrMissingParameter;
    }
    const QString& verb = tokens[0].text;
    if (isWord(verb, QStringLiteral("open"))) {
        return open(tokens);
    }
    if (isWord(verb, QStringLiteral("play"))) {
        return play(tokens);
    }
    if (isWord(verb, QStringLiteral("stop"))) {
        return stop(tokens);
    }
    if (isWord(verb, QStringLiteral("close"))) {
        return close(tokens);
    }
    return mci::kErrUnrecognizedCommand;
}

// Splits at white space and appends to tokens; false means a quoting error. For example, play "my
// ""big"" bell" wait gives three tokens: play, my "big" bell (marked quoted) and wait. The mark
// lets later code tell a quoted name from a keyword.
bool MediaControl::tokenize(const QString& command, std::vector<Token>& tokens) {
    const qsizetype n = command.size();
    qsizetype i = 0;
    const QChar quote(u'"');
    while (true) {
        while (i < n && command[i].isSpace()) {
            ++i;
        }
        if (i >= n) {
            return true;
        }
        Token token;
        if (command[i] == quote) {
            token.quoted = true;
            ++i;
            while (true) {
                if (i >= n) {
                    return false; // no closing quote
                }
                if (command[i] == quote) {
                    // The doubled quote must be tested before the closing one, or a name would end
                    // at its first inner quote.
                    if (i + 1 < n && command[i + 1] == quote) {
                        token.text += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += command[i++];
            }
            if (i < n && !command[i].isSpace()) {
                return false; // text glued to a closing quote
            }
        } else {
            while (i < n && !command[i].isSpace()) {
                token.text += command[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
}

int MediaControl::open(const std::vector<Token>& tokens) {
    const QString path = tokens[1].text;
    // Without an alias the device goes by its path, so later commands must name it by that path.
    QString alias = path;
    DeviceType type = DeviceType::Unknown;
    for (size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool hasValue = i + 1 < tokens.size();
        if (!t.quoted && isWord(t.text, kWait)) {
            continue; // opening always finishes before the command returns
        }
        if (!t.quoted && isWord(t.text, kType) && hasValue) {
            // The increment consumes the value, so the loop does not read it as a keyword. A
            // "type" or "alias" that comes last has no value and falls through to the unrecognized
            // keyword error.
            type = deviceType(tokens[++i].text);
            if (type == DeviceType::Unknown) {
                return mci::kErrUnknownDeviceType;
            }
            continue;
        }
        if (!t.quoted && isWord(t.text, kAlias) && hasValue) {
            alias = tokens[++i].text;
            continue;
        }
        return mci::kErrUnrecognizedKeyword;
    }
    if (type == DeviceType::Unknown) {
        return mci::kErrUnknownDeviceType;
    }
    const QString key = alias.toLower();
    if (m_devices.count(key) != 0) {
        return mci::kErrDuplicateAlias;
    }
    if (!QFileInfo(path).isFile()) {
        return mci::kErrFileNotFound;
    }
    // Asking for the rate starts the output if there is none yet; the source is then built to
    // deliver exactly this rate.
    const int rate = m_mixer.sampleRate();
    if (rate <= 0) {
        return mci::kErrNoOutput;
    }
    // The type only decides between MIDI and sampled sound: waveaudio and mpegvideo take the same
    // path.
    std::unique_ptr<Source> source =
        type == DeviceType::Sequencer ? openMidiFile(path, rate) : openSoundFile(path, rate);
    if (source == nullptr) {
        return mci::kErrInvalidFile;
    }
    // The map entry is made only after everything has succeeded, so a failed open leaves no
    // half-open alias behind.
    m_devices[key].idle = std::move(source);
    return mci::kOk;
}

// Takes the source from whichever side holds it and leaves the device without a voice. The result
// is null when the mixer no longer has the voice; the device then stays listed but empty, and play
// fails until it is closed and opened again.
std::unique_ptr<Source> MediaControl::takeSource(const QString& key, Device& device) {
    std::unique_ptr<Source> source = device.voice != 0 ? m_mixer.take(key) : std::move(device.idle);
    device.voice = 0;
    return source;
}

int MediaControl::play(const std::vector<Token>& tokens) {
    const QString key = tokens[1].text.toLower();
    bool wait = false;
    bool fromStart = false;
    for (size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.quoted && isWord(t.text, kWait)) {
            wait = true;
        } else if (!t.quoted && isWord(t.text, kFrom) && i + 1 < tokens.size()) {
            // Only the start is a position the system plays from.
            bool number = false;
            // "from 0" rewinds, "from 500" gives 282 and "from x" gives 284. These errors return
            // before the source is taken, so a sound already playing goes on undisturbed.
            const int position = tokens[++i].text.toInt(&number);
            if (!number) {
                return mci::kErrBadSyntax;
            }
            if (position != 0) {
                return mci::kErrOutOfRange;
            }
            fromStart = true;
        } else {
            return mci::kErrUnrecognizedKeyword;
        }
    }
    auto it = m_devices.find(key);
    if (it == m_devices.end()) {
        return mci::kErrNoSuchDevice;
    }
    Device& device = it->second;
    std::unique_ptr<Source> source = takeSource(key, device);
    if (source == nullptr) {
        return mci::kErrNoOutput; // the output changed under the device
    }
    if (fromStart && !source->rewind()) {
        // The source goes back to the device, which stays open but is now stopped.
        device.idle = std::move(source);
        return mci::kErrInvalidFile;
    }
    const uint64_t voice = m_mixer.start(key, std::move(source));
    // The voice must be stored before the wait, so that a stop or close sent meanwhile finds the
    // sound in the mixer. After the wait, device may refer to an erased entry and must not be
    // touched.
    device.voice = voice;
    if (wait) {
        // Handlers run while this waits may close or replace the device;
        // the wait then ends with the voice.
        m_mixer.waitUntilPlayed(voice);
    }
    return mci::kOk;
}

int MediaControl::namedDevice(const std::vector<Token>& tokens, DeviceMap::iterator& it) {
    // Extra words are checked before the lookup, so a wrong keyword is reported even when no such
    // device is open.
    for (size_t i = 2; i < tokens.size(); ++i) {
        if (tokens[i].quoted || !isWord(tokens[i].text, kWait)) {
            return mci::kErrUnrecognizedKeyword;
        }
    }
    it = m_devices.find(tokens[1].text.toLower());
    return it == m_devices.end() ? mci::kErrNoSuchDevice : mci::kOk;
}

int MediaControl::stop(const std::vector<Token>& tokens) {
    DeviceMap::iterator it;
    if (const int rc = namedDevice(tokens, it); rc != mci::kOk) {
        return rc;
    }
    const QString& key = it->first;
    Device& device = it->second;
    if (device.voice != 0) {
        // The source is kept without rewinding, so a later play without "from 0" goes on from
        // where it stands. Stopping an idle device changes nothing and succeeds.
        device.idle = m_mixer.take(key);
        device.voice = 0;
    }
    return mci::kOk;
}

int MediaControl::close(const std::vector<Token>& tokens) {
    DeviceMap::iterator it;
    if (const int rc = namedDevice(tokens, it); rc != mci::kOk) {
        return rc;
    }
    // Erasing the entry alone would leave a playing source sounding in the mixer; taking it first
    // silences it, and it is destroyed on return.
    std::unique_ptr<Source> source = takeSource(it->first, it->second);
    m_devices.erase(it);
    return mci::kOk;
}

void MediaControl::closeAll() {
    for (auto& [key, device] : m_devices) {
        // The returned source is discarded, which destroys it at once; the entries are cleared
        // only after the loop, as it is still walking the map.
        takeSource(key, device);
    }
    m_devices.clear();
}

bool MediaControl::isOpen(const QString& alias) const {
    return m_devices.count(alias.toLower()) != 0;
}

} // namespace sound
