// Who plays a headless run. A player looks at the world before each frame and queues the
// input it wants sampled at that frame's start (engine::ScriptedInput), nothing else.
#pragma once

#include <memory>
#include <string>

namespace engine {
class HeadlessRunner;
}

class SimPlayer {
public:
    virtual ~SimPlayer() = default;
    virtual void BeforeFrame(engine::HeadlessRunner& runner) = 0;
};

/// "idle" (presses nothing) or "bot"; nullptr for a kind that is not available in this build.
std::unique_ptr<SimPlayer> MakeSimPlayer(const std::string& kind);
