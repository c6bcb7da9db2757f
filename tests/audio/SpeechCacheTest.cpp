/*
 * Checks how the background speech engine fills, uses and renews its memory of synthesised texts,
 * with a fake synthesiser and an output from which the test pulls the sound. A route given to
 * prepare() is synthesised in the background; Speak() then plays a ready text at once, or starts a
 * synthesis and plays its result. The tests judge this by the synthesiser's record of calls, the
 * engine's status and the peak of the pulled samples. Since work runs on other threads, each check
 * of a result comes after waitIdle() or waitUntil(). A text put on hold must be released before
 * the engine can become idle or end.
 */
#include "audio/FakeSynth.h"
#include "audio/output/Decoders.h"
#include "audio/speech/SpeechEngine.h"
#include "support/SoundFiles.h"
#include "ui/speech/SpeechDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

using speechtest::FakeSynth;
using speechtest::waitIdle;
using speechtest::waitUntil;

namespace {

const QString kA = QStringLiteral("次は、駅前です。");
const QString kB = QStringLiteral("次は、市役所前です。");
const QString kC = QStringLiteral("次は、終点です。");
const QString kOther = QStringLiteral("発車します。");

/// What one text of the fake synthesiser takes in the memory, packed.
size_t bytesOfOneText() {
    // Packs the same constant tone that the fake gives, so the expected size follows the packing
    // itself and not a number written here. It does not depend on the text: n different texts held
    // take n times this.
    const std::vector<int16_t> tone(FakeSynth::kFrames, FakeSynth::kLevel);
    return sound::PackedSound::pack(tone, FakeSynth::kRate)->bytes();
}

/// A background engine over the fake synthesiser, playing into a pull
/// output.
struct Cache : ::testing::Test {
    // Declared first and so destroyed last: the output outlives the engine that plays into it.
    soundtest::ScopedPullOutput out;
    std::shared_ptr<FakeSynth> synth = std::make_shared<FakeSynth>(2);
    // The engine works with the synthesiser handed over here. A test that wants another one
    // replaces both members, or synth would record nothing of what the engine does.
    std::unique_ptr<speech::BackgroundEngine> engine =
        std::make_unique<speech::BackgroundEngine>(synth);

    void TearDown() override {
        synth->releaseAll(); // nothing may wait for ever while the engine ends
        // Ended here, straight after the release, and not left to the member destructors.
        engine.reset();
    }
    int32_t status() {
        int32_t s = 0;
        engine->GetStatus(s);
        return s;
    }
    size_t callsFor(const QString& text) const {
        // Taken once, so that begin and end belong to the same list. The texts are those the
        // synthesiser was given, after the readings were applied.
        const std::vector<QString> t = synth->texts();
        return static_cast<size_t>(std::count(t.begin(), t.end(), text));
    }
    /// Peak of the speech heard in the next 150 ms.
    float heard() { return soundtest::peak(out.pullLeft(150)); }
};

} // namespace

// The route names kA twice, yet three syntheses are enough. The three presses that follow, one of
// them a repeat, must leave that count as it is.
TEST_F(Cache, APreparedRouteSpeaksFromMemoryWithoutANewSynthesis) {
    engine->prepare({kA, kB, kC, kA});
    ASSERT_TRUE(waitIdle(*engine));
    EXPECT_EQ(synth->calls().size(), 3u); // one synthesis a distinct text
    for (const QString& text : {kA, kB, kA}) {
        SCOPED_TRACE(text.toStdString());
        // Ends the voice of the previous turn, so that the status and the peak below can come only
        // from this press.
        engine->Stop();
        engine->Speak(text);
        EXPECT_EQ(status(), speech::status::kSpeaking); // at once, not after a synthesis
        EXPECT_GT(heard(), 0.4f);
    }
    EXPECT_EQ(synth->calls().size(), 3u);
    // Two measures of the same three texts: the first counts them as packed, the second as plain
    // 16-bit samples, two bytes a frame.
    EXPECT_EQ(engine->cachedBytes(), 3u * bytesOfOneText());
    EXPECT_EQ(engine->cachedSampleBytes(), 3u * FakeSynth::kFrames * sizeof(int16_t));
}

