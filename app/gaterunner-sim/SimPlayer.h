// Who plays a headless run. A player looks at the world before each frame and queues the
// input it wants sampled at that frame's start (engine::ScriptedInput), nothing else.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "InputRecording.h"

namespace engine {
class HeadlessRunner;
}

class SimPlayer {
public:
    virtual ~SimPlayer() = default;
    /// `frame` is the number (from 1) of the frame about to run.
    virtual void BeforeFrame(engine::HeadlessRunner& runner, int frame) = 0;
    /// Whether input this player has yet to give (a recording's later events) may still change
    /// the race; a player that only reacts to what it sees has none.
    virtual bool InputPending() const { return false; }
    /// What this player reports of itself in the run's summary (null: nothing).
    virtual nlohmann::json Report() const { return nullptr; }
};

/// Presses nothing.
std::unique_ptr<SimPlayer> MakeIdlePlayer();
/// Feeds the recorded events back at their frames.
std::unique_ptr<SimPlayer> MakeReplayPlayer(InputRecording recording);
