// The audio module's place in the frame: after LateUpdate the listener moves to the main
// camera and the voices follow; in the browser the first press or key unlocks sound.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class AudioModule : public EngineModule {
public:
    explicit AudioModule(Engine&) {}
    void EndFrame() override;
};

}  // namespace engine
