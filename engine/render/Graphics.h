// Immediate drawing for this frame only, and the hooks other subsystems use to add to a frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;
struct OverlayItem;
struct WorldText;

class Graphics {
public:
    /// Queues a draw for the coming render phase of this frame; every camera draws it, then the
    /// queue is emptied. Draws queued after the render phase show in the next frame.
    static void DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& matrix, MaterialPtr material,
                         int layer = 0);
    /// World-space text for this frame only, like DrawMesh.
    static void DrawText(const WorldText& text);

    /// Called once per camera and frame to add world text (the UI's labels outside canvases).
    using WorldTextSource = std::function<void(std::vector<WorldText>& out)>;
    /// Called once per frame after every camera, in order of registration, to add overlay
    /// items (the UI's canvases). Pixel coordinates, origin bottom-left.
    using OverlayDrawer = std::function<void(std::vector<OverlayItem>& out)>;
    /// Returns an id for Remove. Registration lasts for the engine's lifetime.
    static int AddWorldTextSource(WorldTextSource source);
    static int AddOverlayDrawer(OverlayDrawer drawer);
    static void Remove(int id);

    /// The frame size used by cameras and overlays (set by the platform; headless: the
    /// offscreen target). 0 x 0 until known.
    static int width();
    static int height();
    static void SetScreenSize(int width, int height);
};

}  // namespace engine
