// A fresh, empty data folder for one game test: the store, analytics and the player record start
// from nothing, and everything is put back (environment, memory) when it goes away.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/services/KeyValueStore.h"
#include "game/race/User.h"

namespace test {

class GameDataFolder {
public:
    GameDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gr-game-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_dir = pattern;
        EXPECT_FALSE(m_dir.empty()) << "no temporary data folder";
        if (const char* old = std::getenv("GATERUNNER_DATA_DIR")) m_old = old;
        setenv("GATERUNNER_DATA_DIR", m_dir.c_str(), 1);
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::KeyValueStore::Reload();
        engine::Analytics::ResetForTests();
        User::ResetForTests();
    }
    ~GameDataFolder() {
        User::ResetForTests();
        engine::KeyValueStore::Reload();
        if (m_old.empty())
            unsetenv("GATERUNNER_DATA_DIR");
        else
            setenv("GATERUNNER_DATA_DIR", m_old.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    GameDataFolder(const GameDataFolder&) = delete;
    GameDataFolder& operator=(const GameDataFolder&) = delete;

    const std::string& path() const { return m_dir; }

private:
    std::string m_dir, m_old;
};

}  // namespace test
