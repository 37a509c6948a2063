// The comfort setting that turns camera shake off, kept in the store under its own key beside
// the player record (which it never touches).
#pragma once

#include <tuple>

#include "engine/services/JsonRecord.h"

struct CameraShakeSettings {
    static constexpr const char* STORE_KEY = "CameraShakeSettings";

    bool enabled = true;

    /// The stored setting; the default (shake on) when nothing, or nothing readable, is stored.
    static CameraShakeSettings Load();
    /// Puts the setting in the store (in memory; the store's next Save() writes it).
    void Store() const;

    static constexpr auto Members() {
        return std::make_tuple(engine::Member("enabled", &CameraShakeSettings::enabled));
    }
};
