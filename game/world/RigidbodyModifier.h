// Sets pieces free: DisableKinematics makes every rigid body that was on its object or an active
// descendant at creation non-kinematic (the pieces of a broken wall, a collapsing prop).
// Reached from authored event lists.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeInfo;
}  // namespace engine

class RigidbodyModifier : public engine::Behaviour {
private:
    std::vector<engine::Ref<engine::Rigidbody>> m_rigidbodies;

public:
    unsigned FrameMessages() const override { return 0; }
    void DisableKinematics();

    static void Reflect(engine::TypeInfo<RigidbodyModifier>& t);

protected:
    void Awake() override;
};
