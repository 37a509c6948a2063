// The game's sound: which clip and how loud each cue plays, the music loop, and the player's
// sound and music volumes (SoundSettings). Game code calls SoundManager::PlayCue(...); with no
// manager in the scene it does nothing. Every pointer click on a button plays the Click cue.
//
// Sounds are made only where they can be heard: nothing is synthesised on a silent output (the
// headless simulator, a machine without a device). With an output, the music is made when it
// starts and the cues one a frame from the first frame on (each as it is first played, if that
// comes sooner); a browser page before its first tap makes them the same way, the music last,
// so the tap that starts the sound finds them made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"
#include "game/audio/SoundCue.h"
#include "game/common/SceneSingleton.h"

namespace engine {
template <class T>
class TypeInfo;
template <class T>
class RecordInfo;
}  // namespace engine

class SoundManager : public SceneSingleton<SoundManager> {
public:
    struct CueSound {
        SoundCue cue = SoundCue::Click;
        std::string clip;  // a SoundRecipes name
        float volume = 1.0f;
        static void Reflect(engine::RecordInfo<CueSound>& r);
    };

    std::vector<CueSound> cues = DefaultCues();
    std::string musicClip = "music";
    float musicVolume = 0.45f;
    /// Positioned cues are at full volume up to minDistance from the camera and silent from
    /// maxDistance.
    float minDistance = 6.0f;
    float maxDistance = 70.0f;

    /// Plays `cue` (at `position` in the world, heard from the camera, when given).
    static void PlayCue(SoundCue cue, std::optional<engine::Vec3> position = std::nullopt);

    /// The player's volumes: applied at once, kept in the store (written by its next Save()).
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    float playerSoundVolume() const;
    float playerMusicVolume() const;
    /// Writes the store now (a settings window calls it when it closes).
    void SaveSettings();

    static std::vector<CueSound> DefaultCues();
    static void Reflect(engine::TypeInfo<SoundManager>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    static void OnPointerClick();
    void Play(SoundCue cue, std::optional<engine::Vec3> position);

    /// The clip of cue slot `index`, made now if it was not yet.
    const engine::ClipRef& ClipOf(size_t index);

    struct Loaded {
        std::string name;  // the recipe, known to exist (empty: the cue is silent)
        engine::ClipRef clip;  // made on first need
        float volume = 1.0f;
    };
    std::vector<Loaded> m_loaded;  // indexed by cue
    size_t m_warmed = 0;  // the cue slots before this one have their clip made (then the music)
};
