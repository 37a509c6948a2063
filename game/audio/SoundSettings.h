// The player's sound and music volumes, kept in the store under their own key beside the player
// record (which they never touch).
#pragma once

#include <tuple>

#include "engine/services/JsonRecord.h"

struct SoundSettings {
    static constexpr const char* STORE_KEY = "SoundSettings";

    float sound = 1.0f;
    float music = 1.0f;

    /// The stored settings; the defaults when nothing (or nothing readable) is stored. Values
    /// are clamped to [0, 1].
    static SoundSettings Load();
    /// Puts the settings in the store (in memory; the store's next Save() writes them).
    void Store() const;

    static constexpr auto Members() {
        return std::make_tuple(engine::Member("sound", &SoundSettings::sound),
                               engine::Member("music", &SoundSettings::music));
    }
};
