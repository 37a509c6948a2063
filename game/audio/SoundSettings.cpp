/*
 * Moves the two volumes between memory and JSON text in the store, limiting them on the way in and
 * out.
 */
#include "game/audio/SoundSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/services/KeyValueStore.h"

namespace {

float Volume(float v, float fallback) {
    // 1.7 becomes 1, while NaN and infinities take `fallback`.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback;
}

}  // namespace

SoundSettings SoundSettings::Load() {
    SoundSettings settings;
    const std::string text = engine::KeyValueStore::GetString(STORE_KEY, "");
    // Parsing into a separate object keeps a partly filled, failed read out of the result.
    SoundSettings read;
    if (!text.empty() && engine::FromJsonOverwrite(text, read)) {
        settings.sound = Volume(read.sound, settings.sound);
        settings.music = Volume(read.music, settings.music);
    }
    return settings;
}

void SoundSettings::Store() const {
    SoundSettings clamped{Volume(sound, 1.0f), Volume(music, 1.0f)};
    engine::KeyValueStore::SetString(STORE_KEY, engine::ToJson(clamped));
}
