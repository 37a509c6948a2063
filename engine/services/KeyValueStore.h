// The persistent key-value store: string values under string keys, kept across runs.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Desktop: one JSON file `prefs.json` in the user data folder (DataFolder), read on first
/// use. Browser: one item of the page's local storage. Main thread only.
///
/// Changes live in memory until Save(); a run that ends without Save() loses them, and a
/// Save() interrupted at any point leaves the previous store whole. A stored file that
/// cannot be read or parsed is renamed aside (`prefs.json.corrupt-<UTC time>`), a warning
/// names it, and the store starts empty. Keys and values are UTF-8 text (invalid bytes are
/// stored as U+FFFD). Nothing here throws.
class KeyValueStore {
public:
    /// The value under `key`, or `fallback` when there is none.
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    /// The stored file was there but could not be read or parsed when the store was loaded (it
    /// was set aside and the store started empty): whoever played here before is forgotten.
    static bool LoadedUnreadable();
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    /// Writes the store to storage atomically. False (with an error line in the log) when it
    /// could not be written; the memory contents stay as they are, so a later Save() may succeed.
    static bool Save();
    /// Save() calls that failed since the program started (kept across Reload()), so a tool
    /// can tell at exit that something earned was not kept.
    static int FailedSaves();

    /// Forgets everything in memory, unsaved changes included; the next call resolves the
    /// data folder again and re-reads the stored file. For tests.
    static void Reload();
};

}  // namespace engine
