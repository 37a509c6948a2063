/*
 * Searches a level's object tree for the two racers and the four lane markers and gathers them in
 * one record of borrowed pointers, in which Missing later finds the gaps by walking markers() and
 * MARKERS under a shared index.
 */
#include "game/race/LevelLayout.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/characters/Character.h"

LevelLayout::Racers LevelLayout::FindRacers(const engine::SceneObject& level) {
    Racers racers;
    const std::vector<Character*> all = level.GetComponentsInChildren<Character>();
    for (Character* c : all)
        if (c->sceneObject().CompareTag(PLAYER_TAG)) {
            racers.player = c;
            break;
        }
    // Compares pointers, not tags: a second Character tagged as the player counts as the opponent,
    // and with no tagged one racers.player is still null, so the first Character found becomes the
    // opponent.
    for (Character* c : all)
        if (c != racers.player) {
            racers.ai = c;
            break;
        }
    return racers;
}

engine::Transform* LevelLayout::FindMarker(const engine::SceneObject& level, const char* name) {
    return level.transform().FindChild(name);
}

LevelLayout LevelLayout::Find(const engine::SceneObject& level) {
    LevelLayout layout;
    const Racers racers = FindRacers(level);
    layout.player = racers.player;
    layout.ai = racers.ai;
    layout.playerBegin = FindMarker(level, BEGIN_PLAYER);
    layout.playerEnd = FindMarker(level, END_PLAYER);
    layout.aiBegin = FindMarker(level, BEGIN_AI);
    layout.aiEnd = FindMarker(level, END_AI);
    return layout;
}

std::string LevelLayout::Missing() const {
    std::string missing;
    // The separator goes in front of a piece once something is already listed, so the text never
    // starts or ends with a comma.
    auto require = [&missing](bool present, const std::string& piece) {
        if (!present) missing += (missing.empty() ? "" : ", ") + piece;
    };
    require(player != nullptr, std::string("a racer tagged \"") + PLAYER_TAG + "\"");
    require(ai != nullptr, "an opponent");
    const std::array<engine::Transform*, 4> found = markers();
    for (size_t i = 0; i < MARKERS.size(); ++i)
        require(found[i] != nullptr, std::string("\"") + MARKERS[i] + "\"");
    return missing;
}
