// Private to engine/render: which shadow casters can darken something the camera sees. A
// directional light throws a caster's shadow away from the light, so the shadow lies inside the
// caster's bounding sphere swept along the light's direction. Only lit surfaces in view show
// it, so the sweep can stop at the deepest of them (measured along the light), and a caster
// whose sweep misses the camera's view cannot change a pixel.
#pragma once

#include "engine/render/gl/Frustum.h"

namespace engine::gl {

class ShadowReach {
public:
    /// `view`: what the camera draws; `lightDirection`: the way the light travels (unit length).
    ShadowReach(const Frustum& view, Vec3 lightDirection);
    /// A surface that reads the shadow map; ignored when it is outside the view.
    void AddReceiver(const BoundingSphere& bounds);
    /// False while no receiver in view was added: then no shadow can show at all.
    bool HasReceivers() const { return m_hasReceivers; }
    /// Whether the caster's shadow can fall on a receiver in view (conservative: true when unsure).
    bool Reaches(const BoundingSphere& caster) const;
    /// Where the caster's sweep along the light ends (its centre's end): its shadow lies within
    /// the sphere swept from its centre to here. The centre itself when no receiver is in view.
    Vec3 SweepEnd(const BoundingSphere& caster) const;

private:
    Frustum m_view;
    Vec3 m_direction;
    float m_floor = 0;  // deepest point of any receiver in view, along the light
    bool m_hasReceivers = false;
};

}  // namespace engine::gl
