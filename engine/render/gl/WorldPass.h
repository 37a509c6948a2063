// Private to engine/render: one camera's view of the world — shadow map, opaque batches
// (instanced), then transparent meshes and world text back to front.
#pragma once

#include <vector>

#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/GlyphAtlas.h"
#include "engine/render/gl/MeshCache.h"

namespace engine::gl {

/// Where the pass draws: the frame's framebuffer and size.
struct FrameTarget {
    GLuint framebuffer = 0;
    int width = 0, height = 0;
};

class WorldPass {
public:
    bool Init();
    void Shutdown();
    /// Software rasterisers bin a whole frame before shading any of it: flushing after about
    /// this many opaque (or shadow caster) triangles lets their threads shade while the rest
    /// is set up. 0 never flushes (the right choice on tiled GPUs, where a flush stores and
    /// reloads the frame).
    void SetFlushTriangles(int opaque, int shadow) {
        m_flushTriangles = opaque;
        m_shadowFlushTriangles = shadow;
    }
    void Draw(const RenderView& view, const DirectionalLight& light, const std::vector<DrawItem>& items,
              const std::vector<WorldText>& texts, const FrameTarget& target, MeshCache& meshes, Font* font,
              GlyphAtlas& atlas, Renderer::Stats& stats);

private:
    struct Batch {
        const GpuMesh* mesh = nullptr;
        const Material* material = nullptr;
        std::vector<InstanceData> instances;
        std::vector<BoundingSphere> bounds;  // world space, one per instance
    };
    struct Transparent {
        float distance;
        const DrawItem* item;  // exactly one of item / text is set
        const WorldText* text;
    };

    /// Side of the shadow map for a frame of this size (a power of two, 512..2048).
    static int ShadowSizeFor(int width, int height);
    void ResizeShadowMap(int size);
    /// Half the side of the light's box around the shadowed part of the view (world units).
    static float ShadowRadius(const DirectionalLight& light);
    Mat4 ShadowMatrix(const RenderView& view, const DirectionalLight& light) const;
    /// Casters are batched by mesh only (material unused).
    void RenderShadowMap(const std::vector<Batch>& casters, const Mat4& lightViewProjection,
                         MeshCache& meshes, Renderer::Stats& stats);
    /// Draws the batch's instances that touch `frustum`; false when none does (no draw call).
    bool DrawInstances(const Batch& batch, const Frustum& frustum, MeshCache& meshes);
    void DrawBatch(const Batch& batch, const Frustum& frustum, MeshCache& meshes, Renderer::Stats& stats);
    void SetMaterial(const Material& material);
    void DrawText(const WorldText& text, const Mat4& viewProjection, Font& font, GlyphAtlas& atlas);
    /// The background where no opaque mesh was drawn (view.skyGradient on a clearing view).
    void DrawSky(const RenderView& view, float aspect, Renderer::Stats& stats);

    GLuint m_worldProgram = 0, m_shadowProgram = 0, m_textProgram = 0, m_skyProgram = 0;
    GLuint m_skyVao = 0;  // no attributes: the sky's vertices come from gl_VertexID
    GLuint m_shadowTexture = 0, m_shadowFramebuffer = 0;
    GLuint m_textVao = 0, m_textBuffer = 0;
    int m_shadowSize = 2048;
    int m_flushTriangles = 0, m_shadowFlushTriangles = 0;
    struct {
        GLint viewProjection, lightViewProjection, color, emission, lit, toLight, lightColor, ambient,
            shadows, shadowMap, shadowTexel, cameraPosition, fog, fogColor;
    } m_world{};
    struct {
        GLint forward, right, up, horizon, top, topSine;
    } m_sky{};
    GLint m_shadowLightViewProjection = -1;
    GLint m_textViewProjection = -1, m_textColor = -1, m_textAtlas = -1;
    std::vector<InstanceData> m_visible;  // scratch: the instances of one draw
};

}  // namespace engine::gl
