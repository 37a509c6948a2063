// The bonus disc: a disc target of the finale. When the level starts it takes a random roll about
// the world z axis and moves its `target` by a random offset in the world x-y plane, at most
// `targetModifiactionRadius` away; it remembers whether it has been hit through the hit listener
// on itself or an active descendant. How the intact disc gives way to its pieces is authored on
// the level (BonusDiscFracturePart launches the pieces).
//
// Three draws from the global random generator per disc, in this order: the roll on creation,
// then the offset's angle and its length on the first frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
struct Collision;
template <class T>
class TypeInfo;
}  // namespace engine
class HitListener;

class BonusDisc : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    /// Largest distance, in world units, by which `target` is moved on the first frame.
    float targetModifiactionRadius = 2;
    engine::Ref<engine::Transform> target;

    /// Set by the first hit and never cleared.
    bool wasHit() const { return m_hit; }

    static void Reflect(engine::TypeInfo<BonusDisc>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void OnHit(const engine::Collision& collision);

    engine::Ref<HitListener> m_hitListener;
    bool m_hit = false;
};
