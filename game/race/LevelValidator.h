// The one check of a level template, run wherever a level is loaded (the race manager, and through
// it the simulator's --level-file) and by the tests over every level the game scene lists. It
// refuses what cannot be raced and accepts whatever plays: the rules are those a designer reads
// in assets/levels/README.md.
//
// Every problem names the level's file and the JSON position of the entry at fault (for an
// object that comes from a nested template, the instance entry that brings it in):
//
//   levels/level05.json: /children/6/children/0: the player's lane has no ground under "End Player"
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

class LevelValidator {
public:
    /// A lane shorter than this (between its begin and end markers) has nothing to race on.
    static constexpr float MIN_LANE_LENGTH = 1.0f;
    /// How far above and below a point a ground box's top may be and still count as under it:
    /// raised ground a racer runs up onto, or ground it drops down to.
    static constexpr float GROUND_SEARCH_HEIGHT = 50.0f;
    /// The highest step a racer runs up, from one ground piece onto the next under its lane. With
    /// the shipped racers 0.27 m was climbed wherever the step stood; from 0.275 m on, whether a
    /// racer gets up depends on where its stride meets the edge. A ramp is no step: its top rises
    /// without a break (racers run up 1 m ramps of 70 degrees).
    static constexpr float MAX_STEP_HEIGHT = 0.27f;
    /// The longest lane the step check follows (from its begin marker to its end, the player's
    /// to the Finish line); a longer one is refused rather than walked.
    static constexpr float MAX_LANE_LENGTH = 10000.0f;
    /// A ground piece whose underside is this far or more above a racer's feet is overhead: the
    /// racer (1.6 m tall) runs under it.
    static constexpr float RACER_HEADROOM = 1.6f;

    /// The fastest a racer may be set to run (Character.maxMoveSpeed, m/s). At the game's 50 Hz
    /// physics step a racer this fast moves 0.5 m a step, the depth of the thinnest trigger a
    /// level uses (the Finish line), so it cannot step over a trigger, a gate's stop area or a
    /// wall; the shipped racers run at 6 to 7 m/s.
    static constexpr float MAX_MOVE_SPEED = 25.0f;

    struct Problem {
        const engine::SceneObject* object = nullptr;  // at fault; the level root for what is missing
        std::string message;
    };

    /// Whether `level` holds what belongs to the game scene (a manager, a second level): such a
    /// level must not even be made, since what it holds would take the scene over.
    static bool HoldsSceneParts(const engine::SceneObject& level);

    /// Everything that keeps `level` (a template root, or a copy of one) from being raced.
    static std::vector<Problem> Check(const engine::SceneObject& level);

    /// "<file>: <JSON position>: <message>" for each problem. `source` is the file's JSON (the
    /// level object); without it positions are given as object paths.
    static std::vector<std::string> Describe(const engine::SceneObject& level,
                                             const std::vector<Problem>& problems, std::string_view file,
                                             const nlohmann::json* source);

    /// Check and Describe for a template loaded through the asset database: the file is the one it
    /// was read from (the level's name when it is not a loaded template). Empty when it plays.
    static std::vector<std::string> CheckTemplate(const engine::SceneObject& level);

    /// Loads the template at `path` and checks it; load errors come first. Empty when it plays.
    static std::vector<std::string> CheckFile(std::string_view path);
};
