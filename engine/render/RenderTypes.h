// Plain data handed to the Renderer: what to draw this frame and from where.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/TextStyle.h"

namespace engine {

struct Material;
class Mesh;

/// One mesh drawn at a world matrix. Items without a mesh or a material are skipped.
struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Material> material;
    Mat4 matrix{1.0f};
    int layer = 0;  // 0..31, tested against RenderView::cullingMask
};

/// Text drawn in the world: laid out in the matrix's local xy plane (one world unit per
/// TextStyle::size unit), readable from a viewer looking along the matrix's +z (like the quad).
/// `box` is the layout box centred on the local origin; a zero width means no wrapping box:
/// alignment is then relative to the origin.
struct WorldText {
    std::string text;
    TextStyle style;
    Mat4 matrix{1.0f};
    Vec2 box{0, 0};
    int layer = 0;
};

/// Where a camera sees from. `view` maps world to camera space in the engine's own
/// convention (camera looks along its +z, x right, y up); the projection turns that into GL clip space.
struct RenderView {
    Mat4 view{1.0f};
    float fovDeg = 60.0f;  // vertical
    float nearZ = 0.3f;
    float farZ = 1000.0f;
    Color clear{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearColor = true;  // false: keep the colour buffer (a second camera), clear depth only
    int width = 0;           // 0: the frame size given to BeginFrame
    int height = 0;
    Vec3 position{0, 0, 0};  // camera world position (sorting, shadows)
    uint32_t cullingMask = 0xffffffffu;
    // Sky gradient and fog, as the Camera fields of the same names; `clear` is the horizon.
    bool skyGradient = false;
    Color skyColor{0.25f, 0.5f, 0.9f, 1.0f};
    float skyAngle = 30.0f;
    float fogStart = 0;
    float fogEnd = 0;  // <= fogStart: no fog
};

/// One directional light. `direction` is the way the light travels (world space).
struct DirectionalLight {
    Vec3 direction = Normalize(Vec3(-0.3f, -1.0f, 0.5f));
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1.0f;
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    bool shadows = true;
    float shadowDistance = 40.0f;  // size of the shadowed box in front of the camera
};

/// One 2D overlay element in pixels, origin bottom-left, y up. Either a filled rectangle
/// (optionally with rounded corners) or a text block laid out inside the rectangle.
/// `transform` maps the element's pixel coordinates to the screen (rotation/scale about any
/// pivot); identity draws it where it says.
struct OverlayItem {
    enum class Kind { Rect, Text };
    Kind kind = Kind::Rect;
    Vec2 position{0, 0};  // bottom-left corner
    Vec2 size{0, 0};
    Color color{1, 1, 1, 1};
    float cornerRadius = 0;  // Rect only, pixels
    std::string text;        // Text only, UTF-8
    TextStyle style;         // Text only; style.color is used, not `color`
    Mat4 transform{1.0f};

    static OverlayItem Rect(Vec2 position, Vec2 size, Color color, float cornerRadius = 0) {
        OverlayItem r;
        r.kind = Kind::Rect;
        r.position = position;
        r.size = size;
        r.color = color;
        r.cornerRadius = cornerRadius;
        return r;
    }
    static OverlayItem Text(std::string text, Vec2 position, Vec2 size, const TextStyle& style) {
        OverlayItem r;
        r.kind = Kind::Text;
        r.text = std::move(text);
        r.position = position;
        r.size = size;
        r.style = style;
        return r;
    }
};

}  // namespace engine