/// The threads of this process now.
int threadCount() {
    // Linux lists one directory here for each thread of the process; the entries "." and ".." are
    // left out of the count.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// An engine makes its workers with its first synthesis: a run that speaks
// nothing, a capture, has none of them waiting. (Another thread of the
// process that ends meanwhile only lowers the count.)
TEST_F(Cache, NoWorkerIsMadeBeforeTheFirstSynthesis) {
    const int before = threadCount();
    // The fixture's own engine exists already when the count is taken, so it does not disturb the
    // comparison.
    auto quiet = std::make_unique<speech::BackgroundEngine>(synth);
    // An empty route asks for no synthesis and so must not start a worker.
    quiet->prepare({});
    EXPECT_LE(threadCount(), before);
    quiet->prepare({kA});
    EXPECT_GE(threadCount(), before + 2); // one for presses, one or more for the route
    ASSERT_TRUE(waitIdle(*quiet));
    EXPECT_TRUE(quiet->isReady(kA));
}

TEST_F(Cache, ATextNotYetReadyIsSynthesisedAtOnceAndKeptForTheNextPress) {
    engine->Speak(kOther);
    EXPECT_EQ(status(), speech::status::kSynthesizing);
    // No second Speak() follows: the voice has to start by itself when the synthesis ends.
    ASSERT_TRUE(waitUntil(*engine, [&] { return !engine->isSynthesizing(); }));
    EXPECT_EQ(status(), speech::status::kSpeaking);
    EXPECT_GT(heard(), 0.4f);
    engine->Stop();
    engine->Speak(kOther);
    EXPECT_EQ(status(), speech::status::kSpeaking);
    // Two presses, one call: the second was served from the text kept by the first.
    EXPECT_EQ(callsFor(kOther), 1u);
}

TEST_F(Cache, APressIsServedWhileTheBackgroundIsBusy) {
    // A synthesiser made with 1 leaves the route a single worker, so one held text blocks the
    // whole background.
    synth = std::make_shared<FakeSynth>(1);
    engine = std::make_unique<speech::BackgroundEngine>(synth);
    synth->hold(kA); // the one background worker is stuck on the first text
    engine->prepare({kA, kB});
    // Without this wait the press could come before the worker has taken kA, and the test would
    // not show a busy background.
    ASSERT_TRUE(synth->waitRunning(1));
    engine->Speak(kC);
    ASSERT_TRUE(waitUntil(*engine, [&] { return !engine->isSynthesizing(); }));
    EXPECT_EQ(status(), speech::status::kSpeaking);
    // kA is running but held and kB waits behind it, so kC alone is on record. It cannot have gone
    // through the blocked worker.
    EXPECT_EQ(synth->texts(), std::vector<QString>{kC});
    synth->releaseAll();
    ASSERT_TRUE(waitIdle(*engine));
    EXPECT_TRUE(engine->isReady(kA));
    EXPECT_TRUE(engine->isReady(kB));
}

TEST_F(Cache, ASettingChangeRenewsTheRouteInTheBackground) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*change)(speech::VoiceSettings&);
        bool resynthesised; // the volume is applied when played: same samples
    };
    const Case cases[] = {
        {"speed", [](speech::VoiceSettings& s) { s.speed = 140; }, true},
        {"pitch", [](speech::VoiceSettings& s) { s.pitch = -3; }, true},
        {"voice", [](speech::VoiceSettings& s) { s.voice = QStringLiteral("mei_happy"); }, true},
        {"volume", [](speech::VoiceSettings& s) { s.volume = 50; }, false},
    };
    engine->prepare({kA, kB});
    ASSERT_TRUE(waitIdle(*engine));
    engine->Speak(kA);
    // The peak before any change, the measure for the volume check at the end.
    const float full = heard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = synth->calls().size();
        // Starts from the engine's present settings, so the changes add up: the pitch case still
        // runs at speed 140, and the volume case has all three earlier changes.
        speech::VoiceSettings s = engine->settings();
        c.change(s);
        engine->setSettings(s);
        ASSERT_TRUE(waitIdle(*engine));
        const std::vector<FakeSynth::Call> calls = synth->calls();
        // Both texts of the route are made again, or neither. Starting from 2 calls, the count
        // goes 4, 6, 8 and stays at 8 for the volume.
        ASSERT_EQ(calls.size(), before + (c.resynthesised ? 2u : 0u));
        // Looks only at the calls this change caused. Their order does not matter, because just
        // the settings are compared.
        for (size_t i = before; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].settings.speed, s.speed);
            EXPECT_EQ(calls[i].settings.pitch, s.pitch);
            EXPECT_EQ(calls[i].settings.voice, s.voice);
        }
        EXPECT_TRUE(engine->isReady(kA));
        EXPECT_TRUE(engine->isReady(kB));
        // Only the route at the new settings is held.
        EXPECT_EQ(engine->cachedBytes(), 2u * bytesOfOneText());
    }
    engine->Stop();
    engine->Speak(kA);
    EXPECT_EQ(status(), speech::status::kSpeaking);
    // Volume 50 halves the peak, within one percent of the full one, although the samples in
    // memory are unchanged.
    EXPECT_NEAR(heard(), full * 0.5f, full * 0.01f);
}

