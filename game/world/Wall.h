// A breakable wall: the first hit on its listener swaps the intact wall for the broken one, for
// good. Needs a HitListener on its own object or an active descendant, and both walls set.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

namespace engine {
class SceneObject;
template <class T>
class TypeInfo;
}  // namespace engine
class HitListener;

class Wall : public engine::Behaviour {
private:
    engine::Ref<HitListener> m_hitListener;

public:
    unsigned FrameMessages() const override { return 0; }
    /// The intact wall, active as authored.
    engine::Ref<engine::SceneObject> fullWall;
    /// The pieces, inactive until the wall breaks.
    engine::Ref<engine::SceneObject> breakedWall;

    void BreakWall(const engine::Collision& collision);

    static void Reflect(engine::TypeInfo<Wall>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
