/*
 * Synthesises the sound clips of the game from tones and noise bursts, one recipe function per
 * clip, and keeps each finished clip for reuse. A recipe builds its first layer, mixes further
 * layers into it at given start times and gains, and normalises the sum last, so that the final
 * level covers the whole mix. Get ties the two tables together: it looks in the clips already
 * made, then in the recipe table, and runs a recipe only when its clip is missing.
 */
#include "game/audio/SoundRecipes.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/audio/Synth.h"

namespace {

using engine::synth::Envelope;
using engine::synth::MixInto;
using engine::synth::Noise;
using engine::synth::Normalize;
using engine::synth::Samples;
using engine::synth::Tone;
using engine::synth::Wave;

// Get stamps the same rate on each clip, so a recipe that used another one would play at the wrong
// pitch and speed.
constexpr int R = SoundRecipes::SAMPLE_RATE;

// Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
float Note(int midi) {
    // Twelve semitones double the frequency: Note(81) is 440 * 2^(12/12) = 880 Hz, and Note(57) is
    // 220 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// A falling square tone gives the body, and a shorter noise burst from the same instant gives the
// crack.
Samples Shot() {
    Samples s = Tone(R, Wave::Square, 950, 240, Envelope{0.002f, 0.01f, 0.11f, 1.5f}, 0.5f);
    MixInto(s, Noise(R, 11, 6000, 1500, Envelope{0.001f, 0.0f, 0.04f, 2.0f}), R, 0, 0.6f);
    Normalize(s, 0.7f);
    return s;
}

Samples Explosion() {
    Samples s = Noise(R, 23, 3200, 160, Envelope{0.002f, 0.03f, 0.6f, 2.2f});
    MixInto(s, Tone(R, Wave::Sine, 130, 38, Envelope{0.002f, 0.05f, 0.35f, 1.5f}), R, 0, 0.8f);
    Normalize(s, 0.9f);
    return s;
}

Samples Bomb() {
    Samples s = Noise(R, 37, 1800, 70, Envelope{0.004f, 0.08f, 0.95f, 2.0f});
    MixInto(s, Tone(R, Wave::Sine, 90, 28, Envelope{0.003f, 0.1f, 0.6f, 1.4f}), R, 0, 1.0f);
    // This quieter layer starts 0.12 s late and fades well before the main noise does, so it
    // thickens the blast without lengthening it.
    MixInto(s, Noise(R, 41, 900, 120, Envelope{0.01f, 0.0f, 0.4f, 2.0f}), R, 0.12f, 0.5f);
    Normalize(s, 0.95f);
    return s;
}

// Five noise bursts over a low thud suggest falling pieces. Their gains drop by 0.15 each, from
// 1.0 to 0.4, and each burst passes its own number to Noise, 100 to 104.
Samples WallBreak() {
    Samples s = Tone(R, Wave::Sine, 110, 55, Envelope{0.002f, 0.02f, 0.25f, 1.5f}, 0.7f);
    const float offsets[] = {0.0f, 0.05f, 0.13f, 0.22f, 0.3f};
    for (int i = 0; i < 5; ++i)
        MixInto(s, Noise(R, 100u + static_cast<unsigned>(i), 3000, 700, Envelope{0.001f, 0.01f, 0.12f, 2.0f}),
                R, offsets[i], 1.0f - 0.15f * static_cast<float>(i));
    Normalize(s, 0.8f);
    return s;
}

// The second tone lies seven semitones above the first (95 against 88), a fifth, at half its gain.
Samples TargetHit() {
    Samples s = Tone(R, Wave::Triangle, Note(88), Note(88), Envelope{0.002f, 0.02f, 0.25f, 2.0f});
    MixInto(s, Tone(R, Wave::Sine, Note(95), Note(95), Envelope{0.002f, 0.0f, 0.18f, 2.0f}), R, 0, 0.5f);
    Normalize(s, 0.6f);
    return s;
}

Samples DoorOpen() {
    Samples s = Tone(R, Wave::Triangle, 170, 360, Envelope{0.02f, 0.2f, 0.2f, 1.5f}, 0.8f);
    MixInto(s, Noise(R, 57, 800, 300, Envelope{0.03f, 0.25f, 0.15f, 1.5f}), R, 0, 0.5f);
    Normalize(s, 0.6f);
    return s;
}

// Two notes a fourth apart: the first lasts about 0.072 s and the second enters at 0.07 s, so they
// run together almost without overlap.
Samples Coin() {
    Samples s = Tone(R, Wave::Square, Note(83), Note(83), Envelope{0.002f, 0.05f, 0.02f, 1.0f}, 0.5f);
    MixInto(s, Tone(R, Wave::Square, Note(88), Note(88), Envelope{0.002f, 0.04f, 0.22f, 1.8f}, 0.5f), R,
            0.07f);
    Normalize(s, 0.6f);
    return s;
}

// A short bubbly pop that rises: one per coin as the win window counts them.
Samples CoinPop() {
    Samples s = Tone(R, Wave::Sine, 520, 1500, Envelope{0.001f, 0.0f, 0.07f, 2.5f});
    MixInto(s, Tone(R, Wave::Triangle, Note(91), Note(91), Envelope{0.001f, 0.0f, 0.05f, 2.0f}), R, 0.012f,
            0.35f);
    Normalize(s, 0.6f);
    return s;
}

// Plays `count` notes one after another, `step` seconds apart, each at a steady pitch. The buffer
// starts empty and grows as the notes are mixed in; levelling is left to the caller, which may add
// layers first.
Samples Melody(const int* notes, int count, float step, float last, Wave wave) {
    Samples s;
    for (int i = 0; i < count; ++i) {
        const bool final = i == count - 1;
        // Inner notes stop just before the next begins: with a step of 0.12 the envelope takes
        // 0.004 + 0.06 + 0.054 = 0.118 s. The final note has no successor and is stretched to
        // about `last` seconds.
        const Envelope env{0.004f, final ? last * 0.4f : step * 0.5f, final ? last * 0.6f : step * 0.45f,
                           1.6f};
        MixInto(s, Tone(R, wave, Note(notes[i]), Note(notes[i]), env), R, step * static_cast<float>(i));
    }
    return s;
}

Samples Start() {
    const int notes[] = {72, 76, 79, 84};
    Samples s = Melody(notes, 4, 0.12f, 0.3f, Wave::Square);
    Normalize(s, 0.6f);
    return s;
}

// The triad enters at 0.44 s, which is 4 * 0.11, together with the fifth and highest note. A
// change to the step must move the chord too.
Samples Win() {
    const int notes[] = {72, 76, 79, 84, 88};
    Samples s = Melody(notes, 5, 0.11f, 0.6f, Wave::Square);
    const int chord[] = {72, 76, 79};
    for (int n : chord)
        MixInto(s, Tone(R, Wave::Triangle, Note(n), Note(n), Envelope{0.01f, 0.3f, 0.4f, 1.5f}), R, 0.44f,
                0.4f);
    Normalize(s, 0.7f);
    return s;
}

// Four notes falling by semitones; the bending layer starts at 0.66 s, which is 3 * 0.22, so it
// must move with the step.
Samples Lose() {
    const int notes[] = {67, 66, 65, 64};
    Samples s = Melody(notes, 4, 0.22f, 0.6f, Wave::Triangle);
    // A slight downward bend on the last note makes it sound sorry rather than plain.
    MixInto(s, Tone(R, Wave::Sine, Note(64), Note(60), Envelope{0.01f, 0.2f, 0.4f, 1.5f}), R, 0.66f, 0.3f);
    Normalize(s, 0.6f);
    return s;
}

Samples Click() {
    Samples s = Tone(R, Wave::Sine, 1900, 1100, Envelope{0.001f, 0.0f, 0.035f, 2.0f});
    Normalize(s, 0.5f);
    return s;
}

// Four bars at 120 beats a minute (8 s), I-vi-IV-V: a bass on the beats, an arpeggio in
// eighths, a soft tick on the off-beats. Every note ends inside the loop, so it joins seamlessly.
Samples Music() {
    constexpr float BEAT = 0.5f;
    constexpr float BAR = 4 * BEAT;
    const int roots[] = {48, 45, 41, 43};  // C A F G
    const int triads[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // The full loop is allocated up front as silence: 4 bars * 2 s * 22050 = 176400 samples.
    Samples s(static_cast<size_t>(4 * BAR * R), 0.0f);
    for (int bar = 0; bar < 4; ++bar) {
        const float t0 = BAR * static_cast<float>(bar);
        for (int beat = 0; beat < 4; ++beat)
            MixInto(s,
                    Tone(R, Wave::Triangle, Note(roots[bar]), Note(roots[bar]),
                         Envelope{0.01f, 0.15f, 0.3f, 1.5f}),
                    R, t0 + BEAT * static_cast<float>(beat), 0.5f);
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
            // The second half of each bar repeats the triad an octave higher: in bar 0, eighth 5
            // picks index 2, so 67 + 12 = 79.
            const int n = triads[bar][order[eighth]] + (eighth >= 4 ? 12 : 0);
            MixInto(s, Tone(R, Wave::Sine, Note(n), Note(n), Envelope{0.005f, 0.05f, 0.18f, 2.0f}), R,
                    t0 + 0.5f * BEAT * static_cast<float>(eighth), 0.3f);
            // Odd eighths fall between the beats; bar * 8 + eighth gives each tick its own number
            // for Noise, such as 211 for eighth 3 of bar 1.
            if (eighth % 2 == 1)
                MixInto(s,
                        Noise(R, 200u + static_cast<unsigned>(bar * 8 + eighth), 9000, 6000,
                              Envelope{0.001f, 0.0f, 0.03f, 2.0f}),
                        R, t0 + 0.5f * BEAT * static_cast<float>(eighth), 0.15f);
        }
    }
    // Holds the loop to its exact length, since mixing can extend the buffer. The last arpeggio
    // note starts at 7.75 s and lasts 0.235 s, so it is not cut.
    s.resize(static_cast<size_t>(4 * BAR * R));
    Normalize(s, 0.5f);
    return s;
}

using Recipe = Samples (*)();
// The keys are views of string literals, which live as long as the program, so Names can hand them
// out without copying.
const std::map<std::string_view, Recipe>& Recipes() {
    static const std::map<std::string_view, Recipe> recipes{
        {"shot", Shot},           {"explosion", Explosion}, {"bomb", Bomb},
        {"wallBreak", WallBreak}, {"targetHit", TargetHit}, {"doorOpen", DoorOpen},
        {"coin", Coin},           {"start", Start},         {"win", Win},
        {"lose", Lose},           {"click", Click},         {"music", Music},
        {"coinPop", CoinPop}};
    return recipes;
}

}  // namespace

namespace SoundRecipes {

namespace {
// Built on first use. The transparent comparator std::less<> lets a string_view be looked up
// without creating a string.
std::map<std::string, engine::ClipRef, std::less<>>& Made() {
    static std::map<std::string, engine::ClipRef, std::less<>> made;
    return made;
}
}  // namespace

engine::ClipRef Get(std::string_view name) {
    auto& made = Made();
    if (auto it = made.find(name); it != made.end()) return it->second;
    auto recipe = Recipes().find(name);
    // An unknown name is not remembered, so asking again repeats both lookups and again gives
    // nullptr.
    if (recipe == Recipes().end()) return nullptr;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::string(name);
    clip->sampleRate = SAMPLE_RATE;
    clip->samples = recipe->second();
    // The key is an owned copy, because the caller's view may not outlive this call.
    made.emplace(std::string(name), clip);
    return clip;
}

// Collected once from the recipe map, hence in its sorted order, starting with "bomb"; listing the
// names synthesises nothing.
const std::vector<std::string_view>& Names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& [name, recipe] : Recipes()) out.push_back(name);
        return out;
    }();
    return names;
}

// A pure lookup that never starts a recipe; an unknown name gives false, just like one not made
// yet.
bool IsMade(std::string_view name) {
    return Made().find(name) != Made().end();
}

}  // namespace SoundRecipes
