/*
 * Turns a camera's pose and lens fields into the matrices and the RenderView that drawing needs,
 * and converts points between world and screen. Both view matrices are the inverse of
 * CameraToWorld. ViewMatrix works its result out afresh on each call, while PassViewMatrix keeps
 * the last one and goes by the transform's pass version to tell when it is stale. The point
 * conversions take the screen size from Graphics, whereas MakeView stores the size it is given.
 */
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/EnabledComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Rotation and position only: a camera's scale does not distort the picture.
Mat4 CameraToWorld(const Vec3& position, const Quat& rotation) {
    return glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
}

Mat4 CameraToWorld(const Transform& t) {
    return CameraToWorld(t.position(), t.rotation());
}

}  // namespace

Camera* Camera::main() {
    Engine* e = Engine::TryGet();
    if (!e) return nullptr;
    static EnabledComponents<Camera> cameras;  // asked for every frame (the audio listener)
    // The tag is compared on each call, so a camera whose tag changes is found or dropped without
    // being enabled again.
    for (Camera* c : cameras.Get(e->scene(), enabledChanges))
        if (c->sceneObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::OnEnable() {
    // Called for its side effect alone; the result is not needed.
    RenderModule::Current();
}

Mat4 Camera::ViewMatrix() const {
    return glm::inverse(CameraToWorld(transform()));
}

const Mat4& Camera::PassViewMatrix() const {
    const Transform& t = transform();
    const uint64_t version = t.passVersion();
    if (version != m_viewVersion) {
        m_view = glm::inverse(CameraToWorld(t.passPosition(), t.passRotation()));
        m_viewVersion = version;
    }
    return m_view;
}

float Camera::aspect() const {
    const int w = Graphics::width(), h = Graphics::height();
    // A size not known yet (0 x 0) counts as square, which avoids dividing by zero.
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

RenderView Camera::MakeView(int width, int height) const {
    RenderView v;
    v.view = ViewMatrix();
    v.fovDeg = fieldOfView;
    v.nearZ = nearClipPlane;
    v.farZ = farClipPlane;
    v.clear = clearColor;
    v.clearColor = clearColorBuffer;
    v.width = width;
    v.height = height;
    v.position = transform().position();
    v.cullingMask = cullingMask.value;
    v.skyGradient = skyGradient;
    v.skyColor = skyColor;
    v.skyAngle = skyAngle;
    v.fogStart = fogStart;
    v.fogEnd = fogEnd;
    return v;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Mat4 vp = Renderer::Projection(fieldOfView, aspect(), nearClipPlane, farClipPlane) * ViewMatrix();
    const Vec4 clip = vp * Vec4(world, 1);
    // Taken in camera space rather than from the projected depth, so it is in world units and
    // negative behind the camera.
    const float depthAhead = (ViewMatrix() * Vec4(world, 1)).z;
    // Keeps the division finite for a point level with the camera, where w is 0.
    const float w = clip.w != 0 ? clip.w : 1e-6f;
    return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(Graphics::width()),
            (clip.y / w * 0.5f + 0.5f) * static_cast<float>(Graphics::height()), depthAhead};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const float w = static_cast<float>(std::max(1, Graphics::width()));
    const float h = static_cast<float>(std::max(1, Graphics::height()));
    // On a 540 x 960 screen with a 60 degree field of view, (540, 480, 10) gives ndc (1, 0);
    // tanHalf is 0.577 and the aspect 0.5625, so the camera-space point is about (3.25, 0, 10).
    const float ndcX = screen.x / w * 2 - 1, ndcY = screen.y / h * 2 - 1;
    const float tanHalf = std::tan(fieldOfView * 0.5f * DEG2RAD);
    // Camera space: x right, y up, z forward, at distance screen.z.
    const Vec3 local(ndcX * tanHalf * aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z);
    return Vec3(CameraToWorld(transform()) * Vec4(local, 1));
}

}  // namespace engine
