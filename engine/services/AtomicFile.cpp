/*
 * Replaces a file by writing a temporary in the same folder, syncing it and renaming it over the
 * target. Write checks the target both before creating the temporary and just before the rename,
 * and after each failure past creation it removes the temporary. RemoveStaleTemporaries cleans up
 * what an interrupted Write left behind, recognising it by the prefix both share. A process-wide
 * fail point lets tests stop Write at a chosen stage.
 */
#include "engine/services/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace engine {
namespace {

constexpr std::time_t STALE_SECONDS = 60;

AtomicFile::FailPoint g_failPoint = AtomicFile::FailPoint::None;

bool Failing(AtomicFile::FailPoint point) {
    return g_failPoint == point;
}

std::string Reason(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(code);
}

// A bare name such as "save.json" has an empty parent, so "." is returned to give open() and
// opendir() a usable folder.
std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Used for both creating and cleaning up, so the two must keep agreeing: "save.json" gives
// "save.json.tmp-".
std::string TemporaryPrefix(const std::string& path) {
    return std::filesystem::path(path).filename().string() + ".tmp-";
}

// Sixteen hex digits nobody can guess ahead of the write.
std::string RandomSuffix() {
    unsigned char bytes[8];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    static const char HEX[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        // High half first: byte 0xa3 gives HEX[10] and HEX[3], "a3".
        s += HEX[b >> 4];
        s += HEX[b & 15];
    }
    return s;
}

// "" when `path` may be replaced: nothing is there, or a regular file.
std::string ReplaceableProblem(const std::string& path) {
    struct stat info {};
    // lstat() reports a link itself; stat() would describe its target and let the link pass as a
    // regular file. Errors other than ENOENT count as a refusal.
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : Reason("cannot inspect it", errno);
    if (S_ISREG(info.st_mode)) return "";
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link, not a regular file";
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    return "it is not a regular file";
}

// write() may take only part of the data: if 6 of 10 bytes go out, the loop continues with the
// last 4. On false, errno holds the cause.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, and the caller builds its message from it.
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Syncing the folder makes the rename itself durable; a failure here is not an error for
// the caller because the new contents are already in place.
void SyncFolder(const std::string& path) {
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void AtomicFile::SetFailPointForTests(FailPoint point) {
    g_failPoint = point;
}

bool AtomicFile::Write(const std::string& path, std::string_view contents, std::string& error) {
    if (std::string problem = ReplaceableProblem(path); !problem.empty()) {
        error = "will not replace " + path + ": " + problem;
        return false;
    }
    const std::string prefix = (std::filesystem::path(FolderOf(path)) / TemporaryPrefix(path)).string();
    std::string temporary;
    int fd = -1;
    // Reported when the Open fail point keeps the loop from running at all.
    int code = EIO;
    for (int attempt = 0; attempt < 8 && fd < 0 && !Failing(FailPoint::Open); ++attempt) {
        temporary = prefix + RandomSuffix();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        code = errno;
        // Only a name collision is worth another try with a new suffix; other errors would recur.
        if (fd < 0 && code != EEXIST) break;
    }
    if (fd < 0) {
        error = Reason("cannot create temporary file", code);
        return false;
    }
    // Callers build `reason` before this body runs, so errno is read before close() and unlink()
    // can change it. Pass `open` as false once close() has been called on fd.
    auto fail = [&](std::string reason, bool open = true) {
        if (open) ::close(fd);
        ::unlink(temporary.c_str());
        error = std::move(reason);
        return false;
    };
    if (Failing(FailPoint::Write)) {
        WriteAll(fd, contents.substr(0, contents.size() / 2));
        return fail(Reason("write failed", ENOSPC));
    }
    if (!WriteAll(fd, contents)) return fail(Reason("write failed", errno));
    if (Failing(FailPoint::Sync)) return fail(Reason("sync failed", EIO));
    // Must come before the rename; otherwise a crash could leave the target's name on contents
    // that never reached the disk.
    if (::fsync(fd) != 0) return fail(Reason("sync failed", errno));
    // Even a failed close() may have released the descriptor, and closing it again could hit one
    // that another thread has just opened.
    if (::close(fd) != 0) return fail(Reason("close failed", errno), false);
    // Checked again: something may have been put there while the temporary was written.
    if (std::string problem = ReplaceableProblem(path); !problem.empty())
        return fail("will not replace " + path + ": " + problem, false);
    // The temporary shares the target's folder, which lets rename() swap it in as one step. With
    // the fail point set, rename() is never called, so EXDEV stands in for errno.
    if (Failing(FailPoint::Rename) || std::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(Reason("rename failed", Failing(FailPoint::Rename) ? EXDEV : errno), false);
    SyncFolder(path);
    return true;
}

void AtomicFile::RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TemporaryPrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Lookups through this descriptor stay in the folder being listed even if its path changes
    // meanwhile. closedir() closes it too.
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must go on past the prefix; the bare prefix alone is not taken for a temporary.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat info {};
        // A link of that name is removed as the name it is, never followed. A save takes far
        // less than a minute, so an older temporary belongs to no running save.
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) continue;
        // With the clock at 1000, an entry modified at 941 is kept and one at 940 is removed.
        if (info.st_mtime > std::time(nullptr) - STALE_SECONDS) continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace engine
