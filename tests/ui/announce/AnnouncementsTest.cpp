/*
 * Drives the announcement player with a recording speech engine in place of a real one, and
 * compares what is spoken, which media commands go out and in what order. A typical test fills the
 * sound boxes of the options, writes a route's CSV file into a temporary folder, calls init() and
 * then load(), and steps with next() and back(). The speech log belongs to the guard, the media
 * log to a shared instance, and both go on growing until cleared, so a test empties them before
 * the step it measures. Later tests follow the loading of the MIDI synthesiser, which runs in the
 * global thread pool and has to be waited for.
 */
#include "ui/announce/Announcements.h"

#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "core/platform/RegularFile.h"
#include "core/settings/SettingsFile.h"
#include "core/text/Cp932.h"
#include "support/SoundFiles.h"
#include "ui/announce/SpeechRecorder.h"
#include "ui/options/OptionControls.h"
#include "ui/options/OptionsDialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace tapetest;

namespace {

// Frame creates its buttons under these names and buttonsEnabled() looks them up by the same list,
// so the lookup there finds a button for each name. The announcer is handed nothing but the box,
// so these object names are its way to the buttons.
const char* const kButtons[] = {"cmdTapeBack", "cmdTapeNext", "cmdTapeStop", "cmdTapeSet"};

/// The announcement frame as the control panel has it: disabled, with its
/// four disabled buttons.
struct Frame {
    QGroupBox box;
    Frame() {
        box.setEnabled(false);
        for (const char* name : kButtons) {
            // The box owns the buttons as their parent and deletes them with itself.
            auto* b = new QPushButton(&box);
            b->setObjectName(QLatin1String(name));
            // Disabled explicitly, not just through the box: a button disabled this way stays so
            // when the box is enabled, and needs a call of its own. That lets a test tell an
            // enabled frame from enabled buttons.
            b->setEnabled(false);
        }
    }
    // True when all the buttons can be pressed. Qt reports a child of a disabled box as disabled
    // too, so a true result also means that the box itself is enabled.
    bool buttonsEnabled() const {
        for (const char* name : kButtons) {
            if (!box.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) {
                return false;
            }
        }
        return true;
    }
};

// Starts from the fixed sound for a step forward, played to its end before the speech, but with
// boxes 3 to 6 empty. Box 3 holds the fixed sound and boxes 4 to 6 the sounds for flags 1 to 3; a
// test that wants a sound fills the box itself.
void resetSoundOptions(OptionsDialog& o) {
    for (size_t i = 3; i <= 6; ++i) {
        o.soundBoxes[i]->clear();
    }
    optctl::setOptionValue(o.soundChoice[2], true);
    optctl::setOptionValue(o.announcePlayMode[0], true);
}

// The order of the members matters. The announcer keeps to the options it is built with and the
// speech guard refers to the announcer, so each is declared after what it needs. Destruction runs
// backwards: the guard takes its engine off the announcer while that still exists, and the audio
// output goes last.
struct Announcer : ::testing::Test {
    soundtest::ScopedPullOutput audio;
    QTemporaryDir dir;
    Frame frame;
    OptionsDialog options;
    Announcements::Announcer tape{options};
    std::unique_ptr<ScopedSpeech> speech = std::make_unique<ScopedSpeech>(tape);

    void SetUp() override { resetSoundOptions(options); }

