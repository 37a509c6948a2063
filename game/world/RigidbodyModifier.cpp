#include "game/world/RigidbodyModifier.h"

#include "engine/content/Reflect.h"
#include "engine/physics/Rigidbody.h"

void RigidbodyModifier::Reflect(engine::TypeInfo<RigidbodyModifier>& t) {
    t.Method("DisableKinematics", &RigidbodyModifier::DisableKinematics);
}

GR_REGISTER_COMPONENT(RigidbodyModifier);

void RigidbodyModifier::Awake() {
    // Taken once: pieces that are inactive now (a broken wall still hidden) are not collected.
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>())
        m_rigidbodies.emplace_back(body);
}

void RigidbodyModifier::DisableKinematics() {
    for (const auto& body : m_rigidbodies)
        if (body) body->isKinematic = false;
}
