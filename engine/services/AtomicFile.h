// Replacing a file so that readers only ever see the old contents or the new, never a mix.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    /// Writes `contents` to a new temporary file next to `path`, flushes it to the disk, then
    /// renames it over `path`. The temporary file has an unpredictable name
    /// (`<name>.tmp-<random>`) and is created exclusively without following links, so nothing
    /// planted in the folder can redirect the write. Only a regular file (or nothing) at `path`
    /// is replaced: a device, folder or link there is refused. On any failure the temporary
    /// file is removed, `path` is left as it was, `error` says what failed, and the result is
    /// false. Never throws.
    static bool Write(const std::string& path, std::string_view contents, std::string& error);

    /// Removes temporary files that Write left next to `path` when a process died mid-save
    /// (those older than a minute, so a save running elsewhere right now keeps its own).
    static void RemoveStaleTemporaries(const std::string& path);

    /// Fault injection for tests: the next writes fail at this stage (after doing the work
    /// before it; a Write failure leaves half the bytes in the temporary file) until reset
    /// with FailPoint::None.
    enum class FailPoint { None, Open, Write, Sync, Rename };
    static void SetFailPointForTests(FailPoint point);
};

}  // namespace engine
