// Calls from the race manager into parts of the game built beside it whose components are not in
// the tree yet (the player input manager, bullets). Each link does nothing until the owning
// component fills it in.
#pragma once

#include <functional>

class Character;

struct RaceLinks {
    /// The player input manager's enabled flag.
    static inline std::function<void(bool enabled)> setInputEnabled;
    /// The racer the player input drives.
    static inline std::function<void(Character* character)> setControlledCharacter;
    /// Gives every live bullet back to its pool.
    static inline std::function<void()> releaseAllBullets;

    static void Reset() {
        setInputEnabled = nullptr;
        setControlledCharacter = nullptr;
        releaseAllBullets = nullptr;
    }
};
