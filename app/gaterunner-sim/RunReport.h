// What a headless run reports about the race: how it stands, a hash of the whole scene for the
// determinism check, and the player record as stored.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Scene;
}

/// "won" once the player's run ended as won, "lost" once the opponent won, else "running".
std::string RaceOutcome();
/// Finer than the outcome: "menu" before the start, "racing", "bonus" (the player reached the
/// end of the lanes first and runs on to the finish), "won", "lost", or "none" without a race.
std::string RacePhase(bool started);
/// A hash of every object's name, activation and local pose, depth-first: equal for two runs
/// with the same seed, content and input.
uint64_t SceneHash(const engine::Scene& scene);
/// The player record in the store as on disk ({"coins":N,"currentLevel":M}), or null when
/// none has been stored.
nlohmann::json StoredRecord();
