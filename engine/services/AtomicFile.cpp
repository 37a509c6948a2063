#include "engine/services/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

AtomicFile::FailPoint g_failPoint = AtomicFile::FailPoint::None;

bool Failing(AtomicFile::FailPoint point) { return g_failPoint == point; }

std::string Reason(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

// Syncing the folder makes the rename itself durable; a failure here is not an error for
// the caller because the new contents are already in place.
void SyncFolder(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void AtomicFile::SetFailPointForTests(FailPoint point) { g_failPoint = point; }

bool AtomicFile::Write(const std::string& path, std::string_view contents, std::string& error) {
    // The temporary name carries the process id so two processes never share one.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    std::FILE* file = Failing(FailPoint::Open) ? nullptr : std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = Reason("cannot create temporary file", Failing(FailPoint::Open) ? EIO : errno);
        return false;
    }
    auto fail = [&](std::string reason) {
        std::fclose(file);
        std::remove(temporary.c_str());
        error = std::move(reason);
        return false;
    };
    if (Failing(FailPoint::Write)) {
        std::fwrite(contents.data(), 1, contents.size() / 2, file);
        return fail(Reason("write failed", ENOSPC));
    }
    if (std::fwrite(contents.data(), 1, contents.size(), file) != contents.size())
        return fail(Reason("write failed", errno));
    if (std::fflush(file) != 0) return fail(Reason("flush failed", errno));
    if (Failing(FailPoint::Sync)) return fail(Reason("sync failed", EIO));
    if (::fsync(::fileno(file)) != 0) return fail(Reason("sync failed", errno));
    if (std::fclose(file) != 0) {
        std::remove(temporary.c_str());
        error = Reason("close failed", errno);
        return false;
    }
    if (Failing(FailPoint::Rename) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = Failing(FailPoint::Rename) ? EXDEV : errno;
        std::remove(temporary.c_str());
        error = Reason("rename failed", code);
        return false;
    }
    SyncFolder(path);
    return true;
}

}  // namespace engine
