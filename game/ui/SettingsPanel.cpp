/*
 * Carries settings between their stored form and the panel's controls. Refresh loads and displays
 * them, while the volume setters and the toggle take a change the other way.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/services/KeyValueStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundSettings.h"
#include "game/camera/CameraShakeSettings.h"

GR_REGISTER_COMPONENT(SettingsPanel);

void SettingsPanel::Refresh() {
    const SoundSettings sound = SoundSettings::Load();
    // Raised around both slider calls and dropped right after, since the volume setters ignore
    // every call while it is up.
    m_refreshing = true;
    if (engine::Slider* s = soundSlider.get()) s->SetNormalizedValue(sound.sound);
    if (engine::Slider* s = musicSlider.get()) s->SetNormalizedValue(sound.music);
    m_refreshing = false;
    ShowCameraShake(CameraShakeSettings::Load().enabled);
}

void SettingsPanel::SetSoundVolume(float volume) {
    if (m_refreshing) return;
    if (SoundManager* manager = SoundManager::instance.get()) {
        manager->SetSoundVolume(volume);
    } else {
        // Loaded afresh before the change, so the record stored back keeps its current music
        // volume.
        SoundSettings settings = SoundSettings::Load();
        settings.sound = volume;
        settings.Store();
    }
}

void SettingsPanel::SetMusicVolume(float volume) {
    if (m_refreshing) return;
    if (SoundManager* manager = SoundManager::instance.get()) {
        manager->SetMusicVolume(volume);
    } else {
        SoundSettings settings = SoundSettings::Load();
        settings.music = volume;
        settings.Store();
    }
}

void SettingsPanel::ToggleCameraShake() {
    // Flips the stored value, not what the label shows, so a stale label cannot invert the result.
    CameraShakeSettings settings = CameraShakeSettings::Load();
    settings.enabled = !settings.enabled;
    // Stored before the event fires, so a handler that reloads the setting reads the new value.
    settings.Store();
    ShowCameraShake(settings.enabled);
    onCameraShakeChanged.Invoke();
}

void SettingsPanel::Save() {
    engine::KeyValueStore::Save();
}

void SettingsPanel::ShowCameraShake(bool enabled) {
    if (engine::TextLabel* label = cameraShakeLabel.get()) label->text = enabled ? onText : offText;
}
