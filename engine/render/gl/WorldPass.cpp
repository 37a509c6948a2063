#include "engine/render/Material.h"
#include "engine/render/gl/WorldPass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/TextLayout.h"
#include "engine/render/gl/MeshLod.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/gl/ShadowReach.h"

namespace engine::gl {
namespace {

InstanceData MakeInstance(const Mat4& model, const Material& material) {
    InstanceData d{};
    std::copy_n(glm::value_ptr(model), 16, d.model);
    const Color& c = material.color;
    const Color& e = material.emission;
    d.color[0] = c.r;
    d.color[1] = c.g;
    d.color[2] = c.b;
    d.color[3] = c.a;
    d.emission[0] = e.r;
    d.emission[1] = e.g;
    d.emission[2] = e.b;
    d.emission[3] = material.unlit ? 1.0f : 0.0f;
    return d;
}

// The way the light travels (unit length); straight down when the light gives none.
Vec3 LightTravel(const DirectionalLight& light) {
    const Vec3 dir = Normalize(light.direction);
    return Magnitude(dir) < 0.5f ? Vectors::down : dir;
}

// The shadow map's sides grow and shrink in steps of this many texels.
constexpr int kMapStep = 128;

bool Visible(const RenderView& view, int layer) {
    return layer >= 0 && layer < 32 && (view.cullingMask & (1u << static_cast<unsigned>(layer))) != 0;
}

}  // namespace

bool WorldPass::Init() {
    for (bool shadows : {false, true}) {
        for (bool fog : {false, true}) {
            WorldProgram& p = m_worldPrograms[VariantIndex(shadows, fog)];
            const std::string fragment = std::string(shaders::WORLD_FS_HEADER) + "#define SHADOWS " +
                                         (shadows ? "1" : "0") + "\n#define FOG " + (fog ? "1" : "0") + "\n" +
                                         shaders::WORLD_FS;
            p.id = BuildProgram(shaders::WORLD_VS, fragment, "world");
            if (!p.id) return false;
            p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
            p.lightViewProjection = glGetUniformLocation(p.id, "uLightViewProjection");
            p.toLight = glGetUniformLocation(p.id, "uToLight");
            p.lightColor = glGetUniformLocation(p.id, "uLightColor");
            p.ambient = glGetUniformLocation(p.id, "uAmbient");
            p.shadowMap = glGetUniformLocation(p.id, "uShadowMap");
            p.shadowTexel = glGetUniformLocation(p.id, "uShadowTexel");
            p.shadowRect = glGetUniformLocation(p.id, "uShadowRect");
            p.cameraPosition = glGetUniformLocation(p.id, "uCameraPosition");
            p.fog = glGetUniformLocation(p.id, "uFog");
            p.fogColor = glGetUniformLocation(p.id, "uFogColor");
        }
    }
    m_shadowProgram = BuildProgram(shaders::SHADOW_VS, shaders::SHADOW_FS, "shadow");
    m_textProgram = BuildProgram(shaders::WORLD_TEXT_VS, shaders::WORLD_TEXT_FS, "world text");
    m_skyProgram = BuildProgram(shaders::SKY_VS, shaders::SKY_FS, "sky");
    if (!m_shadowProgram || !m_textProgram || !m_skyProgram) return false;

    m_sky.forward = glGetUniformLocation(m_skyProgram, "uForward");
    m_sky.right = glGetUniformLocation(m_skyProgram, "uRight");
    m_sky.up = glGetUniformLocation(m_skyProgram, "uUp");
    m_sky.horizon = glGetUniformLocation(m_skyProgram, "uHorizon");
    m_sky.top = glGetUniformLocation(m_skyProgram, "uTop");
    m_sky.topSine = glGetUniformLocation(m_skyProgram, "uTopSine");
    glGenVertexArrays(1, &m_skyVao);
    m_shadowLightViewProjection = glGetUniformLocation(m_shadowProgram, "uLightViewProjection");
    m_textViewProjection = glGetUniformLocation(m_textProgram, "uViewProjection");
    m_textColor = glGetUniformLocation(m_textProgram, "uColor");
    m_textAtlas = glGetUniformLocation(m_textProgram, "uAtlas");

    glGenTextures(1, &m_shadowTexture);
    glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
    // 16-bit depth: a step is 1/65536 of the light's box, far below the smallest bias (0.0006),
    // and half the memory of 24 bits to clear, fill and read every frame.
    m_mapWidth = m_mapHeight = kMapStep;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, m_mapWidth, m_mapHeight, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Filtering a compare texture gives each lookup a 2x2 weighted test for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return false;

    glGenVertexArrays(1, &m_textVao);
    glGenBuffers(1, &m_textBuffer);
    glBindVertexArray(m_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_textBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return CheckErrors("world pass init");
}

void WorldPass::Shutdown() {
    for (WorldProgram& p : m_worldPrograms) {
        if (p.id) glDeleteProgram(p.id);
        p = {};
    }
    m_current = nullptr;
    for (GLuint* p : {&m_shadowProgram, &m_textProgram, &m_skyProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    if (m_skyVao) glDeleteVertexArrays(1, &m_skyVao);
    m_skyVao = 0;
    if (m_shadowFramebuffer) glDeleteFramebuffers(1, &m_shadowFramebuffer);
    if (m_shadowTexture) glDeleteTextures(1, &m_shadowTexture);
    if (m_textVao) glDeleteVertexArrays(1, &m_textVao);
    if (m_textBuffer) glDeleteBuffers(1, &m_textBuffer);
    m_shadowFramebuffer = m_shadowTexture = m_textVao = m_textBuffer = 0;
}

int WorldPass::ShadowSizeFor(int width, int height) {
    // The shadowed box is much wider than the ground seen near the camera, so crisp shadows
    // there want about two texels per pixel of the frame's longer side; small frames (tests,
    // thumbnails) get a small map.
    int size = 512;
    while (size < 2 * std::max(width, height) && size < 2048) size *= 2;
    return size;
}

void WorldPass::FitShadowMap(TexelRect& rect) {
    // Whole steps, grown at once but shrunk only when two steps too big: a view that sweeps
    // back and forth across a step does not allocate every frame.
    auto side = [&](int needed, int current) {
        const int fitted = std::min(m_shadowSize, (needed + kMapStep - 1) / kMapStep * kMapStep);
        return fitted > current || fitted + 2 * kMapStep <= current ? fitted
                                                                    : std::min(current, m_shadowSize);
    };
    const int width = side(rect.Width(), m_mapWidth), height = side(rect.Height(), m_mapHeight);
    if (width != m_mapWidth || height != m_mapHeight) {
        m_mapWidth = width;
        m_mapHeight = height;
        glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Widened to the map within the grid: every texel of the texture then holds the grid's.
    auto widen = [&](int& lo, int& hi, int size) {
        hi = lo + size;
        if (hi > m_shadowSize) {
            hi = m_shadowSize;
            lo = hi - size;
        }
    };
    widen(rect.x0, rect.x1, m_mapWidth);
    widen(rect.y0, rect.y1, m_mapHeight);
}

Mat4 WorldPass::MapMatrix(const Mat4& gridMatrix) const {
    // Grid texel x (of m_shadowSize) sits at (x - x0) in the map: -1..1 over the grid becomes
    // -1..1 over the map's texels, whole texels apart, so each texel keeps its place.
    const float n = static_cast<float>(m_shadowSize);
    const float w = static_cast<float>(m_mapWidth), h = static_cast<float>(m_mapHeight);
    Mat4 narrow(1.0f);
    narrow[0][0] = n / w;
    narrow[1][1] = n / h;
    narrow[3][0] = (n - 2.0f * static_cast<float>(m_mapRect.x0)) / w - 1.0f;
    narrow[3][1] = (n - 2.0f * static_cast<float>(m_mapRect.y0)) / h - 1.0f;
    return narrow * gridMatrix;
}

float WorldPass::ShadowRadius(const DirectionalLight& light) {
    return std::max(1.0f, light.shadowDistance * 0.6f);
}

Mat4 WorldPass::ShadowMatrix(const RenderView& view, const DirectionalLight& light) const {
    const Vec3 forward = Normalize(Vec3(glm::inverse(view.view) * Vec4(0, 0, 1, 0)));
    const float radius = ShadowRadius(light);
    const Vec3 center = view.position + forward * (light.shadowDistance * 0.5f);
    const Vec3 dir = LightTravel(light);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vectors::forward : Vectors::up;
    // Casters up to `back` units towards the light still land in the map.
    const float back = std::max(radius * 2.0f, 50.0f);
    const Mat4 lightView = glm::lookAtLH(center - dir * back, center, up);
    Mat4 projection = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, back + radius * 2.0f);
    // Snap to whole shadow texels so shadows do not shimmer while the camera moves.
    const Vec4 origin = projection * lightView * Vec4(0, 0, 0, 1);
    const float half = static_cast<float>(m_shadowSize) * 0.5f;
    const Vec2 texel(origin.x * half, origin.y * half);
    const Vec2 offset = (glm::round(texel) - texel) / half;
    projection[3][0] += offset.x;
    projection[3][1] += offset.y;
    return projection * lightView;
}

void WorldPass::RenderShadowMap(const Mat4& lightViewProjection, Renderer::Stats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
    // The whole grid's viewport, moved so the map's part of it lands on the texture: each
    // texel is rasterised exactly where the grid has it; the rest falls outside and is dropped.
    glViewport(-m_mapRect.x0, -m_mapRect.y0, m_shadowSize, m_shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The units term counts depth steps: 4 steps of a 24-bit buffer, as the bias was tuned for.
    glPolygonOffset(2.0f, 4.0f / 256.0f);
    glUseProgram(m_shadowProgram);
    glUniformMatrix4fv(m_shadowLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    DrawMeshes(m_drawn.casters, InstancePass::Shadow, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void WorldPass::AddInstance(MeshCache& meshes, GpuMesh& gpu, InstancePass pass, const InstanceData& instance,
                            std::vector<GpuMesh*>& draws) {
    if (meshes.Instances(gpu, pass) == 0) draws.push_back(&gpu);
    meshes.PutInstances(gpu, pass, &instance, 1);
}

void WorldPass::DrawMeshes(const std::vector<GpuMesh*>& draws, InstancePass pass, Renderer::Stats& stats) {
    for (const GpuMesh* gpu : draws) {
        const auto count = static_cast<GLsizei>(gpu->ranges[static_cast<int>(pass)].used);
        glBindVertexArray(gpu->vaos[static_cast<int>(pass)]);
        glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        (pass == InstancePass::Shadow ? stats.shadowCasters : stats.instances) += count;
    }
}

void WorldPass::DrawSingle(const GpuMesh& gpu, const InstanceData& instance, Renderer::Stats& stats) {
    UseWorldProgram();
    glBindVertexArray(gpu.plainVao);
    // The plain vertex array has no instance arrays: the attributes read these values.
    for (GLuint col = 0; col < 4; ++col) glVertexAttrib4fv(3 + col, instance.model + 4 * col);
    glVertexAttrib4fv(7, instance.color);
    glVertexAttrib4fv(8, instance.emission);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.instances;
}

const WorldPass::WorldProgram& WorldPass::UseWorldProgram() {
    const int index = VariantIndex(m_frame.shadows, m_frame.fogOn);
    const WorldProgram& p = m_worldPrograms[index];
    if (m_current != &p) {
        glUseProgram(p.id);
        m_current = &p;
    }
    if (!(m_framePrograms & (1u << index))) {
        SetFrameUniforms(p);
        m_framePrograms |= 1u << index;
    }
    return p;
}

void WorldPass::SetFrameUniforms(const WorldProgram& p) {
    const FrameUniforms& f = m_frame;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniform3f(p.toLight, f.toLight.x, f.toLight.y, f.toLight.z);
    glUniform3f(p.lightColor, f.lightColor.x, f.lightColor.y, f.lightColor.z);
    glUniform3f(p.ambient, f.ambient.x, f.ambient.y, f.ambient.z);
    if (f.shadows) {
        glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
        // Lookups come in the grid's 0..1 and are moved onto the part of it the map holds.
        const float n = static_cast<float>(m_shadowSize);
        const float w = static_cast<float>(m_mapWidth), h = static_cast<float>(m_mapHeight);
        glUniform2f(p.shadowTexel, 1.0f / w, 1.0f / h);
        glUniform4f(p.shadowRect, n / w, n / h, -static_cast<float>(m_mapRect.x0) / w,
                    -static_cast<float>(m_mapRect.y0) / h);
        glUniform1i(p.shadowMap, 1);
    }
    if (f.fogOn) {
        glUniform3f(p.cameraPosition, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
        glUniform2f(p.fog, f.fog.x, f.fog.y);
        glUniform3f(p.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
    }
}

void WorldPass::DrawText(const WorldText& text, const Mat4& viewProjection, Font& font, GlyphAtlas& atlas) {
    const TextLayoutResult layout = LayoutText(font, text.text, text.style, text.box);
    if (layout.quads.empty()) return;
    std::vector<float> vertices;
    vertices.reserve(layout.quads.size() * 30);
    const Vec2 shift = -text.box * 0.5f;
    auto put = [&](float x, float y, float u, float v) {
        const Vec4 p = text.matrix * Vec4(x + shift.x, y + shift.y, 0, 1);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, u, v});
    };
    for (const GlyphQuad& q : layout.quads) {
        put(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
        put(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
        put(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
        put(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
        put(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
        put(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
    }
    glUseProgram(m_textProgram);
    m_current = nullptr;
    glUniformMatrix4fv(m_textViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Color& c = text.style.color;
    glUniform4f(m_textColor, c.r, c.g, c.b, c.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas.Texture(font));
    glUniform1i(m_textAtlas, 0);
    glBindVertexArray(m_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_textBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 5));
    glEnable(GL_CULL_FACE);
}

void WorldPass::DrawSky(const RenderView& view, float aspect, Renderer::Stats& stats) {
    const Mat4 cameraToWorld = glm::inverse(view.view);
    const float tanHalf = std::tan(view.fovDeg * 0.5f * DEG2RAD);
    const Vec3 forward = Vec3(cameraToWorld * Vec4(0, 0, 1, 0));
    const Vec3 right = Vec3(cameraToWorld * Vec4(1, 0, 0, 0)) * (tanHalf * aspect);
    const Vec3 up = Vec3(cameraToWorld * Vec4(0, 1, 0, 0)) * tanHalf;
    glUseProgram(m_skyProgram);
    m_current = nullptr;
    glUniform3f(m_sky.forward, forward.x, forward.y, forward.z);
    glUniform3f(m_sky.right, right.x, right.y, right.z);
    glUniform3f(m_sky.up, up.x, up.y, up.z);
    glUniform3f(m_sky.horizon, view.clear.r, view.clear.g, view.clear.b);
    glUniform3f(m_sky.top, view.skyColor.r, view.skyColor.g, view.skyColor.b);
    glUniform1f(m_sky.topSine, std::max(1e-3f, std::sin(std::clamp(view.skyAngle, 0.1f, 90.0f) * DEG2RAD)));
    // At the far plane behind everything drawn: the depth test leaves only the background.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}

void WorldPass::Draw(const RenderView& view, const DirectionalLight& light,
                     const std::vector<DrawItem>& items, const std::vector<WorldText>& texts,
                     const FrameTarget& target, MeshCache& meshes, Font* font, GlyphAtlas& atlas,
                     Renderer::Stats& stats) {
    const int width = view.width > 0 ? view.width : target.width;
    const int height = view.height > 0 ? view.height : target.height;
    if (width <= 0 || height <= 0) return;

    // Opaque instances nearest first, so the depth test rejects hidden fragments before they
    // are shaded; one draw per mesh (meshes in order of their nearest instance).
    const Mat4 projection = Renderer::Projection(
        view.fovDeg, static_cast<float>(width) / static_cast<float>(height), view.nearZ, view.farZ);
    const Mat4 viewProjection = projection * view.view;
    // Pixels per world unit at unit depth, for the size of objects on screen.
    const float pixelScale = projection[1][1] * static_cast<float>(height) * 0.5f;
    std::vector<Opaque>& sorted = m_sorted;
    std::vector<Transparent>& transparent = m_transparent;
    sorted.clear();
    transparent.clear();
    for (const DrawItem& item : items) {
        if (!item.material || !Visible(view, item.layer)) continue;
        GpuMesh* gpu = meshes.Get(item.mesh);
        if (!gpu) continue;
        const BoundingSphere bounds = TransformSphere(gpu->bounds, item.matrix);
        const float depth = (view.view * Vec4(bounds.center, 1.0f)).z;
        if (depth > bounds.radius) {
            const auto& lod = MeshForScreenSize(item.mesh, bounds.radius * pixelScale / depth);
            if (lod != item.mesh) gpu = meshes.Get(lod);
        }
        const float distance = Distance(Vec3(item.matrix[3]), view.position);
        if (item.material->transparent) {
            transparent.push_back({distance, &item, nullptr});
        } else {
            sorted.push_back({distance, &item, gpu, bounds});
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Opaque& a, const Opaque& b) { return a.distance < b.distance; });
    if (font) {
        for (const WorldText& t : texts) {
            if (!t.text.empty() && Visible(view, t.layer))
                transparent.push_back({Distance(Vec3(t.matrix[3]), view.position), nullptr, &t});
        }
    }
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });

    const Frustum frustum(viewProjection);
    // Lit surfaces in view are the only ones that read the map: they bound where shadows show.
    ShadowReach reach(frustum, LightTravel(light));
    std::vector<BoundingSphere>& receivers = m_receivers;
    receivers.clear();
    if (light.shadows) {
        for (const Opaque& o : sorted) {
            if (!o.item->material->unlit) receivers.push_back(o.bounds);
        }
        for (const Transparent& t : transparent) {
            if (!t.item || t.item->material->unlit) continue;
            if (const GpuMesh* gpu = meshes.Get(t.item->mesh))
                receivers.push_back(TransformSphere(gpu->bounds, t.item->matrix));
        }
        for (const BoundingSphere& b : receivers) reach.AddReceiver(b);
    }
    if (light.shadows) m_shadowSize = ShadowSizeFor(width, height);
    const Mat4 lightViewProjection = ShadowMatrix(view, light);
    bool shadows = light.shadows && !sorted.empty() && reach.HasReceivers();
    if (shadows) {
        // The part of the grid under lit surfaces in view; none, and no shadow can show.
        ShadowFit fit(lightViewProjection, viewProjection, m_shadowSize);
        for (const BoundingSphere& b : receivers) {
            if (frustum.Intersects(b.center, b.radius)) fit.AddReceiver(b);
        }
        // The filter reads texels up to two texel centres from its point: a margin of three
        // keeps every one of them inside what is drawn.
        m_mapRect = fit.Rect(3);
        shadows = !m_mapRect.Empty();
    }

    // Every instance of the view, both passes, into the mesh cache's ranges: one upload.
    meshes.BeginInstances();
    m_drawn.casters.clear();
    m_drawn.opaque.clear();
    if (shadows) {
        FitShadowMap(m_mapRect);
        stats.shadowTexels += m_mapWidth * m_mapHeight;
        // Casters outside the part of the light's box the map holds cannot reach it; each is
        // drawn at the detail its size in shadow texels needs.
        const Frustum box(MapMatrix(lightViewProjection));
        const float texelScale = static_cast<float>(m_shadowSize) / (2.0f * ShadowRadius(light));
        for (const Opaque& o : sorted) {
            if (o.item->material->unlit || !reach.Reaches(o.bounds)) continue;
            // Fine enough for half a texel of the map, and for half a pixel of the frame where
            // its shadow can land: a shadow only falls within the caster's sweep along the light,
            // so one that lands far from the camera is as coarse on screen as a far object.
            float size = o.bounds.radius * texelScale;
            const float nearest = std::min((view.view * Vec4(o.bounds.center, 1.0f)).z,
                                           (view.view * Vec4(reach.SweepEnd(o.bounds), 1.0f)).z) -
                                  o.bounds.radius;
            if (nearest > view.nearZ) size = std::min(size, o.bounds.radius * pixelScale / nearest);
            const auto& lod = MeshForScreenSize(o.item->mesh, size);
            GpuMesh* gpu = meshes.Get(lod);
            if (!gpu || !box.Intersects(o.bounds.center, o.bounds.radius)) continue;
            AddInstance(meshes, *gpu, InstancePass::Shadow, MakeInstance(o.item->matrix, *o.item->material),
                        m_drawn.casters);
        }
    }
    for (const Opaque& o : sorted) {
        if (!frustum.Intersects(o.bounds.center, o.bounds.radius)) continue;
        AddInstance(meshes, *o.gpu, InstancePass::Main, MakeInstance(o.item->matrix, *o.item->material),
                    m_drawn.opaque);
    }
    meshes.UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Engine meshes wind clockwise seen from the front; the projection keeps screen orientation.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (shadows) RenderShadowMap(lightViewProjection, stats);

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(view.clear.r, view.clear.g, view.clear.b, view.clear.a);
    glClear(view.clearColor ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);

    m_frame.viewProjection = viewProjection;
    m_frame.lightViewProjection = lightViewProjection;
    m_frame.toLight = -Normalize(light.direction);
    m_frame.lightColor = Vec3(light.color.r, light.color.g, light.color.b) * light.intensity;
    m_frame.ambient = Vec3(light.ambient.r, light.ambient.g, light.ambient.b);
    m_frame.cameraPosition = view.position;
    m_frame.fogOn = view.fogEnd > view.fogStart;
    m_frame.fog = Vec2(view.fogStart, m_frame.fogOn ? 1.0f / (view.fogEnd - view.fogStart) : 0.0f);
    m_frame.fogColor = Vec3(view.clear.r, view.clear.g, view.clear.b);
    m_frame.shadows = shadows;
    m_framePrograms = 0;
    m_current = nullptr;
    if (shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
        glActiveTexture(GL_TEXTURE0);
    }

    if (!m_drawn.opaque.empty()) {
        UseWorldProgram();
        DrawMeshes(m_drawn.opaque, InstancePass::Main, stats);
    }

    if (view.skyGradient && view.clearColor)
        DrawSky(view, static_cast<float>(width) / static_cast<float>(height), stats);

    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Transparent& t : transparent) {
            if (t.text) {
                DrawText(*t.text, viewProjection, *font, atlas);
                ++stats.drawCalls;
                continue;
            }
            const GpuMesh* gpu = meshes.Get(t.item->mesh);
            const BoundingSphere bounds = TransformSphere(gpu->bounds, t.item->matrix);
            if (frustum.Intersects(bounds.center, bounds.radius))
                DrawSingle(*gpu, MakeInstance(t.item->matrix, *t.item->material), stats);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);

    m_drawn.lightViewProjection = lightViewProjection;
    m_drawn.viewProjection = viewProjection;
    m_drawn.mapRect = m_mapRect;
    m_drawn.shadowSize = m_shadowSize;
    m_drawn.mapWidth = m_mapWidth;
    m_drawn.mapHeight = m_mapHeight;
    m_drawn.shadows = shadows;
    m_drawn.fog = m_frame.fogOn;
    m_drawn.toLight = m_frame.toLight;
    m_drawn.lightColor = m_frame.lightColor;
    m_drawn.ambient = m_frame.ambient;
    m_drawn.cameraPosition = m_frame.cameraPosition;
    m_drawn.fogColor = m_frame.fogColor;
    m_drawn.fog2 = m_frame.fog;
}

}  // namespace engine::gl
