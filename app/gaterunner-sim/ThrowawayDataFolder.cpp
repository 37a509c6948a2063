/*
 * Creates a uniquely named folder and deletes it later; an empty m_path means there is none to
 * delete.
 */
#include "ThrowawayDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

ThrowawayDataFolder::~ThrowawayDataFolder() { Remove(); }

void ThrowawayDataFolder::Remove() {
    if (m_path.empty()) return;
    std::error_code ec;
    // Passing ec keeps a filesystem error from throwing out of the destructor; a failed removal
    // goes unreported.
    std::filesystem::remove_all(m_path, ec);
    m_path.clear();
}

bool ThrowawayDataFolder::Create(std::string& error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "gaterunner-sim-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = "cannot make a temporary data folder under " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    m_path = name.data();
    setenv("GATERUNNER_DATA_DIR", m_path.c_str(), 1);
    return true;
}
