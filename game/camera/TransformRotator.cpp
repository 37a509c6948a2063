#include "game/camera/TransformRotator.h"

#include <cstring>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

GR_REGISTER_COMPONENT(TransformRotator);

// One step applies the three components in the engine's Euler order (z, then x, then y, about
// the object's own axes); the steps are small, so the order hardly shows.
void TransformRotator::Update() {
    const engine::Vec3 step = angles * engine::Time::deltaTime();
    if (!m_stepKnown || std::memcmp(&step, &m_step, sizeof step) != 0) {
        m_step = step;
        m_stepRotation = engine::Euler(step);
        m_stepKnown = true;
    }
    engine::Transform& t = transform();
    t.localRotation = t.localRotation * m_stepRotation;
}
