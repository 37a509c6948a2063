// A camera: every enabled camera on an active object draws the scene each frame, in order of
// `depth` (lower first). The camera looks along its transform's forward (+z).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/math/Math.h"

namespace engine {

struct RenderView;

/// Extra buffers a camera asks for; flags combine with | and are tested with &.
enum class DepthTextureMode : int { None = 0, Depth = 1, DepthNormals = 2 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr DepthTextureMode operator&(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr DepthTextureMode& operator|=(DepthTextureMode& a, DepthTextureMode b) {
    return a = a | b;
}
constexpr bool HasFlag(DepthTextureMode set, DepthTextureMode flag) {
    return (set & flag) == flag;
}

class Camera : public Behaviour {
public:
    Camera() { TrackEnabledChanges(&enabledChanges); }
    /// Bumped whenever a Camera is enabled or disabled (see EnabledComponents).
    static inline uint64_t enabledChanges = 0;
    /// Nothing per frame: its fields are read where they are used.
    unsigned FrameMessages() const override { return 0; }
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Also the horizon: the sky gradient starts from it and the fog fades into it.
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// With skyGradient the background blends from clearColor at the horizon (and below it) up
    /// to skyColor at skyAngle degrees above it, by world elevation (steady while the camera
    /// turns). Only a camera that clears its colour buffer draws a sky.
    bool skyGradient = false;
    Color skyColor{0.25f, 0.5f, 0.9f, 1.0f};
    float skyAngle = 30.0f;
    /// Distance fog: surfaces between fogStart and fogEnd (world units from the camera) fade
    /// into clearColor, so the far end of the world melts into the horizon. fogEnd <= fogStart
    /// means no fog.
    float fogStart = 0;
    float fogEnd = 0;
    /// False keeps what earlier cameras of the frame drew (only depth is cleared).
    bool clearColorBuffer = true;
    /// Recorded for content that asks for it; the forward renderer needs no extra pass for it.
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    LayerMask cullingMask = LayerMask::Everything();
    float depth = 0;

    /// The first enabled camera tagged "MainCamera" on an active object, else nullptr.
    static Camera* main();

    /// World to camera space (engine convention: +z forward).
    Mat4 ViewMatrix() const;
    /// ViewMatrix() read from the current world pass (Transform::BeginWorldPass first), bit for
    /// bit: worked out again only when the camera's world pose changed since the last call, and
    /// without starting a pass of its own (ViewMatrix() does, so pass values read after it are
    /// worked out again).
    const Mat4& PassViewMatrix() const;
    /// The view this camera renders for a frame of the given pixel size.
    RenderView MakeView(int width, int height) const;
    /// Pixels (origin bottom-left) and, in z, the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// Inverse of WorldToScreenPoint: z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    /// The aspect (width / height) of the current frame.
    float aspect() const;

protected:
    /// Makes sure the engine has its render phase (the module is created on first use).
    void OnEnable() override;

private:
    // PassViewMatrix's last result and the world pose version it came from (0: none yet).
    mutable uint64_t m_viewVersion = 0;
    mutable Mat4 m_view{1.0f};
};

}  // namespace engine
