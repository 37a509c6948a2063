// One frame of a phone-sized scene drawn offscreen at 540 x 960 on whatever GLES 3 the machine
// has (Mesa's software rasteriser on CI): 300 lit objects in six materials, 50 instanced dots
// drawn for one frame, a shadow map, and a canvas with panels and text. The frame is read back so
// the figure includes finishing it.
//
// Beside it, the feature floor (BM_FeatureFloor540x960): a plain GLES 3 program that draws what
// the engine's last frame drew and nothing else — the same instances of the same meshes in both
// passes (taken from the engine once: the scene does not move), the same part of the light's
// grid in a shadow map of the same size, the same shaders (so the same filter taps and lighting
// per fragment) and the same overlay vertices — the straightforward way: per mesh, bind, upload
// its instances, draw. What the engine costs over it is what the engine's renderer adds.
// Both report per frame, counted through engine/render/gl/GlCalls.h: glCalls, drawCalls,
// uploads (buffer data calls) and flushes. BM_EngineOverFloor draws both in turn in every
// iteration, so a busy machine slows them alike. The rasteriser's thread count is llvmpipe's
// LP_NUM_THREADS (every core when unset; 2 is a phone-like figure).
//
// Instructions: `bench_RenderBench --callgrind FRAMES engine|floor` draws FRAMES frames of one
// of the two with callgrind's collection on around them only. bench/render-callgrind.sh runs
// both under `valgrind --tool=callgrind --collect-atstart=no` with LP_NUM_THREADS=1 and prints
// the totals per frame and the engine's own part (instructions in the program's own code, not
// in the GL driver, its compiled shaders or the C library).
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlCalls.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Shaders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"

namespace {

using namespace engine;

struct Dots : Behaviour {
    std::shared_ptr<const Mesh> mesh = Mesh::Get("sphere");
    MaterialPtr material = std::make_shared<Material>();
    void LateUpdate() override {
        for (int i = 0; i < 50; ++i) {
            Mat4 m(1.0f);
            m[3] =
                Vec4(0.0f, 1.0f + 0.05f * static_cast<float>(i), 2.0f + 0.4f * static_cast<float>(i), 1.0f);
            m[0][0] = m[1][1] = m[2][2] = 0.15f;
            Graphics::DrawMesh(mesh, m, material, 0);
        }
    }
};

void BuildScene(Scene& s) {
    SceneObject* cam = s.CreateObject("Camera");
    cam->transform().SetLocalPosition({0, 5, -8});
    cam->transform().SetLocalRotation(Euler(20, 0, 0));
    cam->AddComponent<Camera>();
    SceneObject* sun = s.CreateObject("Sun");
    sun->transform().SetLocalRotation(Euler(50, -30, 0));
    sun->AddComponent<Light>();

    std::vector<MaterialPtr> materials;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<Material>();
        m->color = Color(0.2f + 0.13f * static_cast<float>(i), 0.5f, 0.8f - 0.1f * static_cast<float>(i), 1);
        materials.push_back(m);
    }
    const char* meshes[] = {"cube", "sphere", "cylinder"};
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = s.CreateObject("Prop");
        o->transform().SetLocalPosition({static_cast<float>(i % 6) * 1.5f - 4.0f, 0.5f, static_cast<float>(i / 6) * 1.2f});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Get(meshes[i % 3]);
        r->material = materials[static_cast<size_t>(i) % materials.size()];
    }
    s.CreateObject("Dots")->AddComponent<Dots>();

    SceneObject* canvas = s.CreateObject("Canvas");
    canvas->UseTransform<UiRect>();
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 4; ++i) {
        SceneObject* panel = canvas->CreateChild("Panel");
        auto* rect = panel->UseTransform<UiRect>();
        rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
        rect->sizeDelta = {900, 160};
        rect->anchoredPosition = {0, -120.0f - 200.0f * static_cast<float>(i)};
        panel->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.2f, 0.85f);
        auto* label = panel->CreateChild("Label");
        label->UseTransform<UiRect>()->Stretch();
        label->AddComponent<TextLabel>()->text = "Coins 42  Level 7";
    }
}

