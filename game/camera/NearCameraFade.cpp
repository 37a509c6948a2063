/*
 * Fades the meshes below an object as the camera comes close. Start records each renderer with its
 * authored material; LateUpdate measures how far ahead of the camera the object lies, turns that
 * into a visibility and calls Apply only when it changed. Apply swaps in a transparent copy for
 * partial values, switches renderers off at zero and puts the authored material back at either
 * end.
 */
#include "game/camera/NearCameraFade.h"

#include <cmath>
#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

GR_REGISTER_COMPONENT(NearCameraFade);

float NearCameraFade::VisibilityAt(float ahead) const {
    // An undefined distance counts as fully visible.
    if (std::isnan(ahead)) return 1;
    // With equal or reversed limits there is no ramp, only a switch at fadeEnd; this also avoids
    // dividing by zero below.
    if (!(fadeStart > fadeEnd)) return ahead > fadeEnd ? 1.0f : 0.0f;
    // With fadeStart 4 and fadeEnd 2, an object 3 units ahead gets 0.5, and one behind the camera
    // gets 0.
    return engine::Clamp01((ahead - fadeEnd) / (fadeStart - fadeEnd));
}

void NearCameraFade::Start() {
    // The list is taken once, so renderers added later do not fade.
    for (engine::MeshRenderer* r : GetComponentsInChildren<engine::MeshRenderer>(true))
        m_meshes.push_back({engine::Ref<engine::MeshRenderer>(r), r->material, nullptr, false});
}

engine::Camera* NearCameraFade::Viewer() {
    if (engine::Camera* c = m_camera.get()) return c;
    // Looked up once (the search walks the scene), and again only if the one found goes away.
    if (m_cameraSought && !m_camera.IsDangling()) return nullptr;
    m_cameraSought = true;
    m_camera = engine::Camera::main();
    return m_camera.get();
}

void NearCameraFade::LateUpdate() {
    engine::Camera* camera = Viewer();
    if (!camera) return;
    const engine::Transform& eye = camera->transform();
    engine::Vec3 view = eye.forward();
    // Dropping the vertical part makes the distance horizontal: neither the camera's pitch nor a
    // height difference changes it.
    view.y = 0;
    const float flat = engine::Magnitude(view);
    // A camera looking straight down has no "ahead": nothing is faded.
    const float ahead = flat > 1e-4f ? engine::Dot(transform().position() - eye.position(), view / flat) : fadeStart;
    const float visibility = VisibilityAt(ahead);
    if (visibility != m_visibility) Apply(visibility);
}

void NearCameraFade::OnDisable() {
    // No later frame would undo the fade once disabled, so full visibility is restored here.
    if (m_visibility != 1) Apply(1);
}

void NearCameraFade::Apply(float visibility) {
    m_visibility = visibility;
    for (Faded& m : m_meshes) {
        engine::MeshRenderer* r = m.renderer.get();
        if (!r) continue;
        const bool hide = visibility <= 0;
        // Only a renderer that was enabled is marked hidden, so one switched off elsewhere is not
        // switched on by the fade.
        if (hide && !m.hidden && r->IsEnabled()) {
            r->SetEnabled(false);
            m.hidden = true;
        } else if (!hide && m.hidden) {
            r->SetEnabled(true);
            m.hidden = false;
        }
        if (visibility >= 1 || hide) {
            // Someone else's material change since the fade began is theirs to keep.
            if (m.fading && r->material == m.fading) r->material = m.authored;
            continue;
        }
        if (!m.authored) continue;
        // The copy is made at the first partial fade and then reused. Changing the authored
        // material itself would fade whatever else shares it.
        if (!m.fading) m.fading = std::make_shared<engine::Material>(*m.authored);
        // A material set by someone else is left in place, without fading.
        if (r->material != m.fading && r->material != m.authored) continue;
        m.fading->transparent = true;
        // Scaled from the authored alpha, not the last one, so repeated calls do not compound: 0.8
        // at visibility 0.5 gives 0.4.
        m.fading->color.a = m.authored->color.a * visibility;
        r->material = m.fading;
    }
}
