// Private to engine/render: the GL state behind engine::Renderer.
#pragma once

#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/OverlayPass.h"
#include "engine/render/gl/RenderTarget.h"
#include "engine/render/gl/WorldPass.h"

namespace engine::gl {

class GlRenderer {
public:
    bool ready = false;
    MeshCache meshes;
    GlyphAtlas atlas;
    WorldPass world;
    OverlayPass overlay;
    RenderTarget offscreen;

    /// The framebuffer frames draw into: the offscreen target when there is one.
    FrameTarget Target(int width, int height) const { return {offscreen.Framebuffer(), width, height}; }
};

}  // namespace engine::gl
