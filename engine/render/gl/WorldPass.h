// Private to engine/render: one camera's view of the world — shadow map, opaque meshes (one
// instanced draw per mesh and pass, colour per instance, every instance of the view sent in one
// upload), then transparent meshes and world text back to front.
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
    void Draw(const RenderView& view, const DirectionalLight& light, const std::vector<DrawItem>& items,
              const std::vector<WorldText>& texts, const FrameTarget& target, MeshCache& meshes, Font* font,
              GlyphAtlas& atlas, Renderer::Stats& stats);

    /// What the last Draw drew, for the render benchmark's plain program: the meshes of each
    /// pass in draw order (their instances are in the mesh cache until the next frame), the
    /// light's matrix, the map's part of the light's grid and the world program's uniforms.
    struct Drawn {
        std::vector<GpuMesh*> casters, opaque;
        Mat4 lightViewProjection{1.0f}, viewProjection{1.0f};
        TexelRect mapRect;
        int shadowSize = 0, mapWidth = 0, mapHeight = 0;
        bool shadows = false, fog = false;
        Vec3 toLight{0.0f}, lightColor{0.0f}, ambient{0.0f}, cameraPosition{0.0f}, fogColor{0.0f};
        Vec2 fog2{0.0f};
    };
    const Drawn& LastDrawn() const { return m_drawn; }
    GLuint ShadowTexture() const { return m_shadowTexture; }

private:
    struct Opaque {
        float distance;
        const DrawItem* item;
        GpuMesh* gpu;  // at the detail the camera needs
        BoundingSphere bounds;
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
    /// Puts the instance for `pass` into the mesh's range, listing the mesh on its first one.
    void AddInstance(MeshCache& meshes, GpuMesh& gpu, InstancePass pass, const InstanceData& instance,
                     std::vector<GpuMesh*>& draws);
    /// One draw per listed mesh from its range of the instance buffer (uploaded before).
    void DrawMeshes(const std::vector<GpuMesh*>& draws, InstancePass pass, Renderer::Stats& stats);
    void RenderShadowMap(const Mat4& lightViewProjection, Renderer::Stats& stats);
    /// A transparent object: its instance attributes set as constants, no upload.
    void DrawSingle(const GpuMesh& gpu, const InstanceData& instance, Renderer::Stats& stats);
    /// The world program of the frame, made current with the frame's uniforms set on first use.
    struct WorldProgram;
    const WorldProgram& UseWorldProgram();
    void SetFrameUniforms(const WorldProgram& program);
    void DrawText(const WorldText& text, const Mat4& viewProjection, Font& font, GlyphAtlas& atlas);
    /// The background where no opaque mesh was drawn (view.skyGradient on a clearing view).
    void DrawSky(const RenderView& view, float aspect, Renderer::Stats& stats);

    /// A variant of the world shader and where its uniforms are (-1 for those it does without).
    struct WorldProgram {
        GLuint id = 0;
        GLint viewProjection, lightViewProjection, toLight, lightColor, ambient, shadowMap, shadowTexel,
            shadowRect, cameraPosition, fog, fogColor;
    };
    /// Indexed by VariantIndex(shadows, fog); lit and unlit objects share every variant.
    static int VariantIndex(bool shadows, bool fog) { return (shadows ? 2 : 0) | (fog ? 1 : 0); }
    WorldProgram m_worldPrograms[4]{};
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
    struct {
        GLint forward, right, up, horizon, top, topSine;
    } m_sky{};
    GLint m_shadowLightViewProjection = -1;
    GLint m_textViewProjection = -1, m_textColor = -1, m_textAtlas = -1;
    // Scratch of one Draw, kept so a steady frame reuses its memory.
    std::vector<Opaque> m_sorted;
    std::vector<Transparent> m_transparent;
    std::vector<BoundingSphere> m_receivers;  // lit surfaces of the frame
    Drawn m_drawn;
};

}  // namespace engine::gl
