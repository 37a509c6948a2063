// One running game per data folder. Two games saving into one folder would each write back
// the record they read at start, and one of them would lose what the other earned.
#pragma once

#include <string>

namespace engine {

class DataFolderLock {
public:
    /// Takes the lock on `folder` (its `.lock` file) for the rest of the process; true at once
    /// when this process holds it already. While another process holds it, waits up to
    /// `waitSeconds` for it to finish, then gives up: false, and `error` says the folder is in
    /// use by another running game (or why the lock file cannot be made).
    static bool Acquire(const std::string& folder, double waitSeconds, std::string& error);

    /// Lets go of every lock this process holds. For tests.
    static void ReleaseAllForTests();
};

}  // namespace engine
