/*
 * Plays the game's cues and music from named sound recipes through engine::Audio. Awake turns the
 * cue list into a table indexed by SoundCue and applies the stored volumes, Start sets the music
 * going, and Update prepares clips ahead of use. PlayCue is the way in for callers: it finds the
 * current instance and hands over to Play. Play and Update both fetch through ClipOf, so whichever
 * needs a clip first fills the slot for the other. Button clicks arrive by a hook that is held
 * while the instance is enabled.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundRecipes.h"
#include "game/audio/SoundSettings.h"

GR_REGISTER_ENUM(SoundCue, {{"Shot", SoundCue::Shot},
                            {"Explosion", SoundCue::Explosion},
                            {"Bomb", SoundCue::Bomb},
                            {"WallBreak", SoundCue::WallBreak},
                            {"TargetHit", SoundCue::TargetHit},
                            {"DoorOpen", SoundCue::DoorOpen},
                            {"Coin", SoundCue::Coin},
                            {"CoinPop", SoundCue::CoinPop},
                            {"Start", SoundCue::Start},
                            {"Win", SoundCue::Win},
                            {"Lose", SoundCue::Lose},
                            {"Click", SoundCue::Click}});

namespace {
// Relies on Click being the last enumerator: its value is 11, so the count is 12. A cue added
// after it would fall outside the table and stay silent.
constexpr size_t CUE_COUNT = static_cast<size_t>(SoundCue::Click) + 1;
}

void SoundManager::CueSound::Reflect(engine::RecordInfo<CueSound>& r) {
    r.Field("cue", &CueSound::cue).Field("clip", &CueSound::clip).Field("volume", &CueSound::volume);
}

void SoundManager::Reflect(engine::TypeInfo<SoundManager>& t) {
    t.Field("cues", &SoundManager::cues)
        .Field("musicClip", &SoundManager::musicClip)
        .Field("musicVolume", &SoundManager::musicVolume)
        .Field("minDistance", &SoundManager::minDistance)
        .Field("maxDistance", &SoundManager::maxDistance)
        .Method("SetSoundVolume", &SoundManager::SetSoundVolume)
        .Method("SetMusicVolume", &SoundManager::SetMusicVolume)
        .Method("SaveSettings", &SoundManager::SaveSettings);
}

GR_REGISTER_COMPONENT(SoundManager);

// Each entry gives a cue, a recipe name and a volume. The name must match one in
// SoundRecipes::Names exactly, or Awake warns and the cue makes no sound.
std::vector<SoundManager::CueSound> SoundManager::DefaultCues() {
    return {{SoundCue::Shot, "shot", 0.6f},
            {SoundCue::Explosion, "explosion", 0.8f},
            {SoundCue::Bomb, "bomb", 0.9f},
            {SoundCue::WallBreak, "wallBreak", 0.8f},
            {SoundCue::TargetHit, "targetHit", 0.7f},
            {SoundCue::DoorOpen, "doorOpen", 0.7f},
            {SoundCue::Coin, "coin", 0.6f},
            {SoundCue::CoinPop, "coinPop", 0.5f},
            {SoundCue::Start, "start", 0.7f},
            {SoundCue::Win, "win", 0.8f},
            {SoundCue::Lose, "lose", 0.8f},
            {SoundCue::Click, "click", 0.5f}};
}

void SoundManager::Awake() {
    SceneSingleton::Awake();
    // Every cue gets a slot before the list is read, so a cue the list leaves out has an empty
    // name and is silent. If a cue is listed twice, the later entry wins.
    m_loaded.assign(CUE_COUNT, Loaded{});
    m_warmed = 0;
    const std::vector<std::string_view>& names = SoundRecipes::Names();
    for (const CueSound& c : cues) {
        const size_t index = static_cast<size_t>(c.cue);
        if (index >= CUE_COUNT) continue;
        const bool known = std::find(names.begin(), names.end(), c.clip) != names.end();
        // An empty clip name mutes a cue without a warning; an unknown name is reported and then
        // muted the same way.
        if (!known && !c.clip.empty()) engine::Log::Warning("SoundManager: no sound named " + c.clip);
        m_loaded[index] = Loaded{known ? c.clip : std::string(), nullptr, c.volume};
    }
    // These are the player's volumes, held by engine::Audio; the volume of each cue stays in its
    // slot and is passed along with each play.
    const SoundSettings settings = SoundSettings::Load();
    engine::Audio::SetSoundVolume(settings.sound);
    engine::Audio::SetMusicVolume(settings.music);
}

void SoundManager::OnEnable() {
    // A second manager that is not the instance leaves the hook alone.
    if (instance == this) engine::Button::pointerClickHook = &SoundManager::OnPointerClick;
}

void SoundManager::OnDisable() {
    // Clears the hook only if it is still this class's own, so a handler set by other code in the
    // meantime survives.
    if (instance == this && engine::Button::pointerClickHook == &SoundManager::OnPointerClick)
        engine::Button::pointerClickHook = nullptr;
}

void SoundManager::Start() {
    if (instance != this) return;
    // A reloaded scene keeps the music that is already going rather than starting it again.
    if (engine::Audio::isMusicPlaying()) return;
    // An empty name means no music and is not worth a warning.
    if (musicClip.empty()) return;
    const std::vector<std::string_view>& names = SoundRecipes::Names();
    if (std::find(names.begin(), names.end(), musicClip) == names.end()) {
        engine::Log::Warning("SoundManager: no music named " + musicClip);
        return;
    }
    // Made when it starts: at once where sound plays, at the first gesture in a browser page,
    // never on a silent output.
    engine::Audio::PlayMusic([name = musicClip] { return SoundRecipes::Get(name); }, musicVolume);
}

void SoundManager::Update() {
    // One clip a frame while an output can play them, the cues' then the music's, so neither
    // the first explosion of a race nor a browser page's first tap (which starts the music)
    // waits for a synthesis; a silent output makes none.
    if (m_warmed > m_loaded.size() || !engine::Audio::mayPlay()) return;
    // With 12 slots, values 0 to 11 prepare a cue each and 12 the music; the counter then stands
    // at 13, past the table size, and the work is over until the next Awake. Frames on which the
    // output cannot play do not advance it.
    const size_t slot = m_warmed++;
    if (slot < m_loaded.size()) {
        ClipOf(slot);
        return;
    }
    const std::vector<std::string_view>& names = SoundRecipes::Names();
    if (std::find(names.begin(), names.end(), musicClip) != names.end()) SoundRecipes::Get(musicClip);
}

// The index must lie within m_loaded. The reference points into that table, so it does not outlive
// the next Awake, which refills it. The clip is null for a muted cue, and a fetch that gave none
// is tried again on the next call.
const engine::ClipRef& SoundManager::ClipOf(size_t index) {
    Loaded& slot = m_loaded[index];
    if (!slot.clip && !slot.name.empty()) slot.clip = SoundRecipes::Get(slot.name);
    return slot.clip;
}

void SoundManager::OnPointerClick() {
    PlayCue(SoundCue::Click);
}

void SoundManager::PlayCue(SoundCue cue, std::optional<engine::Vec3> position) {
    // Does nothing when there is no manager or it is disabled, so callers need not check first.
    if (SoundManager* manager = instance.get(); manager && manager->IsEnabled()) manager->Play(cue, position);
}

void SoundManager::Play(SoundCue cue, std::optional<engine::Vec3> position) {
    const size_t index = static_cast<size_t>(cue);
    // Nothing is made for a sound nobody can hear.
    if (index >= m_loaded.size() || m_loaded[index].name.empty() || !engine::Audio::isOpen()) return;
    const engine::ClipRef& clip = ClipOf(index);
    if (!clip) return;
    // The distances are read at each play, so a change to them applies from the next sound on.
    engine::Attenuation attenuation;
    attenuation.minDistance = minDistance;
    attenuation.maxDistance = maxDistance;
    engine::Audio::Play(clip, m_loaded[index].volume, position, attenuation);
}

void SoundManager::SetSoundVolume(float volume) {
    engine::Audio::SetSoundVolume(volume);
    // Both volumes are stored as one record, so the untouched one is read back too, and the
    // changed one is stored as engine::Audio now holds it.
    SoundSettings{engine::Audio::soundVolume(), engine::Audio::musicVolume()}.Store();
}

void SoundManager::SetMusicVolume(float volume) {
    engine::Audio::SetMusicVolume(volume);
    SoundSettings{engine::Audio::soundVolume(), engine::Audio::musicVolume()}.Store();
}

float SoundManager::playerSoundVolume() const {
    return engine::Audio::soundVolume();
}

float SoundManager::playerMusicVolume() const {
    return engine::Audio::musicVolume();
}

// Neither volume setter calls KeyValueStore::Save itself; that step is left to this method.
void SoundManager::SaveSettings() {
    engine::KeyValueStore::Save();
}
