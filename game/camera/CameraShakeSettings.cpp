/*
 * Keeps the setting as JSON text in the key-value store.
 */
#include "game/camera/CameraShakeSettings.h"

#include "engine/services/KeyValueStore.h"

CameraShakeSettings CameraShakeSettings::Load() {
    CameraShakeSettings settings;
    const std::string text = engine::KeyValueStore::GetString(STORE_KEY, "");
    CameraShakeSettings read;
    // Parsed into a separate record, so a failed read cannot leave a partial value in the result.
    if (!text.empty() && engine::FromJsonOverwrite(text, read)) settings.enabled = read.enabled;
    return settings;
}

void CameraShakeSettings::Store() const {
    engine::KeyValueStore::SetString(STORE_KEY, engine::ToJson(*this));
}