TEST_F(Cache, MemoryHoldsTheCurrentRouteAndAFewOtherTexts) {
    engine->prepare({kA, kB});
    ASSERT_TRUE(waitIdle(*engine));
    engine->prepare({kC});
    ASSERT_TRUE(waitIdle(*engine));
    // kA was never spoken, so nothing keeps it once the route no longer names it.
    EXPECT_FALSE(engine->isReady(kA));
    EXPECT_TRUE(engine->isReady(kC));
    const size_t one = bytesOfOneText();
    EXPECT_EQ(engine->cachedBytes(), one);
    for (int i = 0; i < 5; ++i) {
        // The number makes five different texts; the same text again would be found in memory and
        // add nothing.
        engine->Speak(kOther + QString::number(i));
        ASSERT_TRUE(waitUntil(*engine, [&] { return !engine->isSynthesizing(); }));
    }
    // The route's one text plus the full allowance of others. The loop has to speak at least
    // kMaxExtraTexts texts for this to be reached, so raise its bound if that constant grows past
    // five.
    EXPECT_EQ(engine->cachedBytes(), one * (1 + speech::BackgroundEngine::kMaxExtraTexts));
    engine->prepare({});
    ASSERT_TRUE(waitIdle(*engine));
    EXPECT_LE(engine->cachedBytes(), one); // at most the text spoken last
}

