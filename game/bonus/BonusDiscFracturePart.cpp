#include "game/bonus/BonusDiscFracturePart.h"

#include "engine/content/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"

void BonusDiscFracturePart::Reflect(engine::TypeInfo<BonusDiscFracturePart>& t) {
    t.Field("m_rigidbody", &BonusDiscFracturePart::m_rigidbody)
        .Field("breakVelocity", &BonusDiscFracturePart::breakVelocity);
}

GR_REGISTER_COMPONENT(BonusDiscFracturePart);

void BonusDiscFracturePart::Awake() {
    // The stored reference is meant to be the piece's own body whenever the template is edited;
    // content written by hand may leave it out, and then it is taken here.
    if (!m_rigidbody) m_rigidbody = GetComponent<engine::Rigidbody>();
}

void BonusDiscFracturePart::Start() {
    const engine::Transform& t = transform();
    // The offset from the disc's centre turned into world orientation, without the disc's scale.
    const engine::Transform* parent = t.parent();
    const engine::Vec3 v = parent ? parent->rotation() * t.localPosition() : t.localPosition();
    const engine::Vec3 w(v.x, v.y, 1);
    if (m_rigidbody) m_rigidbody->SetVelocity(engine::Normalize(w) * breakVelocity);
}
