// Private to engine/render: the part of the shadow map a frame actually reads. The light's box
// is laid out on a fixed grid of texels (so shadows hold still while the camera moves), but the
// camera sees only a slice of it: a portrait view is narrow, and lit surfaces cover less still.
// Only the texels under lit surfaces in view (plus the filter's reach around them) need to be
// cleared and drawn; the rest of the grid is never looked up.
#pragma once

#include "engine/render/gl/Frustum.h"

namespace engine::gl {

/// Texels [x0, x1) x [y0, y1) of the light's grid.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

class ShadowFit {
public:
    /// `lightViewProjection` maps the light's box to -1..1 on every axis, covered by a grid of
    /// `gridSize` x `gridSize` texels; `cameraViewProjection` is what the camera draws.
    ShadowFit(const Mat4& lightViewProjection, const Mat4& cameraViewProjection, int gridSize);
    /// A surface that reads the shadow map (its bounds in world space, in the camera's view).
    void AddReceiver(const BoundingSphere& bounds);
    /// The grid's texels within `margin` texels of any lookup a receiver in view can make (where
    /// the camera's view, the light's box and the receivers overlap); empty when there is none.
    TexelRect Rect(int margin);

private:
    /// The bounds of the camera's view inside the box cut to zLow..zHigh (in the box's units).
    void FitView(float zLow, float zHigh);

    Mat4 m_light, m_camera;
    int m_gridSize;
    Vec2 m_viewMin{0.0f}, m_viewMax{0.0f};  // the view inside the box, in the box's -1..1
    bool m_viewInBox = false;
    Vec3 m_receiverMin{0.0f}, m_receiverMax{0.0f};
    bool m_hasReceivers = false;
    Vec3 m_scale{0.0f};  // box units per world unit along each axis
};

}  // namespace engine::gl