// Per-frame GL figures of a run: counts over `frames` frames.
void ReportCalls(benchmark::State& state, const gl::CallCounts& counts, double frames) {
    frames = std::max(1.0, frames);
    state.counters["glCalls"] = static_cast<double>(counts.calls) / frames;
    state.counters["drawCalls"] = static_cast<double>(counts.draws) / frames;
    state.counters["uploads"] = static_cast<double>(counts.uploads) / frames;
    state.counters["flushes"] = static_cast<double>(counts.flushes) / frames;
}

// state.range(0): samples per pixel of the offscreen target (0 as in play, 4 for screenshots).
void BM_RenderFrame540x960(benchmark::State& state) {
    HeadlessRunner::Options o;
    o.render = true;
    HeadlessRunner runner(o);
    if (!runner.rendering()) {
        state.SkipWithError("no GLES 3 context on this machine");
        return;
    }
    Renderer::Get().SetOffscreenSamples(static_cast<int>(state.range(0)));
    BuildScene(runner.scene());
    runner.Step(3);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    gl::CallCounts calls;
    for (auto _ : state) {
        const gl::CallCounts before = gl::Calls();
        runner.Step(1);
        Renderer::Get().ReadPixels(pixels, w, h);
        calls = calls + (gl::Calls() - before);
    }
    ReportCalls(state, calls, static_cast<double>(state.iterations()));
    state.counters["shadowCasters"] = Renderer::Get().LastStats().shadowCasters;
    state.counters["shadowTexels"] = Renderer::Get().LastStats().shadowTexels;
    state.counters["samples"] = Renderer::Get().OffscreenSamples();
    Renderer::Get().SetOffscreenSamples(0);
}
BENCHMARK(BM_RenderFrame540x960)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One mesh of one pass: its own vertices, indices and instance buffer.
struct FloorBatch {
    GLuint vao = 0, vertices = 0, indices = 0, instanceBuffer = 0;
    GLsizei indexCount = 0;
    std::vector<gl::InstanceData> instances;
};

// The feature floor's GL objects, built from what the engine drew last.
class FeatureFloor {
public:
    ~FeatureFloor() {
        for (std::vector<FloorBatch>* pass : {&m_casters, &m_opaque}) {
            for (FloorBatch& b : *pass) {
                const GLuint buffers[] = {b.vertices, b.indices, b.instanceBuffer};
                glDeleteBuffers(3, buffers);
                glDeleteVertexArrays(1, &b.vao);
            }
        }
        for (GLuint p : {m_shadowProgram, m_worldProgram, m_overlayProgram})
            if (p) glDeleteProgram(p);
        if (m_shadowFramebuffer) glDeleteFramebuffers(1, &m_shadowFramebuffer);
        if (m_shadowTexture) glDeleteTextures(1, &m_shadowTexture);
        if (m_overlayVao) glDeleteVertexArrays(1, &m_overlayVao);
        if (m_overlayBuffer) glDeleteBuffers(1, &m_overlayBuffer);
    }

    bool Build(const RenderModule::FrameRecord& frame) {
        gl::GlRenderer& engine = Renderer::Get().GlState();
        m_drawn = engine.world.LastDrawn();
        m_view = frame.views.at(0);
        m_width = frame.width;
        m_height = frame.height;
        m_target = engine.offscreen.Framebuffer();
        for (const gl::GpuMesh* mesh : m_drawn.casters)
            m_casters.push_back(MakeBatch(*mesh, gl::InstancePass::Shadow, engine.meshes));
        for (const gl::GpuMesh* mesh : m_drawn.opaque)
            m_opaque.push_back(MakeBatch(*mesh, gl::InstancePass::Main, engine.meshes));
        m_overlay = engine.overlay.LastVertices();
        if (auto font = Renderer::Get().GetFont()) m_atlas = engine.atlas.Texture(*font);

        m_shadowProgram = gl::BuildProgram(gl::shaders::SHADOW_VS, gl::shaders::SHADOW_FS, "floor shadow");
        const std::string worldFs = std::string(gl::shaders::WORLD_FS_HEADER) + "#define SHADOWS " +
                                    (m_drawn.shadows ? "1" : "0") + "\n#define FOG " +
                                    (m_drawn.fog ? "1" : "0") + "\n" + gl::shaders::WORLD_FS;
        m_worldProgram = gl::BuildProgram(gl::shaders::WORLD_VS, worldFs, "floor world");
        m_overlayProgram = gl::BuildProgram(gl::shaders::OVERLAY_VS, gl::shaders::OVERLAY_FS, "floor overlay");
        if (!m_shadowProgram || !m_worldProgram || !m_overlayProgram) return false;

        glGenTextures(1, &m_shadowTexture);
        glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, std::max(1, m_drawn.mapWidth),
                     std::max(1, m_drawn.mapHeight), 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &m_shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTexture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) return false;