    QString folder() const { return dir.path() + QLatin1Char('/'); }
    // Route "12" becomes the file "12tp.csv", encoded as code page 932. A failed ASSERT in here
    // leaves just this helper, not the calling test, which then goes on without the file.
    void writeTape(const char* route, const char* utf8) {
        ASSERT_TRUE(soundtest::writeBytes(dir.filePath(QLatin1String(route) + "tp.csv"),
                                          cp932::encode(QString::fromUtf8(utf8))));
    }
    void init() { tape.init(&frame.box); }
    void load(const char* route) { tape.loadRoute(&frame.box, folder(), QLatin1String(route)); }
    std::vector<QString> texts(std::initializer_list<const char*> list) {
        std::vector<QString> v;
        for (const char* t : list) {
            v.push_back(QString::fromUtf8(t));
        }
        return v;
    }
    // Texts of the media commands logged since the last clearLog(), oldest first, copied so that
    // later commands don't alter the result.
    std::vector<QString> commands() const {
        std::vector<QString> texts;
        for (const sound::MciCommand& c : sound::MediaControl::instance().log()) {
            texts.push_back(c.text);
        }
        return texts;
    }
};

} // namespace

TEST_F(Announcer, InitShowsAvailabilityOnTheFrameOnly) {
    init();
    EXPECT_EQ(tape.speechAvailable(), -1);
    EXPECT_EQ(frame.box.title(), QStringLiteral("音合使用可"));
    EXPECT_TRUE(frame.box.isEnabled());
    EXPECT_FALSE(frame.buttonsEnabled()); // until a route's file is loaded

    // Assigning the new guard directly would build it before the old one is destroyed, and the old
    // destructor would then clear the engine factory and system name that the new one had just
    // set.
    speech.reset(); // one guard at a time
    speech = std::make_unique<ScopedSpeech>(tape, false);
    init();
    EXPECT_EQ(tape.speechAvailable(), 0);
    EXPECT_EQ(frame.box.title(), QStringLiteral("音合使用不可"));
    EXPECT_FALSE(frame.box.isEnabled());
}

TEST_F(Announcer, OnVistaThereIsNoSpeechAndNoFileIsRead) {
    writeTape("1", "a,0,0\r\n");
    writeTape("12", "a,0,0\r\nb,0,0\r\n");
    init();
    load("1");
    // The engine factory stays in place, so the system name alone turns the speech off at the next
    // init(). Route 1 was loaded before that and has one entry, route 12 has two: a count still at
    // 1 shows that the second load left the list alone.
    tape.setOsInfoSource([] { return QStringLiteral("Windows Vista"); });
    init();
    EXPECT_EQ(tape.speechAvailable(), 0);
    EXPECT_EQ(frame.box.title(), QStringLiteral("音合使用不可"));
    EXPECT_FALSE(frame.box.isEnabled());
    load("12");
    EXPECT_FALSE(frame.box.isEnabled());
    EXPECT_EQ(tape.count(), 1); // the file of route 12 was not read
}

// Each line holds the text, the step flag and the sound flag, in that order. Entries count from 1
// and index 0 stands before the first, so "b,1,0" gives stepFlag(2) = 1 and "a,0,1" gives
// soundFlag(1) = 1. Numbers outside 1 to count() give 0 for both flags.
TEST_F(Announcer, LoadEnablesFrameAndButtonsAndStartsBeforeTheFirst) {
    writeTape("12", "a,0,1\r\nb,1,0\r\n");
    init();
    load("12");
    EXPECT_TRUE(frame.box.isEnabled());
    EXPECT_TRUE(frame.buttonsEnabled());
    EXPECT_EQ(tape.count(), 2);
    EXPECT_EQ(tape.index(), 0);
    EXPECT_EQ(tape.stepFlag(2), 1);
    EXPECT_EQ(tape.soundFlag(1), 1);
    for (int32_t outside : {0, 3, -1}) {
        EXPECT_EQ(tape.stepFlag(outside), 0);
        EXPECT_EQ(tape.soundFlag(outside), 0);
    }
}

TEST_F(Announcer, NextAndBackWalkTheListAndStopAtItsEnds) {
    writeTape("1", "一,0,0\r\n二,0,0\r\n三,0,0\r\n");
    init();
    load("1");
    // One press more than there are entries: the fourth neither speaks nor moves the index past 3.
    // Going back works alike, from 3 to 2 and 1, and the third press stays silently at 1.
    for (int i = 0; i < 4; ++i) {
        tape.next();
    }
    EXPECT_EQ(speech->takeSpoken(), texts({"一", "二", "三"}));
    EXPECT_EQ(tape.index(), 3);
    for (int i = 0; i < 3; ++i) {
        tape.back();
    }
    EXPECT_EQ(speech->takeSpoken(), texts({"二", "一"}));
    EXPECT_EQ(tape.index(), 1);
}

