// The level contract, read once for everyone who needs it (the race manager as it loads a level,
// the level check, the course writer, the tests): the pieces of a level the race runs on.
//
// Among the level root and its active descendants at least two Characters (the first tagged
// "Player" is the player, the first other one the opponent) and four direct children of the
// root named "Begin Player", "End Player", "Begin AI", "End AI" whose world z values bound the
// lanes. Everything else a level must be (ground under the lanes, a Finish line, gates in pairs)
// is the level check's (LevelValidator).
#pragma once

#include <array>
#include <string>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
class Character;

struct LevelLayout {
    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr const char* BEGIN_PLAYER = "Begin Player";
    static constexpr const char* END_PLAYER = "End Player";
    static constexpr const char* BEGIN_AI = "Begin AI";
    static constexpr const char* END_AI = "End AI";
    /// The lane markers in the order of the fields below.
    static constexpr std::array<const char*, 4> MARKERS{BEGIN_PLAYER, END_PLAYER, BEGIN_AI, END_AI};

    /// The two racers of a level as a load picks them: among the root and its active
    /// descendants, depth-first, the first Character tagged PLAYER_TAG and the first other one.
    /// Either may be null in a level that breaks the contract.
    struct Racers {
        Character* player = nullptr;
        Character* ai = nullptr;
    };
    static Racers FindRacers(const engine::SceneObject& level);
    /// The direct child of the level root named `name` (one of MARKERS), or nullptr.
    static engine::Transform* FindMarker(const engine::SceneObject& level, const char* name);
    /// The racers and the four markers of `level` (what is missing stays null).
    static LevelLayout Find(const engine::SceneObject& level);

    Character* player = nullptr;
    Character* ai = nullptr;
    engine::Transform* playerBegin = nullptr;
    engine::Transform* playerEnd = nullptr;
    engine::Transform* aiBegin = nullptr;
    engine::Transform* aiEnd = nullptr;

    /// The markers, in the order of MARKERS.
    std::array<engine::Transform*, 4> markers() const { return {playerBegin, playerEnd, aiBegin, aiEnd}; }
    /// The pieces it lacks, for a message: `a racer tagged "Player", "End AI"`; empty when whole.
    std::string Missing() const;
};
