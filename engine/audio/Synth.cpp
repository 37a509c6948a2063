/*
 * Builds sounds as plain sample vectors. Tone runs an oscillator and Noise a filtered random
 * stream, both shaped by an Envelope that also sets their length; MixInto layers the results and
 * Normalize sets the final loudness. Nothing is kept between calls.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {
namespace {

constexpr float TWO_PI = 6.28318530718f;

float Oscillator(Wave wave, float phase) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(TWO_PI * phase);
        case Wave::Square:
            return phase < 0.5f ? 1.0f : -1.0f;
        case Wave::Triangle:
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case Wave::Saw:
            return 2.0f * phase - 1.0f;
    }
    return 0.0f;
}

int FrameCount(int sampleRate, float seconds) {
    return std::max(0, static_cast<int>(std::lround(seconds * static_cast<float>(sampleRate))));
}

// Exponential glide; falls back to linear when an end is not positive.
float Glide(float from, float to, float t) {
    // Equal steps of t multiply by equal ratios: 200 to 800 passes 400 at t = 0.5, where the
    // linear form gives 500.
    if (from > 0 && to > 0) return from * std::pow(to / from, t);
    return from + (to - from) * t;
}

}  // namespace

float Envelope::At(float t) const {
    if (t < 0) return 0.0f;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < hold) return 1.0f;
    t -= hold;
    // Tested before the division below, so a zero release ends in silence instead of dividing by
    // zero.
    if (release <= 0 || t >= release) return 0.0f;
    return std::pow(1.0f - t / release, curve);
}

Samples Tone(int sampleRate, Wave wave, float startHz, float endHz, const Envelope& env, float level) {
    const int n = FrameCount(sampleRate, env.duration());
    Samples out(static_cast<size_t>(n));
    // Counted in cycles and summed frame by frame, since the frequency changes on the way.
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        out[static_cast<size_t>(i)] = level * env.At(t) * Oscillator(wave, static_cast<float>(phase));
        // Dividing by n - 1 lets the last frame land on endHz; the max covers a one-frame tone.
        phase += Glide(startHz, endHz, static_cast<float>(i) / static_cast<float>(std::max(1, n - 1))) /
                 sampleRate;
        // Keeps the phase in [0, 1), the range the oscillator shapes are written for.
        phase -= std::floor(phase);
    }
    return out;
}

Samples Noise(int sampleRate, std::uint32_t seed, float startCutoffHz, float endCutoffHz, const Envelope& env,
              float level) {
    const int n = FrameCount(sampleRate, env.duration());
    Samples out(static_cast<size_t>(n));
    // The shifts and xors below turn 0 into 0 for ever, so a zero seed needs a replacement.
    std::uint32_t state = seed ? seed : 0x9E3779B9u;
    float filtered = 0;
    for (int i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        const float cutoff =
            Glide(startCutoffHz, endCutoffHz, static_cast<float>(i) / static_cast<float>(std::max(1, n - 1)));
        // Smoothing factor of the low-pass: a higher cutoff brings k nearer to 1, and the output
        // follows the noise more closely.
        const float k = 1.0f - std::exp(-TWO_PI * cutoff / static_cast<float>(sampleRate));
        filtered += k * (white - filtered);
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        out[static_cast<size_t>(i)] = level * env.At(t) * filtered;
    }
    return out;
}

void MixInto(Samples& dst, const Samples& src, int sampleRate, float offsetSeconds, float gain) {
    // A negative offset counts as 0; 0.5 s at 44100 Hz starts at sample 22050.
    const size_t offset = static_cast<size_t>(FrameCount(sampleRate, offsetSeconds));
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += gain * src[i];
}

float Peak(const Samples& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

void Normalize(Samples& samples, float peak) {
    const float current = Peak(samples);
    if (current <= 0) return;
    const float scale = peak / current;
    for (float& s : samples) s *= scale;
}

}  // namespace engine::synth