TEST_F(Announcer, BackRightAfterALoadGoesToTheFirstSilently) {
    writeTape("1", "一,0,1\r\n二,0,0\r\n三,0,0\r\n");
    // Box 4 is the sound for flag 1, the flag of the first entry. An ordinary step back onto that
    // entry would play it, so the empty command list further down proves that the sound is left
    // out along with the speech.
    options.soundBoxes[4]->setText(dir.filePath("flag1.wav"));
    ASSERT_TRUE(soundtest::writeWav(dir.filePath("flag1.wav"), 0.25f, 50));
    init();
    load("1");
    sound::MediaControl::instance().clearLog();
    tape.back();
    EXPECT_EQ(tape.index(), 1);
    EXPECT_TRUE(speech->log->calls.empty());
    EXPECT_TRUE(commands().empty());
    // The silent step back counts as having reached entry 1, so the next press speaks entry 2 and
    // the first text is passed over.
    tape.next();
    EXPECT_EQ(speech->takeSpoken(), texts({"二"}));
}

// Each announcement sends stop, speak and status in turn. While the status reports speaking,
// nothing more follows; on a failed status one more stop is sent, yet speak() still returns true.
// It returns false when the speak call itself fails, and then the status isn't asked for.
TEST_F(Announcer, SpeakStopsFirstAndStopsAgainWhenTheStatusSaysSo) {
    writeTape("1", "一,0,0\r\n");
    init();
    load("1");
    tape.next();
    const std::vector<QString> plain{QStringLiteral("stop"), QStringLiteral("speak:一"),
                                     QStringLiteral("status")};
    EXPECT_EQ(speech->log->calls, plain);

    speech->log->calls.clear();
    speech->log->statusAfterSpeak = speech::status::kFailed;
    int32_t n = 1;
    EXPECT_TRUE(tape.speak(n));
    std::vector<QString> again = plain;
    again.push_back(QStringLiteral("stop"));
    EXPECT_EQ(speech->log->calls, again);

    // A failing speak ends the step there, silently.
    speech->log->calls.clear();
    speech->log->failSpeak = true;
    EXPECT_FALSE(tape.speak(n));
    EXPECT_EQ(speech->log->calls,
              (std::vector<QString>{QStringLiteral("stop"), QStringLiteral("speak:一")}));

    speech->log->calls.clear();
    tape.stop();
    EXPECT_EQ(speech->log->calls, std::vector<QString>{QStringLiteral("stop")});
}

