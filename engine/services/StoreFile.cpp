// File storage of the key-value store: prefs.json in the user data folder (the desktop, and
// the simulator when it runs under node).

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/services/AtomicFile.h"
#include "engine/services/DataFolder.h"
#include "engine/services/StoreBackend.h"

namespace engine::store_backend::file {
namespace {

constexpr const char* FILE_NAME = "prefs.json";

// Empty until StorePath() resolves it; Forget() empties it again.
std::string& ResolvedPath() {
    static std::string path;
    return path;
}

const std::string& StorePath() {
    std::string& path = ResolvedPath();
    if (path.empty()) path = (std::filesystem::path(DataFolder::Path()) / FILE_NAME).string();
    return path;
}

}  // namespace

Loaded Read() {
    Loaded loaded;
    const std::string& path = StorePath();
    AtomicFile::RemoveStaleTemporaries(path);
    std::error_code error;
    // The overloads taking an error_code report failure through it instead of throwing.
    if (!std::filesystem::exists(path, error)) return loaded;
    loaded.found = true;
    // Opening a folder as a stream can succeed on some platforms, so it is ruled out before the
    // open.
    if (std::filesystem::is_directory(path, error)) {
        loaded.readable = false;
        loaded.error = "it is a folder";
        return loaded;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        loaded.readable = false;
        loaded.error = std::strerror(errno);
        return loaded;
    }
    std::ostringstream text;
    // An empty file leaves the text empty yet still counts as found and readable; the caller's
    // JSON parse then rejects it.
    text << in.rdbuf();
    if (in.bad()) {
        loaded.readable = false;
        loaded.error = "read failed";
        return loaded;
    }
    loaded.text = text.str();
    return loaded;
}

std::string SetAside() {
    const std::string& path = StorePath();
    std::string aside = path + ".corrupt-" + UtcStamp();
    // Two bad stores within one second keep both.
    std::error_code error;
    // The first copy ends in the time stamp alone, the next in -2, then -3. The stamp is taken
    // anew on each pass, so the clock may move on during the search.
    for (int n = 2; std::filesystem::exists(aside, error); ++n)
        aside = path + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
    // The new name lies in the same folder, so this is a plain rename and the contents are not
    // copied. Success clears the error code, so the test below sees only this call's result.
    std::filesystem::rename(path, aside, error);
    if (error)
        return "could not move it aside (" + error.message() + "), it will be replaced at the next save";
    return "kept as " + aside;
}

bool Write(std::string_view text, std::string& error) {
    std::string folder;
    if (!DataFolder::Ensure(folder)) {
        error = "no data folder";
        return false;
    }
    // The folder may have been resolved before it existed; the file goes where reads look.
    return AtomicFile::Write(StorePath(), text, error);
}

std::string Describe() {
    return StorePath();
}

// The next StorePath() call finds the path empty and asks DataFolder again.
void Forget() {
    ResolvedPath().clear();
}

}  // namespace engine::store_backend::file

namespace engine::store_backend {

// UTC keeps the stamp independent of the local time zone. Fifteen characters and the terminator
// fit the buffer.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace engine::store_backend
