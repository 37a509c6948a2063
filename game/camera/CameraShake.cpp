/*
 * Enabled shakes sit in one shared list. A blast walks it, asks each shake how strongly the blast
 * is felt there, and starts or strengthens those that feel it. From then on the per-frame step
 * works alone: it takes out the previous frame's offset, then adds a new one to the position it
 * finds, so offsets never pile up.
 */
#include "game/camera/CameraShake.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Vibration.h"
#include "game/camera/CameraShakeSettings.h"

GR_REGISTER_COMPONENT(CameraShake);

namespace {
// Enabled shakes, in the order they were enabled.
std::vector<CameraShake*>& Shakes() {
    static std::vector<CameraShake*> shakes;
    return shakes;
}
}  // namespace

void CameraShake::Explosion(const engine::Vec3& position, float range) {
    int pulse = 0;
    for (CameraShake* shake : Shakes()) {
        const float strength = shake->StrengthOf(position, range);
        if (!(strength > 0)) continue;
        shake->Shake(strength);
        // Tests this blast's own strength, even when a stronger running shake was kept. The
        // longest pulse asked for wins.
        if (strength >= shake->vibrateAbove) pulse = std::max(pulse, shake->vibrateMilliseconds);
    }
    if (pulse > 0) engine::Vibrate(pulse);
}

float CameraShake::StrengthOf(const engine::Vec3& position, float range) const {
    if (!m_allowed || !(range > 0)) return 0;
    const float felt = range + std::max(0.0f, reach);
    const float distance = engine::Distance(transform().position(), position);
    if (!(distance < felt)) return 0;
    const float size = fullRange > 0 ? std::min(1.0f, range / fullRange) : 1.0f;
    // With the default fields, range 1.5 is felt up to 11.5 units; at 5.75 units that gives 0.5 *
    // 0.5 = 0.25, too weak to buzz.
    return size * (1 - distance / felt);
}

void CameraShake::Shake(float strength) {
    if (!m_allowed || !(strength > 0)) return;
    strength = std::min(strength, 1.0f);
    // The one running now, as it has decayed so far.
    const float left = duration > 0 ? m_strength * (1 - m_elapsed / duration) : 0;
    // A 0.8 shake halfway through counts as 0.4: a new 0.5 replaces it and restarts the clock, a
    // new 0.3 is dropped.
    if (strength <= left) return;
    m_strength = strength;
    m_elapsed = 0;
}

void CameraShake::ReloadSettings() {
    m_allowed = CameraShakeSettings::Load().enabled;
    if (!m_allowed) m_strength = 0;
}

void CameraShake::OnEnable() {
    ReloadSettings();
    auto& shakes = Shakes();
    if (std::find(shakes.begin(), shakes.end(), this) == shakes.end()) shakes.push_back(this);
}

void CameraShake::OnDisable() {
    std::erase(Shakes(), this);
    Settle();
    m_strength = 0;
}

void CameraShake::Settle() {
    engine::Transform& t = transform();
    // An exact match means nobody else moved the object since; otherwise putting m_rest back would
    // undo their move.
    if (m_applied && t.localPosition() == m_written) t.SetLocalPosition(m_rest);
    m_applied = false;
}

void CameraShake::LateUpdate() {
    Settle();
    if (m_strength <= 0) return;
    m_elapsed += engine::Time::unscaledDeltaTime();
    // Also ends the shake when duration is zero, before the division below.
    if (!(m_elapsed < duration)) {
        m_strength = 0;
        return;
    }
    // Fades out as the square of the time left; two unrelated swings keep it from looking like
    // a straight line.
    const float fade = 1 - m_elapsed / duration;
    const float size = amplitude * m_strength * fade * fade;
    const float phase = 2 * engine::PI * frequency * m_elapsed;
    float sx = 0, sy = 0, unused = 0;
    engine::SinCos(phase, sx, unused);
    engine::SinCos(phase * 1.31f + 1.7f, sy, unused);
    const engine::Vec3 offset(sx * size, sy * size * 0.8f, 0);
    engine::Transform& t = transform();
    m_rest = t.localPosition();
    m_written = m_rest + offset;
    t.SetLocalPosition(m_written);
    m_applied = true;
}
