// Turns objects on and off when its listener is hit: every object of enableOnHit is activated,
// then every object of disableOnHit deactivated (one in both ends inactive). Hits that arrive
// while the listener itself is disabled are ignored. Needs a HitListener on its own object.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

namespace engine {
class SceneObject;
template <class T>
class TypeInfo;
}  // namespace engine
class HitListener;

class HitListenerController : public engine::Behaviour {
private:
    engine::Ref<HitListener> m_hitListener;

public:
    unsigned FrameMessages() const override { return 0; }
    std::vector<engine::Ref<engine::SceneObject>> enableOnHit;
    std::vector<engine::Ref<engine::SceneObject>> disableOnHit;

    void OnHit(const engine::Collision& collision);

    static void Reflect(engine::TypeInfo<HitListenerController>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
