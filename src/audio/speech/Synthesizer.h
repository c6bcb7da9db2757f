#pragma once

#include "audio/speech/VoiceSettings.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace speech {

/// Synthesised speech: mono 16-bit samples at the synthesiser's rate, at
/// full level (the volume is applied when it plays).
struct Utterance {
    std::vector<int16_t> samples;
    int rate = 0;
    size_t bytes() const { return samples.size() * sizeof(int16_t); }
};

/// An installed voice the operator can choose.
struct VoiceChoice {
    QString id;   ///< what VoiceSettings::voice holds
    QString name; ///< what the adjusting dialog shows
    bool operator==(const VoiceChoice&) const = default;
};

/// Turns text into speech. synthesize runs on worker threads, on several at
/// once when parallelism() says so, and never on the user-interface thread.
class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    /// Synthesises text with the voice, pace and pitch of settings (volume
    /// is not its business) into out. Returns false on failure, and soon
    /// after cancelled turns true.
    virtual bool synthesize(const QString& text, const VoiceSettings& settings,
                            const std::atomic<bool>& cancelled, Utterance& out) = 0;
    /// Receives the speech in order, one piece after the other, while the
    /// synthesis goes on.
    using PieceSink = std::function<void(const Utterance& piece)>;
    /// As synthesize, handing each piece to sink as soon as it is made, so
    /// that it can play while the rest is synthesised; out is the pieces
    /// joined. A synthesiser that cannot work in pieces hands none.
    virtual bool synthesizeInPieces(const QString& text, const VoiceSettings& settings,
                                    const std::atomic<bool>& cancelled, Utterance& out,
                                    const PieceSink& sink) {
        (void)sink;
        return synthesize(text, settings, cancelled, out);
    }
    /// How many syntheses may run at the same time.
    virtual int parallelism() const { return 1; }
    /// The voices to choose from; empty when the synthesiser has one only.
    virtual std::vector<VoiceChoice> voices() const { return {}; }
};

} // namespace speech