        glGenVertexArrays(1, &m_overlayVao);
        glGenBuffers(1, &m_overlayBuffer);
        glBindVertexArray(m_overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_overlayBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_overlay.size() * sizeof(float)), nullptr,
                     GL_STREAM_DRAW);
        const GLint sizes[] = {2, 2, 4, 4};
        size_t offset = 0;
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                                  reinterpret_cast<const void*>(offset));
            offset += static_cast<size_t>(sizes[i]) * sizeof(float);
        }
        glBindVertexArray(0);

        // Uniform places, looked up once.
        auto at = [this](const char* name) { return glGetUniformLocation(m_worldProgram, name); };
        m_u = {glGetUniformLocation(m_shadowProgram, "uLightViewProjection"),
               at("uViewProjection"),
               at("uLightViewProjection"),
               at("uToLight"),
               at("uLightColor"),
               at("uAmbient"),
               at("uShadowMap"),
               at("uShadowTexel"),
               at("uShadowRect"),
               at("uCameraPosition"),
               at("uFog"),
               at("uFogColor"),
               glGetUniformLocation(m_overlayProgram, "uScreen"),
               glGetUniformLocation(m_overlayProgram, "uAtlas")};
        return true;
    }

    // One frame into the renderer's target, read back into `pixels`.
    void Frame(std::vector<uint8_t>& pixels) {
        const gl::WorldPass::Drawn& d = m_drawn;
        Renderer::Get().BeginFrame(m_width, m_height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        if (d.shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
            glViewport(-d.mapRect.x0, -d.mapRect.y0, d.shadowSize, d.shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(2.0f, 4.0f / 256.0f);
            glUseProgram(m_shadowProgram);
            glUniformMatrix4fv(m_u.shadowLightViewProjection, 1, GL_FALSE, &d.lightViewProjection[0][0]);
            for (FloorBatch& b : m_casters) Draw(b);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, m_target);
        glViewport(0, 0, m_width, m_height);
        glClearColor(m_view.clear.r, m_view.clear.g, m_view.clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_worldProgram);
        glUniformMatrix4fv(m_u.viewProjection, 1, GL_FALSE, &d.viewProjection[0][0]);
        glUniform3f(m_u.toLight, d.toLight.x, d.toLight.y, d.toLight.z);
        glUniform3f(m_u.lightColor, d.lightColor.x, d.lightColor.y, d.lightColor.z);
        glUniform3f(m_u.ambient, d.ambient.x, d.ambient.y, d.ambient.z);
        if (d.shadows) {
            const float n = static_cast<float>(d.shadowSize);
            const float w = static_cast<float>(d.mapWidth), h = static_cast<float>(d.mapHeight);
            glUniformMatrix4fv(m_u.lightViewProjection, 1, GL_FALSE, &d.lightViewProjection[0][0]);
            glUniform2f(m_u.shadowTexel, 1.0f / w, 1.0f / h);
            glUniform4f(m_u.shadowRect, n / w, n / h, -static_cast<float>(d.mapRect.x0) / w,
                        -static_cast<float>(d.mapRect.y0) / h);
            glUniform1i(m_u.shadowMap, 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, m_shadowTexture);
            glActiveTexture(GL_TEXTURE0);
        }
        if (d.fog) {
            glUniform3f(m_u.cameraPosition, d.cameraPosition.x, d.cameraPosition.y, d.cameraPosition.z);
            glUniform2f(m_u.fog, d.fog2.x, d.fog2.y);
            glUniform3f(m_u.fogColor, d.fogColor.x, d.fogColor.y, d.fogColor.z);
        }
        for (FloorBatch& b : m_opaque) Draw(b);

        if (!m_overlay.empty()) {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(m_overlayProgram);
            glUniform2f(m_u.screen, static_cast<float>(m_width), static_cast<float>(m_height));
            glBindTexture(GL_TEXTURE_2D, m_atlas);
            glUniform1i(m_u.atlas, 0);
            glBindVertexArray(m_overlayVao);
            glBindBuffer(GL_ARRAY_BUFFER, m_overlayBuffer);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_overlay.size() * sizeof(float)),
                            m_overlay.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_overlay.size() / 12));
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        glBindVertexArray(0);
        int w = 0, h = 0;
        Renderer::Get().ReadPixels(pixels, w, h);
    }

