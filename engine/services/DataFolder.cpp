#include "engine/services/DataFolder.h"

#include "engine/core/Log.h"

#include <pwd.h>
#include <sys/stat.h>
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
    std::string path;
    PathInto(path);
    return path;
}

void DataFolder::PathInto(std::string& path) {
    // The usual case (the variable set) reuses the caller's buffer.
    const char* overridden = std::getenv("GATERUNNER_DATA_DIR");
    if (overridden && *overridden) {
        path.assign(overridden);
        return;
    }
    path = DefaultPath();
}

std::string DataFolder::DefaultPath() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return (std::filesystem::path(xdg) / "gaterunner").string();
    return (std::filesystem::path(HomeFolder()) / ".local" / "share" / "gaterunner").string();
}

bool DataFolder::Ensure(std::string& path) {
    PathInto(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;  // nothing to make
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path, error)) {
        Log::Error("DataFolder: cannot create '" + path + "': " + (error ? error.message() : "not a folder"));
        return false;
    }
    return true;
}

}  // namespace engine
