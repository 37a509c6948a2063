// Replacing a file so that readers only ever see the old contents or the new, never a mix.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    /// Writes `contents` to a temporary file next to `path`, flushes it to the disk, then
    /// renames it over `path`. On any failure the temporary file is removed, `path` is left
    /// as it was, `error` says what failed, and the result is false. Never throws.
    static bool Write(const std::string& path, std::string_view contents, std::string& error);

    /// Fault injection for tests: the next writes fail at this stage (after doing the work
    /// before it; a Write failure leaves half the bytes in the temporary file) until reset
    /// with FailPoint::None.
    enum class FailPoint { None, Open, Write, Sync, Rename };
    static void SetFailPointForTests(FailPoint point);
};

}  // namespace engine
