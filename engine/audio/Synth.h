// A small deterministic synthesiser: the generators the game's sounds are made from. The same
// arguments give the same samples on every platform (its noise has a seed of its own and never
// touches the game's Random).
#pragma once

#include <cstdint>
#include <vector>

namespace engine::synth {

enum class Wave { Sine, Square, Triangle, Saw };

/// Attack to full level, hold, then an exponential-looking fall to silence over `release`.
struct Envelope {
    float attack = 0.005f;
    float hold = 0.0f;
    float release = 0.2f;
    /// Higher is a faster initial fall (1 is linear).
    float curve = 2.0f;

    float duration() const { return attack + hold + release; }
    float At(float t) const;
};

using Samples = std::vector<float>;

/// A tone whose pitch glides exponentially from `startHz` to `endHz` over the envelope.
Samples Tone(int sampleRate, Wave wave, float startHz, float endHz, const Envelope& env, float level = 1.0f);
/// White noise through a one-pole low-pass whose cutoff glides from `startCutoffHz` to
/// `endCutoffHz`.
Samples Noise(int sampleRate, std::uint32_t seed, float startCutoffHz, float endCutoffHz, const Envelope& env,
              float level = 1.0f);
/// Adds `src` into `dst` starting `offsetSeconds` in, growing `dst` as needed.
void MixInto(Samples& dst, const Samples& src, int sampleRate, float offsetSeconds, float gain = 1.0f);
/// Scales so the loudest sample is `peak` (silence stays silent).
void Normalize(Samples& samples, float peak);
/// Largest absolute sample.
float Peak(const Samples& samples);

}  // namespace engine::synth
