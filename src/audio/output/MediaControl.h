#pragma once

#include "audio/output/Mixer.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sound {

/// Results of a media command: 0 for success, otherwise one of these.
namespace mci {
inline constexpr int kOk = 0;
inline constexpr int kErrUnrecognizedKeyword = 259;
inline constexpr int kErrUnrecognizedCommand = 261;
inline constexpr int kErrNoOutput = 262;
inline constexpr int kErrNoSuchDevice = 263;
inline constexpr int kErrUnknownDeviceType = 266;
inline constexpr int kErrMissingParameter = 273;
inline constexpr int kErrFileNotFound = 275;
inline constexpr int kErrOutOfRange = 282;
inline constexpr int kErrBadSyntax = 284;
inline constexpr int kErrDuplicateAlias = 289;
inline constexpr int kErrInvalidFile = 296;
} // namespace mci

/// One command as it was sent, with what it returned.
struct MciCommand {
    QString text;
    int result = 0;
    bool operator==(const MciCommand&) const = default;
};

/// The media control layer of the system: a string-command interpreter for
/// the few commands the sound player sends, over the mixer.
///
///   open "path" type waveaudio|mpegvideo|sequencer alias NAME [wait]
///   play NAME [from 0] [wait]
///   stop NAME [wait]
///   close NAME [wait]
///
/// Words and aliases are matched without regard to case. A quoted name runs
/// to the next double quote; a double quote inside it is written twice. The
/// name is only ever opened as a file, never handed to a shell.
class MediaControl {
public:
    static MediaControl& instance();

    /// Carries out command; returns 0 or an error number of mci.
    int send(const QString& command);

    /// Closes every device at once, unrecorded (used before the output
    /// changes).
    void closeAll();
    bool isOpen(const QString& alias) const;

    /// Commands are kept for inspection only while recording is on, so a
    /// long run keeps no growing list.
    void setRecording(bool on) { m_recording = on; }
    const std::vector<MciCommand>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }

private:
    struct Device {
        std::unique_ptr<Source> idle; // the source while it is not in the mixer
        uint64_t voice = 0;           // its voice while it is
    };
    struct Token {
        QString text;
        bool quoted = false;
    };

    MediaControl();
    int execute(const QString& command);
    static bool tokenize(const QString& command, std::vector<Token>& tokens);
    int open(const std::vector<Token>& tokens);
    int play(const std::vector<Token>& tokens);
    int stop(const std::vector<Token>& tokens);
    int close(const std::vector<Token>& tokens);
    std::unique_ptr<Source> takeSource(const QString& key, Device& device);
    using DeviceMap = std::map<QString, Device>;
    /// The open device a stop or close names (only "wait" may follow the
    /// name); an error number when there is none.
    int namedDevice(const std::vector<Token>& tokens, DeviceMap::iterator& it);

    Mixer& m_mixer;
    DeviceMap m_devices; // by lower-case alias
    bool m_recording = false;
    std::vector<MciCommand> m_log;
};

/// Sends command to the media control layer; 0 on success.
int mciSendString(const QString& command);

} // namespace sound
