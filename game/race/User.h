// The persisted player record: all coins ever picked up and the number of the level to play
// next. One record per process, surviving scene reloads; stored under "UserData" in the
// key-value store as {"coins":N,"currentLevel":M}.
#pragma once

#include <memory>
#include <tuple>

#include "engine/services/JsonRecord.h"

struct User {
    static constexpr const char* STORE_KEY = "UserData";

    int coins = 0;
    int currentLevel = 1;

    static constexpr auto Members() {
        return std::make_tuple(engine::Member("coins", &User::coins),
                               engine::Member("currentLevel", &User::currentLevel));
    }

    /// The record in memory, loaded on first use.
    static User& instance();
    /// Reads the stored record unless one is in memory. Unreadable text, `null` or no text at
    /// all gives a new record (logged as "UserData: new user"), written at the next save.
    static void Load();
    /// Writes the record's text into the store (not flushed).
    static void SoftSave();
    /// SoftSave, then flushes the store to storage.
    static void HardSave();

    /// Forgets the record in memory, so the next access loads again. For tests.
    static void ResetForTests();

private:
    static std::unique_ptr<User>& Slot();
};
