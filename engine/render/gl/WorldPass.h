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
#include "engine/render/gl/ShadowFit.h"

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

    /// Side of the light's texel grid for a frame of this size (a power of two, 512..2048).
    static int ShadowSizeFor(int width, int height);
    /// Makes the map hold at least `rect` of the grid (its size rounded up, so that a view
    /// that moves a little keeps its texture) and widens `rect` to the whole map.
    void FitShadowMap(TexelRect& rect);
    /// The grid's matrix narrowed to the part of the grid the map holds (for culling).
    Mat4 MapMatrix(const Mat4& gridMatrix) const;
    /// Half the side of the light's box around the shadowed part of the view (world units).
    static float ShadowRadius(const DirectionalLight& light);
    Mat4 ShadowMatrix(const RenderView& view, const DirectionalLight& light) const;
    /// Casters are batched by mesh only (material unused).
    void RenderShadowMap(const std::vector<Batch>& casters, const Mat4& lightViewProjection,
                         MeshCache& meshes, Renderer::Stats& stats);
    /// Draws the batch's instances that touch `frustum`; false when none does (no draw call).
    bool DrawInstances(const Batch& batch, const Frustum& frustum, MeshCache& meshes);
    void DrawBatch(const Batch& batch, const Frustum& frustum, MeshCache& meshes, Renderer::Stats& stats);
    /// The world program for these draws, made current with the frame's uniforms set on first use.
    struct WorldProgram;
    const WorldProgram& UseWorldProgram(bool lit);
    void SetFrameUniforms(const WorldProgram& program);
    void SetMaterial(const Material& material);
    void DrawText(const WorldText& text, const Mat4& viewProjection, Font& font, GlyphAtlas& atlas);
    /// The background where no opaque mesh was drawn (view.skyGradient on a clearing view).
    void DrawSky(const RenderView& view, float aspect, Renderer::Stats& stats);

    /// A variant of the world shader and where its uniforms are (-1 for those it does without).
    struct WorldProgram {
        GLuint id = 0;
        GLint viewProjection, lightViewProjection, color, emission, toLight, lightColor, ambient, shadowMap,
            shadowTexel, shadowRect, cameraPosition, fog, fogColor;
    };
    /// Indexed by VariantIndex(lit, shadows, fog); unlit variants ignore shadows.
    static int VariantIndex(bool lit, bool shadows, bool fog) {
        return (lit ? 4 : 0) | (lit && shadows ? 2 : 0) | (fog ? 1 : 0);
    }
    WorldProgram m_worldPrograms[8]{};
    // The frame being drawn: what picks the variants and the uniforms each gets once.
    struct FrameUniforms {
        Mat4 viewProjection{1.0f}, lightViewProjection{1.0f};
        Vec3 toLight{0.0f}, lightColor{0.0f}, ambient{0.0f}, cameraPosition{0.0f}, fogColor{0.0f};
        Vec2 fog{0.0f};
        bool shadows = false, fogOn = false;
    } m_frame;
    unsigned m_framePrograms = 0;  // bit per variant: frame uniforms set
    const WorldProgram* m_current = nullptr;
    GLuint m_shadowProgram = 0, m_textProgram = 0, m_skyProgram = 0;
    GLuint m_skyVao = 0;  // no attributes: the sky's vertices come from gl_VertexID
    GLuint m_shadowTexture = 0, m_shadowFramebuffer = 0;
    GLuint m_textVao = 0, m_textBuffer = 0;
    int m_shadowSize = 2048;              // texels per side of the light's grid
    int m_mapWidth = 0, m_mapHeight = 0;  // the texture, holding m_mapRect of the grid
    TexelRect m_mapRect;
    int m_flushTriangles = 0, m_shadowFlushTriangles = 0;
    struct {
        GLint forward, right, up, horizon, top, topSine;
    } m_sky{};
    GLint m_shadowLightViewProjection = -1;
    GLint m_textViewProjection = -1, m_textColor = -1, m_textAtlas = -1;
    std::vector<InstanceData> m_visible;      // scratch: the instances of one draw
    std::vector<BoundingSphere> m_receivers;  // scratch: lit surfaces of the frame
};

}  // namespace engine::gl