TEST_F(Cache, StopBeforeTheSynthesisEndsKeepsItSilentAndAFailureIsTold) {
    synth->hold(kOther);
    engine->Speak(kOther);
    ASSERT_TRUE(engine->isSynthesizing());
    engine->Stop();
    // False at once, though the worker is still held inside the synthesis: the engine no longer
    // waits for that result.
    EXPECT_FALSE(engine->isSynthesizing());
    synth->releaseAll();
    ASSERT_TRUE(waitIdle(*engine));
    // The abandoned synthesis has ended by now, and its late result must not be played.
    EXPECT_EQ(heard(), 0.0f);

    synth->failOn(kC);
    // Starts as true, so that only a signal reporting a failure can turn it false.
    bool finished = true;
    QObject::connect(engine.get(), &speech::BackgroundEngine::synthesisFinished,
                     [&](bool ok) { finished = ok; });
    engine->Speak(kC);
    ASSERT_TRUE(waitUntil(*engine, [&] { return !engine->isSynthesizing(); }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(status(), speech::status::kFailed);
    engine->Stop();
    engine->Speak(kC); // tried again, not remembered as failed
    ASSERT_TRUE(waitUntil(*engine, [&] { return !engine->isSynthesizing(); }));
    // The failed run is counted as well: one call for each press.
    EXPECT_EQ(callsFor(kC), 2u);
}

TEST_F(Cache, ReadingsChangeWhatIsSynthesisedAndRenewTheRoute) {
    const QString text = QStringLiteral("お降りの方は、上川橋でお知らせください。");
    engine->prepare({text});
    ASSERT_TRUE(waitIdle(*engine));
    // Built on the standard readings, which already turn お降り into おおり; an empty set would lose
    // that in the second synthesis.
    speech::Readings readings = speech::Readings::standard();
    readings.add(QStringLiteral("上川橋"), QStringLiteral("かみかわばし"));
    // No new prepare() follows: the engine has to renew the route it already holds.
    engine->setReadings(readings);
    ASSERT_TRUE(waitIdle(*engine));
    EXPECT_EQ(
        synth->texts(),
        (std::vector<QString>{QStringLiteral("おおりの方は、上川橋でお知らせください。"),
                              QStringLiteral("おおりの方は、かみかわばしでお知らせください。")}));
    EXPECT_TRUE(engine->isReady(text)); // looked up by the text as the list holds it
}

TEST_F(Cache, TryOutInTheDialogSpeaksTheSampleWithTheSettingsAsTheyStand) {
    synth = std::make_shared<FakeSynth>(
        1, std::vector<speech::VoiceChoice>{
               {QStringLiteral("mei_normal"), QStringLiteral("mei（標準）")},
               {QStringLiteral("mei_sad"), QStringLiteral("mei（悲しみ）")}});
    engine = std::make_unique<speech::BackgroundEngine>(synth);
    engine->setVoiceDialog(&speech::SpeechDialog::edit);
    engine->prepare({kA});
    ASSERT_TRUE(waitIdle(*engine));
    QWidget owner;
    bool spokeDuringDialog = false;
    // Must be queued before AdjustDialog(), which returns only when the dialog is closed. The
    // timer fires in the dialog's own event loop and plays the user's part there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<speech::SpeechDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->cmdTry->text(), QStringLiteral("試聴"));
        ASSERT_EQ(dialog->cmbVoice->count(), 2);
        EXPECT_EQ(dialog->cmbVoice->itemText(1), QStringLiteral("mei（悲しみ）"));
        dialog->cmbVoice->setCurrentIndex(1);
        dialog->findChild<QSlider*>(QStringLiteral("sldSpeed"))->setValue(130);
        dialog->cmdTry->click();
        // Waits while the dialog is still open, which shows that the sample is spoken before the
        // settings are accepted.
        spokeDuringDialog = waitUntil(*engine, [&] { return !engine->isSynthesizing(); });
        dialog->accept();
    });
    engine->AdjustDialog(&owner, QStringLiteral("音声の調節"));
    EXPECT_TRUE(spokeDuringDialog);
    ASSERT_TRUE(waitIdle(*engine));
    const std::vector<FakeSynth::Call> calls = synth->calls();
    ASSERT_EQ(calls.size(), 3u); // the route, the sample, the route renewed
    // The sample goes through the readings too, hence おおり.
    EXPECT_EQ(calls[1].text,
              QStringLiteral("次は、駅前です。おおりの方は、ボタンを押してお知らせください。"));
    EXPECT_EQ(calls[1].settings.speed, 130);
    EXPECT_EQ(calls[1].settings.voice, QStringLiteral("mei_sad"));
    // Accepting changed speed and voice, so the route was synthesised once more without being
    // asked for.
    EXPECT_EQ(calls[2].text, kA);
    EXPECT_EQ(engine->settings().voice, QStringLiteral("mei_sad")); // kept in the settings
    EXPECT_TRUE(engine->isReady(kA));
}

// The dialog is only constructed, never shown: its widgets and settings() can be tested without an
// event loop.
TEST(SpeechDialog, DefaultVoiceAndMissingVoiceStayAsTheyWere) {
    const std::vector<speech::VoiceChoice> voices{
        {QStringLiteral("mei_normal"), QStringLiteral("mei（標準）")},
        {QStringLiteral("mei_happy"), QStringLiteral("mei（喜び）")}};
    speech::VoiceSettings kept;
    kept.voice = QStringLiteral("mei_happy");
    speech::SpeechDialog chosen(nullptr, QStringLiteral("音声の調節"), kept, voices);
    EXPECT_EQ(chosen.cmbVoice->currentText(), QStringLiteral("mei（喜び）"));
    EXPECT_EQ(chosen.settings().voice, QStringLiteral("mei_happy"));
    chosen.findChild<QPushButton*>(QStringLiteral("cmdStandard"))->click();
    EXPECT_EQ(chosen.settings().voice, QStringLiteral("mei_happy")); // pace, pitch, volume only

    // Without installed voices the list is the engine's own voice, and a
    // voice of the settings is kept.
    speech::SpeechDialog none(nullptr, QStringLiteral("音声の調節"), kept);
    EXPECT_FALSE(none.cmbVoice->isEnabled());
    EXPECT_FALSE(none.cmdTry->isEnabled());
    // The disabled list cannot show mei_happy, yet settings() must still return it, or opening the
    // dialog on a machine without that voice would lose the choice.
    EXPECT_EQ(none.settings().voice, QStringLiteral("mei_happy"));
}
