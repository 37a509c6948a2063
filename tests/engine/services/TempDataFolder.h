// A fresh user data folder per test, pointed to by GATERUNNER_DATA_DIR, and clean service state.
#pragma once

#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/SocialSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Sets or unsets one environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The old value is copied before the change because setenv and unsetenv may invalidate the
    // pointer getenv returned. A null value unsets the variable, while an empty string sets it to
    // empty.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty m_old means the variable did not exist before, so it is unset instead of being left
    // as an empty string. Objects for the same name must end in reverse order of creation, or an
    // older value is put back too early.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    // A copy would restore the variable a second time, perhaps over a value set since.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, which
        // then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "gr-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Set before the services are reset below, so anything they read from the data folder
        // comes from the new one.
        m_dataEnv.emplace("GATERUNNER_DATA_DIR", m_root.c_str());
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::KeyValueStore::Reload();
        engine::Analytics::ResetForTests();
        engine::SocialSdk::ResetForTests();
    }
    void TearDown() override {
        engine::AtomicFile::SetFailPointForTests(engine::AtomicFile::FailPoint::None);
        engine::KeyValueStore::Reload();
        // Restored only after the reload above, which therefore still sees this test's folder and
        // not the user's own.
        m_dataEnv.reset();
        std::error_code ignored;
        // Owner access is added back in case a test removed it, since remove_all needs it to
        // delete the contents. Both calls report into `ignored` instead of throwing.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }

    const fs::path& Root() const { return m_root; }
    fs::path StoreFile() const { return m_root / "prefs.json"; }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteFile(const fs::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the caller goes on.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Names of the entries of the data folder, sorted.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(m_root)) names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so sorting makes the result comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool LogHas(engine::LogLevel level, const std::string& part) {
        for (auto& line : engine::Log::Lines())
            if (line.level == level && line.text.find(part) != std::string::npos) return true;
        return false;
    }

private:
    fs::path m_root;
    std::optional<ScopedEnv> m_dataEnv;
};