// Sounds before an announcement: "送り" on S3, fixed or by flag as Option2(2)
// says; "戻し" on S2, always by flag; waiting as Option7(0) says.
TEST_F(Announcer, SoundBeforeTheAnnouncementByOptionAndFlag) {
    const char* const files[] = {"fixed.wav", "one.wav", "two.wav", "three.wav"};
    // Fills boxes 3 to 6 in the order of the names, so that flag n finds its sound in box 3 + n:
    // flag 2 is box 5, "two.wav".
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(soundtest::writeWav(dir.filePath(files[i]), 0.25f, 50));
        options.soundBoxes[3 + i]->setText(dir.filePath(files[i]));
    }
    // Flags of the five entries: 2, 0, 4, 3, 1.
    writeTape("1", "a,0,2\r\nb,0,0\r\nc,0,4\r\nd,0,3\r\ne,0,1\r\n");
    init();
    load("1");
    const QString s2 = SoundChannels::deviceAlias(QStringLiteral("S2"));
    const QString s3 = SoundChannels::deviceAlias(QStringLiteral("S3"));
    // Lists the sound files opened on one device, in order. The path is what stands between the
    // first two quotation marks of an open command, and its last part is compared, since the
    // temporary folder differs from run to run.
    const auto played = [&](const QString& device) {
        std::vector<QString> files;
        for (const QString& c : commands()) {
            if (c.startsWith(QStringLiteral("open \"")) && c.contains(device)) {
                files.push_back(QFileInfo(c.section(QLatin1Char('"'), 1, 1)).fileName());
            }
        }
        return files;
    };
    const auto names = [](std::initializer_list<const char*> l) {
        return std::vector<QString>(l.begin(), l.end());
    };

    // Flag mode: next by flag; flags 0 and 4 play nothing but still speak.
    optctl::setOptionValue(options.soundChoice[3], true);
    // Flags 2, 0, 4, 3, 1 in turn give two.wav, nothing, nothing, three.wav and one.wav, while all
    // five texts are spoken.
    for (int i = 0; i < 5; ++i) {
        tape.next();
    }
    EXPECT_EQ(played(s3), names({"two.wav", "three.wav", "one.wav"}));
    EXPECT_EQ(speech->takeSpoken().size(), 5u);

    // Fixed mode: next always plays the fixed sound; back still by flag, on S2.
    optctl::setOptionValue(options.soundChoice[2], true);
    sound::MediaControl::instance().clearLog();
    // The five steps above ended on entry 5. Two steps back reach entry 4, whose flag 3 plays
    // three.wav on S2, and entry 3, whose flag 4 has no sound. The step forward returns to entry 4
    // and plays the fixed sound on S3, ignoring flag 3.
    tape.back(); // d, flag 3
    tape.back(); // c, flag 4
    tape.next(); // d
    EXPECT_EQ(played(s2), names({"three.wav"}));
    EXPECT_EQ(played(s3), names({"fixed.wav"}));
    EXPECT_EQ(speech->takeSpoken(), texts({"d", "c", "d"}));
}

TEST_F(Announcer, SynchronousSoundEndsBeforeTheSpeechStarts) {
    ASSERT_TRUE(soundtest::writeWav(dir.filePath("fixed.wav"), 0.25f, 50));
    options.soundBoxes[3]->setText(dir.filePath("fixed.wav"));
    writeTape("1", "a,0,0\r\nb,0,0\r\n");
    init();
    load("1");
    const QString s3 = SoundChannels::deviceAlias(QStringLiteral("S3"));
    // One play mode and the last media command expected before the speech. With "wait" the play
    // command returns when the sound has ended, so the speech follows it; without it the command
    // returns at once and both may overlap.
    struct Case {
        bool sync;
        QString lastBeforeSpeech;
    };
    const Case cases[] = {{true, QStringLiteral("play ") + s3 + QStringLiteral(" from 0 wait")},
                          {false, QStringLiteral("play ") + s3 + QStringLiteral(" from 0")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sync);
        optctl::setOptionValue(options.announcePlayMode[c.sync ? 0 : 1], true);
        sound::MediaControl::instance().clearLog();
        speech->log->mediaAtSpeak.clear();
        tape.next();
        ASSERT_EQ(speech->log->mediaAtSpeak.size(), 1u);
        const std::vector<QString> sent = commands();
        // The recorder notes the length of the media log at the moment of the speak call. If that
        // equals the final length, no command was sent after the speech began, and sent.back() is
        // the one directly before it.
        ASSERT_EQ(speech->log->mediaAtSpeak[0], sent.size()); // all sent before the speech
        EXPECT_EQ(sent.back(), c.lastBeforeSpeech);
    }
}

