// A piece of the broken bonus disc: on its first active frame it flies outward from its parent's
// origin (the disc's centre) in the world x-y plane and forward along world +z, at
// `breakVelocity`. A piece at the centre flies straight along +z. Afterwards physics moves it;
// its gravity, mass and colliders are those authored on the piece.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
template <class T>
class TypeInfo;
}  // namespace engine

class BonusDiscFracturePart : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }
    /// World units per second.
    float breakVelocity = 2;

    static void Reflect(engine::TypeInfo<BonusDiscFracturePart>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    /// Stored with the template; always the rigid body on the piece's own object.
    engine::Ref<engine::Rigidbody> m_rigidbody;
};