private:
    static FloorBatch MakeBatch(const gl::GpuMesh& gpu, gl::InstancePass pass, const gl::MeshCache& cache) {
        FloorBatch b;
        const Mesh& mesh = *gpu.source;
        const bool shaded = pass == gl::InstancePass::Main;
        const gl::InstanceData* first = cache.InstancesOf(gpu, pass);
        b.instances.assign(first, first + cache.Instances(gpu, pass));
        std::vector<float> vertexData;
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const Vec3 p = mesh.positions[i], n = mesh.normals[i];
            vertexData.insert(vertexData.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData.size() * sizeof(float)),
                     vertexData.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        if (shaded) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                  reinterpret_cast<const void*>(3 * sizeof(float)));
        }
        glGenBuffers(1, &b.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(mesh.indices.size());
        glGenBuffers(1, &b.instanceBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(gl::InstanceData)),
                     nullptr, GL_STREAM_DRAW);
        // Model matrix at 3..6, colour at 7, emission at 8 (the world shader's instance inputs).
        for (GLuint a = 0; a < (shaded ? 6u : 4u); ++a) {
            glEnableVertexAttribArray(3 + a);
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(gl::InstanceData),
                                  reinterpret_cast<const void*>(static_cast<size_t>(a) * 4 * sizeof(float)));
            glVertexAttribDivisor(3 + a, 1);
        }
        glBindVertexArray(0);
        return b;
    }

    static void Draw(FloorBatch& b) {
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(b.instances.size() * sizeof(gl::InstanceData)),
                        b.instances.data());
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
    }

    gl::WorldPass::Drawn m_drawn;
    RenderView m_view;
    int m_width = 0, m_height = 0;
    GLuint m_target = 0;
    std::vector<FloorBatch> m_casters, m_opaque;
    std::vector<float> m_overlay;
    GLuint m_atlas = 0;
    GLuint m_shadowProgram = 0, m_worldProgram = 0, m_overlayProgram = 0;
    GLuint m_shadowTexture = 0, m_shadowFramebuffer = 0, m_overlayVao = 0, m_overlayBuffer = 0;
    struct {
        GLint shadowLightViewProjection, viewProjection, lightViewProjection, toLight, lightColor, ambient,
            shadowMap, shadowTexel, shadowRect, cameraPosition, fog, fogColor, screen, atlas;
    } m_u{};
};

// The race scene at `samples` per pixel, run for a few frames, and the floor program built from
// its last frame; an error message when either cannot be had.
const char* StartFloorRun(int samples, HeadlessRunner& runner, FeatureFloor& floor) {
    if (!runner.rendering()) return "no GLES 3 context on this machine";
    Renderer::Get().SetOffscreenSamples(samples);
    BuildScene(runner.scene());
    runner.Step(3);
    if (!floor.Build(RenderModule::Current()->LastFrame())) return "the floor program's GL objects do not build";
    return nullptr;
}

HeadlessRunner::Options Drawn() {
    HeadlessRunner::Options o;
    o.render = true;
    return o;
}

