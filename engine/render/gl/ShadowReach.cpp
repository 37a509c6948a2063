#include "engine/render/gl/ShadowReach.h"

#include <algorithm>

namespace engine::gl {

ShadowReach::ShadowReach(const Frustum& view, Vec3 lightDirection)
    : m_view(view), m_direction(lightDirection) {
}

void ShadowReach::AddReceiver(const BoundingSphere& b) {
    if (!m_view.Intersects(b.center, b.radius)) return;
    const float deepest = Dot(b.center, m_direction) + b.radius;
    m_floor = m_hasReceivers ? std::max(m_floor, deepest) : deepest;
    m_hasReceivers = true;
}

Vec3 ShadowReach::SweepEnd(const BoundingSphere& c) const {
    if (!m_hasReceivers) return c.center;
    const float length = std::max(0.0f, m_floor - Dot(c.center, m_direction) + c.radius);
    return c.center + m_direction * length;
}

bool ShadowReach::Reaches(const BoundingSphere& c) const {
    if (!m_hasReceivers) return false;
    const float depth = Dot(c.center, m_direction);
    // Wholly beyond every receiver: nothing in view lies behind it.
    if (depth - c.radius > m_floor) return false;
    // A point of the sphere at depth d shades along the light down to m_floor, so the sweep of
    // the whole sphere ends m_floor - depth + radius further on.
    const float length = m_floor - depth + c.radius;
    return m_view.IntersectsSweep(c.center, c.center + m_direction * length, c.radius);
}

}  // namespace engine::gl
