// Draws a mesh with a material at its object's transform, every frame while enabled and active,
// turned by its spin if it has one (DrawnSpin: a turn added where it is drawn, not a transform write).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/DrawnSpin.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class MeshRenderer : public Behaviour {
public:
    MeshRenderer() { TrackEnabledChanges(&enabledChanges); }
    /// Bumped whenever a MeshRenderer is enabled or disabled (see EnabledComponents).
    static inline uint64_t enabledChanges = 0;
    /// Nothing per frame: its fields are read where they are used.
    unsigned FrameMessages() const override { return 0; }
    std::shared_ptr<const Mesh> mesh;
    /// Read and write at any time; the next rendered frame uses the new material. Materials are
    /// shared: editing one changes every renderer that holds it.
    MaterialPtr material;
    /// Turns the mesh where it is drawn (none by default); read at every gathered frame.
    DrawnSpin spin;

protected:
    /// Makes sure the engine has its render phase (the module is created on first use).
    void OnEnable() override;
};

}  // namespace engine