TEST_F(Announcer, AShorterFileReplacesALongerOne) {
    writeTape("8", "1,0,0\r\n2,0,0\r\n3,0,0\r\n4,0,0\r\n5,0,0\r\n6,0,0\r\n7,0,0\r\n8,0,0\r\n");
    writeTape("5", "a,0,0\r\nb,0,0\r\nc,0,0\r\nd,0,0\r\ne,0,0\r\n");
    init();
    load("8");
    // Moves to entry 6, a position the five entries of the next route don't have, so the load has
    // to set the index back as well as replace the list.
    for (int i = 0; i < 6; ++i) {
        tape.next();
    }
    load("5");
    EXPECT_EQ(tape.count(), 5);
    EXPECT_EQ(tape.index(), 0);
    // Throws away the six texts of the first route, so that the list compared below holds those of
    // the second alone. Two presses beyond its end would bring out "6" and "7" if old entries were
    // left over.
    speech->takeSpoken();
    for (int i = 0; i < 7; ++i) {
        tape.next();
    }
    EXPECT_EQ(speech->takeSpoken(), texts({"a", "b", "c", "d", "e"}));
}

// A route without a usable file disables the frame and leaves nothing of
// the previous route to be spoken; a later good file enables it again.
TEST_F(Announcer, MissingEmptyOrFaultyFileDisablesTheFrame) {
    writeTape("1", "a,0,0\r\n");
    writeTape("2", "");
    // The first line has a letter where a number belongs, the second has text after its closing
    // quotation mark. Both are skipped, which leaves a file that exists but yields no entry.
    writeTape("3", "a,x,0\r\n\"b\"c,0,0\r\n"); // no line can be read
    init();
    for (const char* route : {"2", "3", "4"}) {
        SCOPED_TRACE(route);
        // Each case starts from a good route, so that there is an entry that could be left over
        // and an enabled frame to be disabled. Route 2 is empty, route 3 unreadable, and route 4
        // has no file at all.
        load("1");
        ASSERT_TRUE(frame.box.isEnabled());
        load(route);
        EXPECT_FALSE(frame.box.isEnabled());
        EXPECT_EQ(tape.count(), 0);
        frame.box.setEnabled(true); // as a display clear gives it back
        tape.next();
        tape.back();
        EXPECT_TRUE(speech->takeSpoken().empty());
    }
}

TEST_F(Announcer, LoadHandsTheRouteAndTheFoldersReadingsToTheSpeechObject) {
    writeTape("1", "お降りの方は駅前で,0,0\r\n次は、上川橋です。,0,0\r\n");
    // The operator's file adds a place name and overrides a standard reading.
    ASSERT_TRUE(
        soundtest::writeBytes(dir.filePath("Readings.CSV"),
                              "\xEF\xBB\xBF# 表記,読み\n上川橋 , かみかわばし\nお降り,おり\n"));
    init();
    load("1");
    ASSERT_EQ(speech->log->prepared.size(), 1u);
    EXPECT_EQ(speech->log->prepared.back(), (QStringList{QStringLiteral("お降りの方は駅前で"),
                                                         QStringLiteral("次は、上川橋です。")}));
    const speech::Readings& r = speech->log->readings;
    EXPECT_EQ(r.apply(QStringLiteral("次は、上川橋です。お降りの方は")),
              QStringLiteral("次は、かみかわばしです。おりの方は"));
    // A standard reading that the operator's file doesn't mention stays in force beside the added
    // ones.
    EXPECT_EQ(r.apply(QStringLiteral("山の上温泉行き")), QStringLiteral("山の上温泉ゆき"));
    // What the list holds and what the speech object is asked to speak stay
    // the text of the file.
    EXPECT_EQ(tape.entries()[1].SpeakText, QStringLiteral("次は、上川橋です。"));
    tape.next();
    EXPECT_EQ(speech->takeSpoken(), texts({"お降りの方は駅前で"}));

    // A route without announcements leaves nothing to keep ready.
    load("2");
    ASSERT_EQ(speech->log->prepared.size(), 2u);
    EXPECT_TRUE(speech->log->prepared.back().isEmpty());
}

