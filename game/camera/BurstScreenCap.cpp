#include "game/camera/BurstScreenCap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

GR_REGISTER_COMPONENT(BurstScreenCap);

namespace {
// A shrunk-away look keeps this much of its size: a zero scale would leave its meshes without
// a usable normal matrix.
constexpr float MIN_FACTOR = 1e-3f;
}  // namespace

float BurstScreenCap::Factor(float radius, float distance, float fovDeg, float aspect, float maxShare) {
    if (!(radius > 0)) return 1;
    if (!(distance > 0)) return 0;
    const float tanHalf = std::tan(std::clamp(fovDeg, 1.0f, 179.0f) * 0.5f * engine::DEG2RAD);
    // A ball of radius r seen from distance D spans 2 r / sqrt(D^2 - r^2) in tangent units; the
    // screen's height is 2 tanHalf and its width 2 tanHalf aspect.
    const float share = std::max(0.0f, maxShare);
    const float k = tanHalf * std::min(share, aspect > 0 ? aspect : 1.0f);
    const float largest = k * distance / std::sqrt(1 + k * k);
    return std::clamp(largest / radius, 0.0f, 1.0f);
}

engine::Camera* BurstScreenCap::Viewer() {
    if (engine::Camera* c = m_camera.get()) return c;
    // Looked up once (the search walks the scene), and again only if the one found goes away.
    if (m_cameraSought && !m_camera.IsDangling()) return nullptr;
    m_cameraSought = true;
    m_camera = engine::Camera::main();
    return m_camera.get();
}

void BurstScreenCap::Start() {
    if (engine::Transform* t = look.get()) m_authored = t->localScale();
    m_started = true;
}

void BurstScreenCap::LateUpdate() {
    engine::Camera* camera = Viewer();
    if (!camera || !m_started) return;
    const engine::Transform& eye = camera->transform();
    const engine::Vec3 toBurst = transform().position() - eye.position();
    const float ahead = engine::Dot(toBurst, eye.forward());
    const engine::Vec3 scale = transform().lossyScale();
    const float radius = reach * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const float f = ahead > 0 ? Factor(radius, engine::Magnitude(toBurst), camera->fieldOfView, camera->aspect(),
                                       maxScreenShare)
                              : 0.0f;
    Apply(f);
}

void BurstScreenCap::OnDisable() {
    Apply(1);
}

void BurstScreenCap::Apply(float factor) {
    const float f = std::max(MIN_FACTOR, factor);
    if (f == m_factor) return;
    m_factor = f;
    if (engine::Transform* t = look.get()) t->SetLocalScale(m_authored * f);
}
