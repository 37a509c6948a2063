/*
 * Randomises a disc in two stages: creation turns it, the first frame shifts its target. The hit
 * subscription made on creation feeds a one-way flag, the only state kept from hits.
 */
#include "game/bonus/BonusDisc.h"

#include <cmath>

#include "engine/content/Reflect.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/world/HitListener.h"

namespace {
// 360 itself would repeat the roll of 0.
constexpr float MAX_ANGLE = 359.99f;
constexpr float DEG_TO_RAD = 0.017453292f;
}  // namespace

void BonusDisc::Reflect(engine::TypeInfo<BonusDisc>& t) {
    t.Field("targetModifiactionRadius", &BonusDisc::targetModifiactionRadius)
        .Field("target", &BonusDisc::target);
}

GR_REGISTER_COMPONENT(BonusDisc);

void BonusDisc::Awake() {
    m_hitListener = GetComponentInChildren<HitListener>();
    // The listener lives on the disc or below it, so it never outlives the subscription's owner.
    if (m_hitListener) m_hitListener->onHit.AddListener(this, &BonusDisc::OnHit);
    const float roll = engine::Random::Range(0.0f, MAX_ANGLE);
    // Replaces the authored world rotation, tilt included, instead of adding to it.
    transform().SetRotation(engine::Euler(0, 0, roll));
}

void BonusDisc::Start() {
    const float theta = engine::Random::Range(0.0f, MAX_ANGLE) * DEG_TO_RAD;
    float sine = 0, cosine = 1;
    engine::SinCos(theta, sine, cosine);
    // The angle counts from +y towards +x: 90 degrees gives (1, 0, 0).
    const engine::Vec3 u(sine, cosine, 0);
    // A uniform length crowds the results towards the middle: with radius 2, half the draws fall
    // within 1 unit, a quarter of the area.
    const float distance = engine::Random::Range(0.0f, targetModifiactionRadius);
    if (target) target->SetPosition(target->position() + u * distance);
}

void BonusDisc::OnHit(const engine::Collision&) {
    if (!m_hit) m_hit = true;
}