// A capture plays no sound: the route is loaded as ever, but none of its
// speech is synthesised ahead; a press would still be spoken.
TEST_F(Announcer, ARunThatPlaysNoSoundSynthesisesNoSpeechAhead) {
    writeTape("1", "お降りの方は駅前で,0,0\r\n次は、上川橋です。,0,0\r\n");
    // Switches the preparing of sounds back on when the test ends, also when an ASSERT leaves it
    // early; otherwise the tests after it would run with the switch off.
    struct Prepared {
        Prepared() { sound::setSoundsPrepared(false); }
        ~Prepared() { sound::setSoundsPrepared(true); }
    } off;
    init();
    load("1");
    // prepare() is still called once, but with an empty list, while the entries themselves are
    // loaded and can be spoken.
    ASSERT_EQ(speech->log->prepared.size(), 1u);
    EXPECT_TRUE(speech->log->prepared.back().isEmpty());
    EXPECT_EQ(tape.count(), 2);
    tape.next();
    EXPECT_EQ(speech->takeSpoken(), texts({"お降りの方は駅前で"}));
}

TEST_F(Announcer, AdjustShowsTheDialogOwnedByThePanel) {
    QWidget panel;
    frame.box.setParent(&panel);
    init();
    tape.adjust();
    EXPECT_EQ(speech->log->calls, std::vector<QString>{QStringLiteral("adjust:音声の調節")});
    EXPECT_EQ(speech->log->adjustOwner, &panel);
    // The panel is a local and is destroyed before the fixture. A widget deletes its children, and
    // the box is a member that was not created with new, so it has to leave the panel first.
    frame.box.setParent(nullptr);
}

TEST_F(Announcer, ReleaseSpeechDropsTheSpeechObject) {
    init();
    ASSERT_NE(tape.speechObject(), nullptr);
    tape.releaseSpeechObject();
    // The engine sets this flag in its destructor. The log is shared between engine and guard, so
    // it can still be read once the engine is gone.
    EXPECT_TRUE(speech->log->released);
    EXPECT_EQ(tape.speechObject(), nullptr);
    tape.stop(); // harmless afterwards
}

// The SoundFont takes memory: the start loads it only when a box of the
// options holds a sound played as MIDI, whichever box it is.
TEST_F(Announcer, TheStartLoadsTheSoundFontOnlyForAMidiSound) {
    if (sound::soundFontPath().isEmpty()) {
        GTEST_SKIP() << "no General MIDI SoundFont";
    }
    struct Case {
        size_t box;
        const char* file;
        bool midi;
    };
    const Case cases[] = {
        {7, "step.wav", false}, {0, "route.mp3", false}, {1, "reset.midi", false},
        {8, "one.mid", true},   {4, "flag.MID", true},   {10, "three.Mid", true},
    };
    const int rate = sound::Mixer::instance().sampleRate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Drops what the case before may have loaded; a synthesiser left over would make a case
        // without MIDI look ready.
        sound::dropIdleMidiSynths();
        for (QLineEdit* box : options.soundBoxes) {
            // Some places in the array may hold no box.
            if (box != nullptr) {
                box->clear();
            }
        }
        options.soundBoxes[c.box]->setText(dir.filePath(QLatin1String(c.file)));
        EXPECT_EQ(Announcements::Announcer::usesMidi(options), c.midi);
        Announcements::Announcer::prepareSounds(options);
        // The load runs on the global thread pool, so readiness can be judged once the pool is
        // idle; waitForDone() gives false if that takes more than 20 seconds.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
        EXPECT_EQ(sound::midiReady(rate), c.midi);
    }
    sound::dropIdleMidiSynths();
}

