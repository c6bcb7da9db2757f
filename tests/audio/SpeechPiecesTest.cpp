/*
 * Checks speech that is handed over in pieces, so that a press is heard before its whole text is
 * synthesised. A synthesiser made for the test gives a first piece, waits for release(), then
 * gives the second; the two differ in level, so the pulled samples tell which one is playing. The
 * fixture's tests follow a press through the engine and the mixer to the output. The rest test the
 * parts alone: the feed that a playing source reads from, the cutting of a text into pieces and
 * the trimming of quiet where pieces join.
 */
#include "audio/FakeSynth.h"
#include "audio/output/Decoders.h"
#include "audio/output/MediaControl.h"
#include "audio/speech/SpeechEngine.h"
#include "audio/speech/SpeechOpenJTalk.h"
#include "support/SoundFiles.h"

#include <QApplication>
#include <gtest/gtest.h>

using speechtest::waitIdle;
using speechtest::waitUntil;

namespace {

constexpr int kRate = 16000;
constexpr int kPieceFrames = 1600; // 100 ms
// Against a full scale of 32768 this is heard as 0.25, and the second level, 16384, as 0.5.
constexpr int16_t kFirstLevel = 8192;
constexpr int16_t kSecondLevel = 16384;

/// Hands a press's speech over in two pieces of different levels, the
/// second only once released; the background lane gets the whole at once.
class PieceSynth final : public speech::Synthesizer {
public:
    // The path without a sink: it never waits for release(), and the text is complete when it
    // returns.
    bool synthesize(const QString& text, const speech::VoiceSettings&, const std::atomic<bool>&,
                    speech::Utterance& out) override {
        m_texts.push_back(text);
        whole(out);
        return true;
    }
    bool synthesizeInPieces(const QString& text, const speech::VoiceSettings&,
                            const std::atomic<bool>& cancelled, speech::Utterance& out,
                            const PieceSink& sink) override {
        m_texts.push_back(text);
        speech::Utterance first{std::vector<int16_t>(kPieceFrames, kFirstLevel), kRate};
        // Handed over before the wait below, so the first piece can be playing while this call is
        // still running.
        sink(first);
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [&] { return m_open || cancelled.load(); });
        // Leaves with out unfilled: a cancelled run gives no whole text to keep.
        if (cancelled.load()) {
            return false;
        }
        speech::Utterance second{std::vector<int16_t>(kPieceFrames, kSecondLevel), kRate};
        sink(second);
        // The sink has had both pieces already; out gets the complete text as well, which is what
        // later presses are played from.
        whole(out);
        return true;
    }
    void release() {
        {
            // Set under the mutex, so the change cannot fall between the waiter's check and its
            // sleep and be missed. The flag stays set: a release() before the press lets the run
            // pass without waiting.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }
    size_t runs() const { return m_texts.size(); }

private:
    static void whole(speech::Utterance& out) {
        // Replaces whatever out held, then adds the second level: 3200 frames in all.
        out.samples.assign(kPieceFrames, kFirstLevel);
        out.samples.insert(out.samples.end(), kPieceFrames, kSecondLevel);
        out.rate = kRate;
    }
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::vector<QString> m_texts; // worker threads only, read once they are idle
};

/// Pulled by the test, as a device would take it.
struct RealTimeOutput {
    // Not owned: the mixer holds the output, and the pointer is good until the destructor takes it
    // out again.
    sound::PullOutput* output;
    RealTimeOutput() {
        // Closes what is still open before the output is exchanged.
        sound::MediaControl::instance().closeAll();
        // Runs at the rate of the pieces, so one pulled frame is one synthesised frame and the
        // tests can count in kPieceFrames.
        auto pulled = std::make_unique<sound::PullOutput>(kRate, kRate / 100, true);
        // Taken before the move, after which pulled is empty.
        output = pulled.get();
        sound::Mixer::instance().setOutput(std::move(pulled));
    }
    ~RealTimeOutput() { sound::Mixer::instance().setOutput(nullptr); }
    // The position counts single samples, not frames, and must lie at the start of a frame; from
    // there each step skips to the next left sample.
    std::vector<float> leftFrom(size_t at) const {
        std::vector<float> left;
        for (size_t i = at; i + 1 < output->captured().size(); i += sound::kMixChannels) {
            left.push_back(output->captured()[i]);
        }
        return left;
    }
};

struct Pieces : ::testing::Test {
    // Declared before the engine, so the output is still in the mixer while the engine is
    // destroyed.
    RealTimeOutput out;
    std::shared_ptr<PieceSynth> synth = std::make_shared<PieceSynth>();
    std::unique_ptr<speech::BackgroundEngine> engine =
        std::make_unique<speech::BackgroundEngine>(synth);
    const QString text = QStringLiteral("次は、駅前です。お降りの方はお知らせください。");

    void TearDown() override {
        // A worker may still wait for the second piece; it has to be let go before the engine
        // ends.
        synth->release();
        engine.reset();
    }
    int32_t status() {
        int32_t s = 0;
        engine->GetStatus(s);
        return s;
    }
    std::vector<float> pulled(int frames) {
        // Remembers how much was captured before, so only the frames of this pull are returned.
        const size_t from = out.output->captured().size();
        out.output->pull(frames);
        return out.leftFrom(from);
    }
};

} // namespace

TEST_F(Pieces, APressPlaysTheFirstPieceWhileTheRestIsSynthesisedAndKeepsTheWhole) {
    bool started = false;
    QObject::connect(engine.get(), &speech::BackgroundEngine::synthesisFinished,
                     [&](bool ok) { started = ok; });
    engine->Speak(text);
    // The signal comes while the second piece is still withheld, so for a press it tells that the
    // voice has started, not that the text is complete.
    ASSERT_TRUE(waitUntil(*engine, [&] { return started; }));
    EXPECT_EQ(status(), speech::status::kSpeaking);
    // Takes exactly the 1600 frames of the first piece and leaves nothing to play.
    EXPECT_TRUE(soundtest::allNear(pulled(kPieceFrames), 0.25f));
    // The rest is late: silence, and the voice goes on.
    EXPECT_TRUE(soundtest::allNear(pulled(kPieceFrames), 0.0f));
    EXPECT_EQ(status(), speech::status::kSpeaking);

    synth->release();
    ASSERT_TRUE(waitIdle(*engine));
    EXPECT_TRUE(soundtest::allNear(pulled(kPieceFrames), 0.5f));
    // The voice is used up by now; one more pull lets the output run past its end, after which the
    // status turns idle.
    pulled(kPieceFrames);
    EXPECT_EQ(status(), speech::status::kIdle);

    // Kept whole: the next press speaks from memory, first piece and second.
    ASSERT_TRUE(engine->isReady(text));
    engine->Stop();
    engine->Speak(text);
    EXPECT_EQ(status(), speech::status::kSpeaking);
    // Both pieces in one pull of 3200 frames, with no silence between them this time.
    const std::vector<float> again = pulled(2 * kPieceFrames);
    EXPECT_TRUE(soundtest::allNear({again.begin(), again.begin() + kPieceFrames}, 0.25f));
    EXPECT_TRUE(soundtest::allNear({again.begin() + kPieceFrames, again.end()}, 0.5f));
    EXPECT_EQ(synth->runs(), 1u);
}

TEST_F(Pieces, PiecesThatArriveInTimeJoinWithoutAGap) {
    // Released before the press, so the second piece follows the first without a wait.
    synth->release();
    bool started = false;
    QObject::connect(engine.get(), &speech::BackgroundEngine::synthesisFinished,
                     [&](bool ok) { started = ok; });
    engine->Speak(text);
    ASSERT_TRUE(waitUntil(*engine, [&] { return started; }));
    ASSERT_TRUE(waitIdle(*engine));
    // Pulls 4000 frames: 1600 of the first piece, 1600 of the second and 800 of silence after the
    // end.
    const std::vector<float> heard = pulled(2 * kPieceFrames + kPieceFrames / 2);
    EXPECT_TRUE(soundtest::allNear({heard.begin(), heard.begin() + kPieceFrames}, 0.25f));
    EXPECT_TRUE(
        soundtest::allNear({heard.begin() + kPieceFrames, heard.begin() + 2 * kPieceFrames}, 0.5f));
    EXPECT_TRUE(soundtest::allNear({heard.begin() + 2 * kPieceFrames, heard.end()}, 0.0f));
}

TEST_F(Pieces, StopWhileTheRestIsSynthesisedSilencesTheVoice) {
    bool started = false;
    QObject::connect(engine.get(), &speech::BackgroundEngine::synthesisFinished,
                     [&](bool ok) { started = ok; });
    engine->Speak(text);
    ASSERT_TRUE(waitUntil(*engine, [&] { return started; }));
    engine->Stop();
    ASSERT_TRUE(waitIdle(*engine));
    EXPECT_TRUE(soundtest::allNear(pulled(kPieceFrames), 0.0f));
    EXPECT_EQ(status(), speech::status::kIdle);
    // The second piece never came, so the text must not pass for complete in memory.
    EXPECT_FALSE(engine->isReady(text));
}

TEST(SampleFeed, ASourceWaitsInSilenceForMoreAndEndsWithTheFeed) {
    auto feed = std::make_shared<sound::SampleFeed>(kRate);
    std::unique_ptr<sound::Source> source = sound::makeFeedSource(feed, 1.0f / 32768, kRate);
    ASSERT_NE(source, nullptr);
    // Room for 100 frames of two channels.
    std::vector<float> block(2 * 100);
    EXPECT_EQ(source->read(block.data(), 100), 100); // nothing yet: silence, not the end
    // One and a half blocks: the first read takes 100 samples, and 50 are left for the read after
    // finish().
    const std::vector<int16_t> half(150, kSecondLevel);
    feed->append(half.data(), half.size());
    ASSERT_EQ(source->read(block.data(), 100), 100);
    EXPECT_FLOAT_EQ(block[0], 0.5f);
    // The right channel of the last frame: the one channel of the feed goes to both sides.
    EXPECT_FLOAT_EQ(block[199], 0.5f);
    feed->finish();
    // After finish() the source gives what is left as a short block, where before it filled up
    // with silence. Index 99 is the right sample of the 50th frame.
    EXPECT_EQ(source->read(block.data(), 100), 50);
    EXPECT_FLOAT_EQ(block[99], 0.5f);
    // Zero frames is the end of the source, reached only once the feed is both finished and empty.
    EXPECT_EQ(source->read(block.data(), 100), 0);
}

TEST(OpenJTalkPieces, TextIsCutAfterEachSentence) {
    struct Case {
        const char* text;
        std::vector<const char*> pieces;
    };
    // A closing bracket stays with the sentence before it, as do a repeated full stop and a
    // trailing space, so no piece consists of marks alone. A text without an end mark is one
    // piece.
    const Case cases[] = {
        {"次は、駅前です。", {"次は、駅前です。"}},
        {"次は、駅前です。お降りの方は、お知らせください。",
         {"次は、駅前です。", "お降りの方は、お知らせください。"}},
        {"「止まります。」発車します！本当？", {"「止まります。」", "発車します！", "本当？"}},
        {"終点です。。 ", {"終点です。。 "}},
        {"ボタン", {"ボタン"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList expected;
        for (const char* p : c.pieces) {
            expected << QString::fromUtf8(p);
        }
        EXPECT_EQ(speech::sentencesOf(QString::fromUtf8(c.text)), expected);
    }
}

TEST(OpenJTalkPieces, APressStartsWithItsFirstClauseThenGoesBySentence) {
    const auto pieces =
        speech::speechPieces(QStringLiteral("次は、駅前です。お降りの方は、お知らせください。"));
    // Only the first sentence is cut at its comma, to have something short to start with; the
    // comma in the second sentence stays inside its piece. The last piece carries 0.
    const std::vector<speech::SpeechPiece> expected = {
        {QStringLiteral("次は、"), 440},
        {QStringLiteral("駅前です。"), 500},
        {QStringLiteral("お降りの方は、お知らせください。"), 0},
    };
    EXPECT_EQ(pieces, expected);
    const std::vector<speech::SpeechPiece> one = {{QStringLiteral("発車します。"), 0}};
    EXPECT_EQ(speech::speechPieces(QStringLiteral("発車します。")), one);
    // A comma at the very end cuts nothing off, so no empty piece follows.
    const std::vector<speech::SpeechPiece> trailingComma = {{QStringLiteral("次は、"), 0}};
    EXPECT_EQ(speech::speechPieces(QStringLiteral("次は、")), trailingComma);
}

TEST(OpenJTalkPieces, AJoinKeepsWhatQuietItIsToldAndCutsOnlyQuiet) {
    constexpr int rate = 1000; // a sample a millisecond
    // 400 ms of near silence, 100 ms of voice, 400 ms of near silence.
    std::vector<int16_t> samples(400, 3);
    // The two quiet parts differ in sign, 3 before the voice and -3 after it, so the checks can
    // tell which side a sample came from.
    samples.insert(samples.end(), 100, 2000);
    samples.insert(samples.end(), 400, -3);
    struct Case {
        int keepLead;
        int keepTail;
        size_t lead;
        size_t tail;
    };
    // With -1 a side is left as it is; otherwise it is cut down to the given milliseconds. {220,
    // -1} gives 220 + 100 + 400 = 720 samples. Asking for 500 where there are 400 keeps the 400:
    // quiet is never added.
    for (const Case c : {Case{-1, -1, 400, 400}, Case{-1, 250, 400, 250}, Case{220, -1, 220, 400},
                         Case{250, 220, 250, 220}, Case{500, 500, 400, 400}}) {
        SCOPED_TRACE(testing::Message() << c.keepLead << " " << c.keepTail);
        // A new copy for each case, because trimForJoin() changes the piece in place.
        speech::Utterance piece{samples, rate};
        speech::trimForJoin(piece, c.keepLead, c.keepTail);
        ASSERT_EQ(piece.samples.size(), c.lead + 100 + c.tail);
        // The four samples around the two borders show that the cut came off the outer ends and
        // that the voice kept all its 100 samples.
        EXPECT_EQ(piece.samples[c.lead - 1], 3);
        EXPECT_EQ(piece.samples[c.lead], 2000);
        EXPECT_EQ(piece.samples[c.lead + 99], 2000);
        EXPECT_EQ(piece.samples[c.lead + 100], -3);
    }
}
