/*
 * Holds an exclusive flock on a `.lock` file in each folder acquired. Acquire first looks the
 * folder up in a process-wide map, then opens the file and polls for the lock until a deadline. On
 * success the descriptor goes into the map, which keeps the lock alive; on failure it is closed.
 */
#include "engine/services/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

namespace engine {
namespace {

// Folder (as resolved) -> the open lock file. An flock belongs to its open file, so a second
// open in this same process would wait for itself: one per folder, kept until exit.
std::map<std::string, int>& Held() {
    static std::map<std::string, int> held;
    return held;
}

// Spellings of one existing folder, such as `/a/b` and `/a/./b`, give the same key.
std::string Key(const std::string& folder) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : real.string();
}

}  // namespace

bool DataFolderLock::Acquire(const std::string& folder, double waitSeconds, std::string& error) {
    const std::string key = Key(folder);
    if (Held().count(key)) return true;
    std::error_code ec;
    // The result is not checked here; if the folder is absent, open() below fails and supplies the
    // message.
    std::filesystem::create_directories(folder, ec);
    const std::string file = (std::filesystem::path(folder) / ".lock").string();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    // Tried before the deadline is checked, so a wait of 0 still makes one attempt.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EINTR) continue;
        if (code != EWOULDBLOCK) {
            ::close(fd);
            error = "cannot lock the data folder " + folder + ": " + std::strerror(code);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            error = "the data folder " + folder + " is in use by another running game";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Held()[key] = fd;
    return true;
}

void DataFolderLock::ReleaseAllForTests() {
    // Closing the descriptor is what drops the flock.
    for (auto& [folder, fd] : Held()) ::close(fd);
    Held().clear();
}

}  // namespace engine