// The load begun ahead of the windows takes the rate the sounds will have:
// the output's, or before any output the rate the device will be asked for,
// and it opens no device for it.
TEST_F(Announcer, TheLoadAheadOfTheWindowsTakesTheRateToComeWithoutADevice) {
    if (sound::soundFontPath().isEmpty()) {
        GTEST_SKIP() << "no General MIDI SoundFont";
    }
    sound::Mixer& mixer = sound::Mixer::instance();
    Settings::SettingsBuffer settings;
    settings.soundInfo.stepSoundByValue[0] = dir.filePath(QStringLiteral("step.mid"));
    const QString file = dir.filePath(QStringLiteral("417.in4"));
    ASSERT_TRUE(soundtest::writeBytes(file, SettingsFile::encode(settings)));
    sound::dropIdleMidiSynths();
    Announcements::Announcer::preloadSoundsOfFile(file);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    // First part: an output is set, and the synthesiser is ready for that output's rate.
    EXPECT_TRUE(sound::midiReady(audio.output->sampleRate()));

    // Second part: without an output the rate comes from expectedRate(). The synthesisers are
    // dropped again, so that the one made for the first part can't answer for this one.
    mixer.setOutput(nullptr); // the device, not yet opened
    sound::dropIdleMidiSynths();
    const int toCome = mixer.expectedRate();
    EXPECT_EQ(toCome, 48000);
    Announcements::Announcer::preloadSoundsOfFile(file);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    EXPECT_TRUE(sound::midiReady(toCome));
    EXPECT_FALSE(mixer.hasOutput());
    sound::dropIdleMidiSynths();
}

// Read ahead of the windows, the settings file starts the load for a MIDI
// sound it names, and for nothing else: no MIDI sound, no file, a broken one.
TEST_F(Announcer, ASettingsFileNamingAMidiSoundStartsTheLoadAheadOfTheWindows) {
    if (sound::soundFontPath().isEmpty()) {
        GTEST_SKIP() << "no General MIDI SoundFont";
    }
    const int rate = sound::Mixer::instance().expectedRate();
    // Writes a settings file that differs from the defaults in one sound name and returns its
    // path. The check is an EXPECT because a fatal ASSERT can't be used in a function that returns
    // a value.
    const auto fileWith = [&](const char* name, const QString& sound) {
        Settings::SettingsBuffer settings;
        settings.soundInfo.stepSoundByValue[1] = sound;
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(soundtest::writeBytes(path, SettingsFile::encode(settings)));
        return path;
    };
    const QString broken = dir.filePath(QStringLiteral("broken.in4"));
    ASSERT_TRUE(soundtest::writeBytes(broken, "[Display]\nScale=3\n"));
    // The files are all written while the array is built, before the first case runs. Neither
    // sound exists on disk, so the name in the settings is enough to start the load.
    const struct {
        QString file;
        bool loads;
    } cases[] = {
        {fileWith("midi.in4", dir.filePath(QStringLiteral("step.MID"))), true},
        {fileWith("wav.in4", dir.filePath(QStringLiteral("step.wav"))), false},
        {dir.filePath(QStringLiteral("none.in4")), false},
        {broken, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        sound::dropIdleMidiSynths();
        Announcements::Announcer::preloadSoundsOfFile(c.file);
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
        EXPECT_EQ(sound::midiReady(rate), c.loads);
    }
    sound::dropIdleMidiSynths();
}

// The result is -1 for a file and 0 for everything else tried here: a missing file, one hidden by
// its leading dot although it exists, a folder, and an empty path.
TEST(FileExists, OnlyNormalFilesCount) {
    QTemporaryDir dir;
    ASSERT_TRUE(soundtest::writeBytes(dir.filePath("a.bmp"), "x"));
    ASSERT_TRUE(soundtest::writeBytes(dir.filePath(".hidden.bmp"), "x"));
    EXPECT_EQ(platform::FileExists(dir.filePath("a.bmp")), -1);
    EXPECT_EQ(platform::FileExists(dir.filePath("b.bmp")), 0);
    EXPECT_EQ(platform::FileExists(dir.filePath(".hidden.bmp")), 0);
    EXPECT_EQ(platform::FileExists(dir.path()), 0);
    EXPECT_EQ(platform::FileExists(QString()), 0);
}
