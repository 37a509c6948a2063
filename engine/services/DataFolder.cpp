#include "engine/services/DataFolder.h"

#include "engine/core/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace engine {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // No HOME (some service launchers): ask the password database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

}  // namespace

std::string DataFolder::Path() {
    std::string overridden = Env("GATERUNNER_DATA_DIR");
    if (!overridden.empty()) return overridden;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return (std::filesystem::path(xdg) / "gaterunner").string();
    return (std::filesystem::path(HomeFolder()) / ".local" / "share" / "gaterunner").string();
}

bool DataFolder::Ensure(std::string& path) {
    path = Path();
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error)) {
        Log::Error("DataFolder: cannot create '" + path + "': " + (error ? error.message() : "not a folder"));
        return false;
    }
    return true;
}

}  // namespace engine
