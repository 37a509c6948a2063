// Private to engine/render: coarser copies of the built-in round meshes (sphere, capsule,
// cylinder) for objects that are small on screen. The step is chosen so the silhouette stays
// within half a pixel of the full mesh, so a distant ball costs a few dozen triangles instead
// of hundreds.
#pragma once

#include <memory>

#include "engine/render/Mesh.h"

namespace engine::gl {

/// The mesh to draw for `mesh` when its bounding sphere is `pixelRadius` pixels across on
/// screen: a coarser built-in copy when one keeps the outline, else `mesh` itself.
const std::shared_ptr<const Mesh>& MeshForScreenSize(const std::shared_ptr<const Mesh>& mesh,
                                                     float pixelRadius);

}  // namespace engine::gl
