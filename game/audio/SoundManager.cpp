#include "game/audio/SoundManager.h"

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
    m_loaded.assign(CUE_COUNT, Loaded{});
    for (const CueSound& c : cues) {
        const size_t index = static_cast<size_t>(c.cue);
        if (index >= CUE_COUNT) continue;
        engine::ClipRef clip = SoundRecipes::Get(c.clip);
        if (!clip && !c.clip.empty()) engine::Log::Warning("SoundManager: no sound named " + c.clip);
        m_loaded[index] = Loaded{clip, c.volume};
    }
    const SoundSettings settings = SoundSettings::Load();
    engine::Audio::SetSoundVolume(settings.sound);
    engine::Audio::SetMusicVolume(settings.music);
}

void SoundManager::OnEnable() {
    if (instance == this) engine::Button::pointerClickHook = &SoundManager::OnPointerClick;
}

void SoundManager::OnDisable() {
    if (instance == this && engine::Button::pointerClickHook == &SoundManager::OnPointerClick)
        engine::Button::pointerClickHook = nullptr;
}

void SoundManager::Start() {
    if (instance != this) return;
    // A reloaded scene keeps the music that is already going rather than starting it again.
    if (engine::Audio::isMusicPlaying()) return;
    if (engine::ClipRef music = SoundRecipes::Get(musicClip)) engine::Audio::PlayMusic(music, musicVolume);
}

void SoundManager::OnPointerClick() {
    PlayCue(SoundCue::Click);
}

void SoundManager::PlayCue(SoundCue cue, std::optional<engine::Vec3> position) {
    if (SoundManager* manager = instance.get(); manager && manager->IsEnabled()) manager->Play(cue, position);
}

void SoundManager::Play(SoundCue cue, std::optional<engine::Vec3> position) {
    const size_t index = static_cast<size_t>(cue);
    if (index >= m_loaded.size() || !m_loaded[index].clip) return;
    engine::Attenuation attenuation;
    attenuation.minDistance = minDistance;
    attenuation.maxDistance = maxDistance;
    engine::Audio::Play(m_loaded[index].clip, m_loaded[index].volume, position, attenuation);
}

void SoundManager::SetSoundVolume(float volume) {
    engine::Audio::SetSoundVolume(volume);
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

void SoundManager::SaveSettings() {
    engine::KeyValueStore::Save();
}
