/*
 * Holds the record in a lazily filled slot, where null means not loaded yet, and exchanges it with
 * the store as JSON text.
 */
#include "game/race/User.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"

std::unique_ptr<User>& User::Slot() {
    static std::unique_ptr<User> record;
    return record;
}

User& User::instance() {
    if (!Slot()) Load();
    return *Slot();
}

void User::Load() {
    if (Slot()) return;
    const std::string text = engine::KeyValueStore::GetString(STORE_KEY, "");
    // Filled apart from the slot, so whatever a failed parse wrote is dropped with it.
    auto loaded = std::make_unique<User>();
    // Anything but a JSON object (empty, `null`, garbage) leaves no record.
    if (engine::FromJsonOverwrite(text, *loaded)) {
        if (engine::Application::isEditor()) engine::Log::Info("UserData:" + text);
        Slot() = std::move(loaded);
        return;
    }
    Slot() = std::make_unique<User>();
    engine::Log::Info("UserData: new user");
}

void User::SoftSave() {
    // With no record loaded, the stored text is left as it was.
    if (Slot()) engine::KeyValueStore::SetString(STORE_KEY, engine::ToJson(*Slot()));
}

void User::HardSave() {
    SoftSave();
    engine::KeyValueStore::Save();
}

void User::ResetForTests() {
    Slot().reset();
}
