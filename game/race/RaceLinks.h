// Calls from the race manager into parts of the game built beside it whose components are not in
// the tree yet (player input, the camera follower, bullets, the coin counter). Each link does
// nothing until the owning component fills it in; the race manager keeps the values it handed
// over so they can be read back.
#pragma once

#include <functional>

namespace engine {
class Transform;
}
class Character;

struct RaceLinks {
    /// The player input manager's enabled flag.
    static inline std::function<void(bool enabled)> setInputEnabled;
    /// The racer the player input drives.
    static inline std::function<void(Character* character)> setControlledCharacter;
    /// The camera rig follower's target.
    static inline std::function<void(engine::Transform* target)> setFollowTarget;
    /// Gives every live bullet back to its pool.
    static inline std::function<void()> releaseAllBullets;
    /// The value the coin counter counts towards.
    static inline std::function<void(int value)> setCoinTextValue;

    static void Reset() {
        setInputEnabled = nullptr;
        setControlledCharacter = nullptr;
        setFollowTarget = nullptr;
        releaseAllBullets = nullptr;
        setCoinTextValue = nullptr;
    }
};
