// How a mesh surface looks. Shared between renderers through std::shared_ptr.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace engine {

/// Lit materials: colour x (ambient + directional light x shadow) + emission.
/// Unlit materials: colour + emission, no light, no shadow cast or received.
/// Transparent materials blend with colour.a, are drawn after every opaque draw, back to
/// front by distance from the camera, do not write depth and cast no shadow.
struct Material {
    std::string name;
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};  // added to the lit colour (its alpha is ignored)
    bool unlit = false;
    bool transparent = false;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
