/*
 * Blends the object toward its target's world position from whichever callback m_updateType
 * selects, then applies the height floor.
 */
#include "game/camera/TransformSmoothFollower.h"

#include "engine/math/Math.h"

GR_REGISTER_COMPONENT(TransformSmoothFollower);

void TransformSmoothFollower::Update() {
    if (m_updateType == UpdateType::Update) UpdatePosition();
}

void TransformSmoothFollower::FixedUpdate() {
    if (m_updateType == UpdateType::FixedUpdate) UpdatePosition();
}

void TransformSmoothFollower::LateUpdate() {
    if (m_updateType == UpdateType::LateUpdate) UpdatePosition();
}

void TransformSmoothFollower::UpdatePosition() {
    engine::Transform* t = target.get();
    if (!t) return;
    engine::Vec3 p = transform().position();
    engine::Vec3 q = t->position();
    // At smoothness 0.25 a gap of 8 shrinks to 6, then 4.5; at 1 the object lands on the target.
    engine::Vec3 n = p + (q - p) * engine::Clamp01(smoothness);
    if (n.y < minYHeight) n.y = minYHeight;
    transform().SetPosition(n);
}
