// Sound output: clips played as voices, a looping music voice, master / sound / music volumes
// and a listener that positioned sounds are heard from (the main camera, followed every frame).
//
// The output opens on first use. Without an audio device (CI, headless, a browser page before
// its first tap) the game runs silent: every call still works, nothing is heard, and one info
// line says so. Tests switch to an offline output and render what would be heard.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

namespace engine {

enum class AudioOutput {
    Device,    // the speakers through OpenAL (the default)
    Offline,   // the engine's own mixer, rendered on demand (Audio::Render)
    Loopback,  // OpenAL itself, rendered on demand instead of played (not in the browser)
    None,      // silent
};

/// How a positioned sound fades: full volume up to minDistance, then an inverse falloff that
/// also reaches zero at maxDistance (no jump where it ends).
struct Attenuation {
    float minDistance = 5.0f;
    float maxDistance = 80.0f;
    float rolloff = 1.0f;
};

/// A playing sound; empty when nothing was started (silent output, no free voice).
struct AudioVoice {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Audio {
public:
    /// Chooses the output; the current one closes and every voice stops. The new one opens on
    /// the next use. `sampleRate` is for the rendering outputs.
    static void SetOutput(AudioOutput output, int sampleRate = 44100);
    static AudioOutput output();
    /// The OpenAL device to open for AudioOutput::Device (empty: the system's default).
    static void SetDeviceName(const std::string& name);
    /// True when an output is open and sound can be heard (or rendered).
    static bool isOpen();
    /// True when sound can be heard now or will be once the browser page sees its first
    /// gesture; false for the silent output and for one that could not be opened. Lets the game
    /// make its sounds only where they can be heard.
    static bool mayPlay();

    /// Plays `clip` once at `volume` (0–1, times the sound and master volumes). With a position
    /// the volume falls with the distance to the listener and the sound pans to its side.
    static AudioVoice Play(const ClipRef& clip, float volume = 1.0f,
                           std::optional<Vec3> position = std::nullopt, const Attenuation& attenuation = {});
    /// Loops `clip` as the music (times the music and master volumes), replacing any music.
    /// Asked for while the output cannot play yet, it starts once the output opens.
    static void PlayMusic(const ClipRef& clip, float volume = 1.0f);
    /// The same, with the clip made by `make` only when the music actually starts (never on
    /// a silent output); it is made once per request.
    static void PlayMusic(std::function<ClipRef()> make, float volume = 1.0f);
    static void StopMusic();
    static bool isMusicPlaying();
    static void Stop(AudioVoice voice);
    static bool IsPlaying(AudioVoice voice);
    /// Stops every sound and the music.
    static void StopAll();

    /// Volumes are clamped to [0, 1] and apply at once to what is playing.
    static void SetMasterVolume(float volume);
    static void SetSoundVolume(float volume);
    static void SetMusicVolume(float volume);
    /// Playback rate of every sound and the music: 1 as made, below 1 lower and slower (slow
    /// motion). Applies at once to what is playing and to what starts later; clamped to
    /// [0.25, 4], a value that is not a number keeps the current one.
    static void SetPitch(float pitch);
    static float pitch();
    static float masterVolume();
    static float soundVolume();
    static float musicVolume();

    static void SetListener(const Vec3& position, const Quat& rotation);
    static Vec3 listenerPosition();
    /// The distance factor Play applies (1 near, 0 at maxDistance and beyond).
    static float DistanceGain(float distance, const Attenuation& attenuation = {});

    /// Once a frame (the audio module calls it): follows the main camera with the listener,
    /// updates positioned voices and forgets finished ones.
    static void Update();
    /// Renders the next `frames` frames of interleaved stereo from a rendering output (opening
    /// it if needed); empty for the device or silent outputs.
    static std::vector<float> Render(int frames);
    static int sampleRate();

    /// Browser: a user gesture was seen, so the page may now make sound. Elsewhere it does
    /// nothing. The audio module calls it on the first press or key.
    static void Unlock();
    /// The program went to the background (true) or came back: the device output's clock
    /// stops and starts again, so sound neither plays on nor runs ahead while unseen. Kept
    /// across a later open: an output opened while paused starts paused.
    static void SetPaused(bool paused);
    static bool paused();

    /// Closes the output and forgets every voice, the music request and the "no device" note;
    /// volumes and the pitch go back to 1 and the output to Device. For tests.
    static void ResetForTests();
};

/// Writes interleaved stereo as a 16-bit PCM WAV file; false when it cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& stereo, int sampleRate);

}  // namespace engine