void BM_FeatureFloor540x960(benchmark::State& state) {
    HeadlessRunner runner(Drawn());
    std::vector<uint8_t> pixels;
    {
        FeatureFloor floor;
        if (const char* error = StartFloorRun(static_cast<int>(state.range(0)), runner, floor)) {
            state.SkipWithError(error);
            return;
        }
        gl::CallCounts calls;
        for (auto _ : state) {
            const gl::CallCounts before = gl::Calls();
            floor.Frame(pixels);
            calls = calls + (gl::Calls() - before);
        }
        ReportCalls(state, calls, static_cast<double>(state.iterations()));
    }
    state.counters["samples"] = Renderer::Get().OffscreenSamples();
    Renderer::Get().SetOffscreenSamples(0);
}
BENCHMARK(BM_FeatureFloor540x960)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The engine's frame and the floor's, one after the other in every iteration, so both see the
// same load on a shared machine. Reported per frame (ms) and as the median of the per-iteration
// ratios, which a burst of load on the machine shifts far less than either time.
void BM_EngineOverFloor540x960(benchmark::State& state) {
    HeadlessRunner runner(Drawn());
    std::vector<uint8_t> pixels;
    {
        FeatureFloor floor;
        if (const char* error = StartFloorRun(static_cast<int>(state.range(0)), runner, floor)) {
            state.SkipWithError(error);
            return;
        }
        using Clock = std::chrono::steady_clock;
        // All threads' processor time besides the wall clock: the work a frame takes, which
        // other programs on the machine change less than how long it waits for a core.
        auto cpuMs = [] {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
        };
        std::vector<double> ratios, cpuRatios;
        double engineTotal = 0, floorTotal = 0, engineCpu = 0, floorCpu = 0;
        int w = 0, h = 0;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            const double c0 = cpuMs();
            runner.Step(1);
            Renderer::Get().ReadPixels(pixels, w, h);
            const auto t1 = Clock::now();
            const double c1 = cpuMs();
            floor.Frame(pixels);
            const auto t2 = Clock::now();
            const double c2 = cpuMs();
            const double engineMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
            const double floorMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
            engineTotal += engineMs;
            floorTotal += floorMs;
            engineCpu += c1 - c0;
            floorCpu += c2 - c1;
            ratios.push_back(engineMs / floorMs);
            cpuRatios.push_back((c1 - c0) / std::max(1e-6, c2 - c1));
        }
        auto median = [](std::vector<double>& v) {
            if (v.empty()) return 0.0;
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        const double n = static_cast<double>(std::max<size_t>(1, ratios.size()));
        state.counters["engineMs"] = engineTotal / n;
        state.counters["floorMs"] = floorTotal / n;
        state.counters["ratio"] = median(ratios);
        state.counters["engineCpuMs"] = engineCpu / n;
        state.counters["floorCpuMs"] = floorCpu / n;
        state.counters["cpuRatio"] = median(cpuRatios);
    }
    Renderer::Get().SetOffscreenSamples(0);
}
BENCHMARK(BM_EngineOverFloor540x960)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// `--callgrind FRAMES engine|floor`: FRAMES frames of one of the two, callgrind collecting
// around them only (0 on success, 1 without a GL context).
static int CallgrindRun(int frames, bool floorProgram) {
    HeadlessRunner runner(Drawn());
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    FeatureFloor floor;
    if (const char* error = StartFloorRun(0, runner, floor)) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    // One frame of each first, so neither pays for a first-use upload inside the count.
    runner.Step(1);
    Renderer::Get().ReadPixels(pixels, w, h);
    floor.Frame(pixels);
    const gl::CallCounts before = gl::Calls();
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) {
        if (floorProgram) {
            floor.Frame(pixels);
        } else {
            runner.Step(1);
            Renderer::Get().ReadPixels(pixels, w, h);
        }
    }
    CALLGRIND_TOGGLE_COLLECT;
    const gl::CallCounts calls = gl::Calls() - before;
    std::printf("%s: %d frames, %.1f GL calls, %.1f draws, %.1f uploads, %.1f flushes per frame\n",
                floorProgram ? "floor" : "engine", frames, static_cast<double>(calls.calls) / frames,
                static_cast<double>(calls.draws) / frames, static_cast<double>(calls.uploads) / frames,
                static_cast<double>(calls.flushes) / frames);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--callgrind") {
        const std::string which = argv[3];
        if (which != "engine" && which != "floor") {
            std::fprintf(stderr, "usage: %s --callgrind FRAMES engine|floor\n", argv[0]);
            return 2;
        }
        return CallgrindRun(std::max(1, std::atoi(argv[2])), which == "floor");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
