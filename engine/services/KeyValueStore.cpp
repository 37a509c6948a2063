/*
 * Keeps string entries in one in-memory map and writes the whole map back as a single JSON object
 * on Save(). The map is filled from the storage backend by the first call that goes through
 * Store(), and later calls share it until Reload() drops it. Setting and deleting touch only the
 * map, so they reach storage with the next successful Save().
 */
#include "engine/services/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/services/StoreBackend.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace engine {
namespace {

using Entries = std::map<std::string, std::string, std::less<>>;

// An empty optional means not loaded yet; an engaged optional holding an empty map means loaded
// with no entries. DeleteAll() relies on this: it clears the map but keeps it engaged, so the old
// entries are not read back.
std::optional<Entries>& Memory() {
    static std::optional<Entries> entries;
    return entries;
}

// The stored form is one JSON object whose values are all strings; anything else is a
// store this build cannot trust, so it is set aside whole rather than half read.
std::optional<Entries> Parse(const std::string& text) {
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    Entries entries;
    for (auto& [key, value] : root.items()) {
        // One wrong value rejects everything: {"a":"1","b":2} yields nothing, not even "a".
        if (!value.is_string()) return std::nullopt;
        entries.emplace(key, value.get<std::string>());
    }
    return entries;
}

int g_failedSaves = 0;
bool g_loadedUnreadable = false;

Entries& Store() {
    auto& memory = Memory();
    if (memory) return *memory;
    // Engaged before the read, so a missing or unreadable store also counts as loaded and is not
    // read again on each call.
    memory.emplace();
    g_loadedUnreadable = false;
    store_backend::Loaded loaded = store_backend::Read();
    if (!loaded.found) return *memory;
    std::optional<Entries> parsed;
    if (loaded.readable) parsed = Parse(loaded.text);
    if (parsed) {
        *memory = std::move(*parsed);
    } else {
        g_loadedUnreadable = true;
        std::string reason = loaded.readable ? "not a JSON object of strings" : loaded.error;
        Log::Warning("KeyValueStore: unreadable store " + store_backend::Describe() + " (" + reason + "); " +
                     store_backend::SetAside() + "; starting empty");
    }
    return *memory;
}

}  // namespace

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) {
    auto& entries = Store();
    auto found = entries.find(key);
    return found != entries.end() ? found->second : std::string(fallback);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    auto& entries = Store();
    auto found = entries.find(key);
    if (found != entries.end())
        found->second = value;
    else
        entries.emplace(std::string(key), std::string(value));
}

bool KeyValueStore::HasKey(std::string_view key) { return Store().contains(key); }

bool KeyValueStore::LoadedUnreadable() {
    // Called for its side effect: the flag means something only after a load.
    Store();
    return g_loadedUnreadable;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto& entries = Store();
    auto found = entries.find(key);
    if (found != entries.end()) entries.erase(found);
}

void KeyValueStore::DeleteAll() { Store().clear(); }

bool KeyValueStore::Save() {
    nlohmann::json root = nlohmann::json::object();
    // If Save() is the first call, Store() loads the existing entries here, so they are written
    // back rather than replaced by an empty object.
    for (auto& [key, value] : Store()) root[key] = value;
    // Values are meant to be UTF-8; invalid bytes are replaced rather than failing the save.
    std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (!store_backend::Write(text, error)) {
        Log::Error("KeyValueStore: cannot save " + store_backend::Describe() + ": " + error);
        ++g_failedSaves;
        return false;
    }
    return true;
}

int KeyValueStore::FailedSaves() { return g_failedSaves; }

void KeyValueStore::Reload() {
    Memory().reset();
    store_backend::Forget();
}

}  // namespace engine
