// The settings window's controls: a sound and a music volume slider and the camera-shake comfort
// toggle. Refresh() (wired to the window's onOpenBegin) shows the stored settings; moving a
// slider applies the volume at once through the SoundManager (or stores it when there is none);
// ToggleCameraShake() flips and stores the comfort setting, relabels the toggle and fires
// onCameraShakeChanged (wired to the cameras' CameraShake.ReloadSettings); Save() writes the
// store (wired to the CLOSE button).
#pragma once

#include <string>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace engine {
class Slider;
class TextLabel;
}  // namespace engine

class SettingsPanel : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> soundSlider;
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::TextLabel> cameraShakeLabel;
    std::string onText = "CAMERA SHAKE: ON";
    std::string offText = "CAMERA SHAKE: OFF";
    engine::EventList<> onCameraShakeChanged;

    /// Shows the stored settings on the sliders and the toggle; changes nothing in the store.
    void Refresh();
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    void ToggleCameraShake();
    /// Writes the store (the settings live under their own keys; the player record is untouched).
    void Save();

    static void Reflect(engine::TypeInfo<SettingsPanel>& t) {
        t.Field("soundSlider", &SettingsPanel::soundSlider)
            .Field("musicSlider", &SettingsPanel::musicSlider)
            .Field("cameraShakeLabel", &SettingsPanel::cameraShakeLabel)
            .Field("onText", &SettingsPanel::onText)
            .Field("offText", &SettingsPanel::offText)
            .Field("onCameraShakeChanged", &SettingsPanel::onCameraShakeChanged)
            .Method("Refresh", &SettingsPanel::Refresh)
            .Method("SetSoundVolume", &SettingsPanel::SetSoundVolume)
            .Method("SetMusicVolume", &SettingsPanel::SetMusicVolume)
            .Method("ToggleCameraShake", &SettingsPanel::ToggleCameraShake)
            .Method("Save", &SettingsPanel::Save);
    }

private:
    void ShowCameraShake(bool enabled);
    bool m_refreshing = false;  // the sliders' own echo while Refresh() sets them is not a change
};
