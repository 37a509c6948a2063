// Where the game keeps what it writes for the player: the store, the analytics events.
#pragma once

#include <string>

namespace engine {

class DataFolder {
public:
    /// The user data folder, resolved now from the environment:
    /// GATERUNNER_DATA_DIR when set and non-empty, else $XDG_DATA_HOME/gaterunner when
    /// XDG_DATA_HOME is an absolute path, else ~/.local/share/gaterunner.
    /// Nothing is created; see Ensure().
    static std::string Path();
    /// The same into `path` (whose buffer is reused).
    static void PathInto(std::string& path);

    /// Path() with every missing folder created. Returns false (and logs an error) when a
    /// folder cannot be made; `path` is set either way.
    static bool Ensure(std::string& path);

private:
    static std::string DefaultPath();
};

}  // namespace engine
