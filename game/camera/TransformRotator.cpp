#include "game/camera/TransformRotator.h"

#include <cstring>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

GR_REGISTER_COMPONENT(TransformRotator);

namespace {

// Started and enabled rotators of every scene with the transform each turns (fixed once it
// started), in the order they joined (each turns on its own, so the order does not matter).
struct Spinner {
    TransformRotator* rotator;
    engine::Transform* transform;
};
std::vector<Spinner>& Turning() {
    static std::vector<Spinner> list;
    return list;
}

}  // namespace

void TransformRotator::Start() {
    static const bool batched = (engine::Scene::AddUpdateBatch(&TransformRotator::TurnAll), true);
    (void)batched;
    m_started = true;
    if (!m_listed) {
        Turning().push_back({this, &transform()});
        m_listed = true;
    }
}

void TransformRotator::OnEnable() {
    // A first enable waits for Start, as the update pass itself does.
    if (m_started && !m_listed) {
        Turning().push_back({this, &transform()});
        m_listed = true;
    }
}

void TransformRotator::OnDisable() {
    if (!m_listed) return;
    std::erase_if(Turning(), [this](const Spinner& s) { return s.rotator == this; });
    m_listed = false;
}

void TransformRotator::OnDestroy() {
    OnDisable();  // already left when it was enabled; this covers any other way out
}

void TransformRotator::TurnAll(engine::Scene& scene) {
    const float dt = engine::Time::deltaTime();
    // Rotators that turn the same rotation by the same step (a row of turning targets) reuse the
    // last product (the same bits the product gives): two compares and a copy each.
    LastTurn last;
    for (const Spinner& s : Turning())
        if (s.transform->sceneObject().scene() == &scene) s.rotator->Turn(dt, *s.transform, last);
}

// One step applies the three components in the engine's Euler order (z, then x, then y, about
// the object's own axes); the steps are small, so the order hardly shows.
void TransformRotator::Turn(float deltaTime, engine::Transform& t, LastTurn& last) {
    const engine::Vec3 step = angles * deltaTime;
    if (!m_stepKnown || std::memcmp(&step, &m_step, sizeof step) != 0) {
        m_step = step;
        m_stepRotation = engine::Euler(step);
        m_stepKnown = true;
    }
    const engine::Quat& rotation = t.localRotation();
    if (!last.known || std::memcmp(&rotation, &last.from, sizeof rotation) != 0 ||
        std::memcmp(&m_stepRotation, &last.step, sizeof m_stepRotation) != 0) {
        last.from = rotation;
        last.step = m_stepRotation;
        last.to = rotation * m_stepRotation;
        last.known = true;
    }
    t.SetLocalRotation(last.to);
}
