// The directional light of the scene (the first enabled one found); it shines along its
// transform's forward. Without any light only the ambient colour lights the scene.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

struct DirectionalLight;

class Light : public Behaviour {
public:
    Light() { TrackEnabledChanges(&enabledChanges); }
    /// Bumped whenever a Light is enabled or disabled (see EnabledComponents).
    static inline uint64_t enabledChanges = 0;
    /// Nothing per frame: its fields are read where they are used.
    unsigned FrameMessages() const override { return 0; }
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1.0f;
    bool shadows = true;

    /// Scene-wide ambient light (content sets it with the scene's settings).
    static Color ambientColor;

    /// The light the renderer uses this frame (first active and enabled Light, else none).
    static DirectionalLight Current();
};

}  // namespace engine
