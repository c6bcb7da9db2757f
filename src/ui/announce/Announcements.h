#pragma once

#include "audio/speech/SpeechEngine.h"
#include "core/announce/AnnouncementList.h"
#include "core/settings/Options.h"

#include <QByteArray>
#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// The announcement feature ("放送"): the announcement files, their reading
/// and the announcements of the run.
namespace Announcements {

/// Where a Announcer gets its speech object; empty means the machine's own
/// engines. Tests install a recording engine.
using EngineFactory = std::function<std::unique_ptr<speech::SpeechEngine>()>;

/// The announcements of the run: the current route's table, the position in
/// it and the speech object. The control panel owns the one of the program
/// and its frame grpH_Tape carries the four buttons.
class Announcer {
public:
    /// The options give the sounds before an announcement, read at each one.
    explicit Announcer(const Options& options);
    ~Announcer();
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    /// -1 while speech synthesis can be used, 0 otherwise.
    int16_t speechAvailable() const { return m_speechAvailable; }
    /// Number of entries of the table.
    int32_t count() const { return static_cast<int32_t>(m_table.size()); }
    /// The current entry; 0 before the first.
    int32_t index() const { return m_index; }
    /// Entries 1 to count, stored from index 0.
    const std::vector<TapeEntry>& entries() const { return m_table; }

    /// Decides at the control panel's load, once for the run, whether
    /// announcements can be used, and shows it on the frame.
    void init(QGroupBox* grpH_Tape);
    /// Starts the background load of the MIDI SoundFont when one of the
    /// sounds of options is a MIDI file, so that its first play starts as
    /// quickly as a WAV's; with none, the SoundFont's memory is not taken,
    /// and a MIDI sound chosen later loads it at its first play. It opens
    /// the audio device for its rate, which the display's first picture does
    /// not need: the program calls it once that picture is there.
    static void prepareSounds(const Options& options);
    /// The same load begun before the windows are made and the device is
    /// opened, from the sounds the settings file names, at the rate the
    /// device will be asked for: the program calls it as soon as it knows its
    /// settings file, so that a sound pressed as the display first shows
    /// finds the SoundFont loaded; prepareSounds then loads again only for a
    /// device that took another rate. A file that cannot be read loads
    /// nothing here; its reading later says why.
    static void preloadSoundsOfFile(const QString& settingsFile);
    /// True when a sound of the options is played as MIDI.
    static bool usesMidi(const Options& options);
    static bool usesMidi(const Settings::SoundInfo& sound);

    /// Loads the announcements of route before its fare file. A missing or
    /// empty file disables the frame for that route, silently; lines that
    /// cannot be read are left out and named on standard error, and a file of
    /// which no line can be read disables the frame as well. The speech
    /// object gets the readings of folder and the texts to make ready.
    void loadRoute(QGroupBox* grpH_Tape, const QString& folder, const QString& route);

    /// "送り": the next announcement, with its sound first.
    void next();
    /// "戻し": the previous announcement, with its sound first.
    void back();
    /// "■": stops the announcement.
    void stop();
    /// "調整": the voice-adjusting dialog, owned by the control panel.
    void adjust();
    /// Speaks entry n; false when the speech object failed.
    bool speak(const int32_t& n);
    /// StepFlag and SoundFlag of entry n; 0 outside 1 to count.
    int16_t stepFlag(const int32_t& n) const;
    int16_t soundFlag(const int32_t& n) const;

    /// Drops the speech object (exit).
    void releaseSpeechObject();
    /// The speech object; null when there is none.
    speech::SpeechEngine* speechObject() const { return m_engine.get(); }

    /// Where init gets its speech object; empty restores the machine's
    /// own engines.
    void setEngineFactory(EngineFactory factory) { m_factory = std::move(factory); }
    /// Where the operating system's name comes from; empty restores GetOsInfo.
    void setOsInfoSource(std::function<QString()> source) { m_osInfo = std::move(source); }

private:
    QString osName() const;
    void playBefore(int soundIndex, const char* channel) const;

    const Options& m_options;
    int16_t m_speechAvailable = 0;
    std::vector<TapeEntry> m_table;
    int32_t m_index = 0;
    std::unique_ptr<speech::SpeechEngine> m_engine;
    QPointer<QGroupBox> m_frame;
    EngineFactory m_factory;
    std::function<QString()> m_osInfo;
};

/// The line standard error gets when a route's list was not read whole: the
/// file and its first line left out, with why and how many more there were;
/// empty when nothing was left out.
QString leftOutReport(const platform::Findings& findings);

} // namespace Announcements
