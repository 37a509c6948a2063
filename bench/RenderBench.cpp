// One frame of a phone-sized scene drawn offscreen at 540 x 960 on whatever GLES 3 the machine
// has (Mesa's software rasteriser on CI): 300 lit objects, 50 instanced dots drawn for one frame,
// and a canvas with panels and text. The frame is read back so the figure includes finishing it.
// Beside it, in the same run, the floor: a minimal program that draws the same world triangles
// (the same meshes at the same matrices and colours, seen by the same camera, with the engine's
// culling and level of detail chosen once) with one instanced draw per mesh, no shadows and no
// overlay, into the same target with the same read-back. The ratio of the two is what the
// engine's renderer costs over what the driver needs; BM_EngineOverFloor draws both in turn in
// every iteration, so a busy machine slows them alike. The rasteriser's thread count is
// llvmpipe's LP_NUM_THREADS (every core when unset; 2 is a phone-like figure).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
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
#include "engine/render/gl/Frustum.h"
#include "engine/render/gl/MeshLod.h"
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
    for (auto _ : state) {
        runner.Step(1);
        Renderer::Get().ReadPixels(pixels, w, h);
    }
    state.counters["drawCalls"] = Renderer::Get().LastStats().drawCalls;
    state.counters["shadowCasters"] = Renderer::Get().LastStats().shadowCasters;
    state.counters["shadowTexels"] = Renderer::Get().LastStats().shadowTexels;
    state.counters["samples"] = Renderer::Get().OffscreenSamples();
    Renderer::Get().SetOffscreenSamples(0);
}
BENCHMARK(BM_RenderFrame540x960)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor program: plain GLES 3, one lit shader, per-instance matrix and colour.
constexpr const char* kFloorVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = mat3(aModel) * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * aModel * vec4(aPosition, 1.0);
}
)";
constexpr const char* kFloorFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    float lit = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    fragColor = vec4(vColor.rgb * (uAmbient + uLightColor * lit), vColor.a);
}
)";

GLuint CompileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

struct FloorInstance {
    Mat4 model;
    Vec4 color;
};

struct FloorBatch {
    GLuint vao = 0, vertices = 0, indices = 0, instanceBuffer = 0;
    GLsizei indexCount = 0;
    std::vector<FloorInstance> instances;
};

// The floor's GL objects, built from the frame the engine gathered last.
class FloorProgram {
public:
    ~FloorProgram() {
        for (auto& [mesh, b] : m_batches) {
            const GLuint buffers[] = {b.vertices, b.indices, b.instanceBuffer};
            glDeleteBuffers(3, buffers);
            glDeleteVertexArrays(1, &b.vao);
        }
        if (m_program) glDeleteProgram(m_program);
        if (m_vs) glDeleteShader(m_vs);
        if (m_fs) glDeleteShader(m_fs);
    }

    bool Build(const RenderModule::FrameRecord& frame) {
        m_view = frame.views.at(0);
        m_light = frame.light;
        m_width = frame.width;
        m_height = frame.height;
        // The triangles the engine's world pass draws: objects in the view, at the detail their
        // size on screen asks for, nearest first (chosen once: the scene does not move).
        const float aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
        const Mat4 projection = Renderer::Projection(m_view.fovDeg, aspect, m_view.nearZ, m_view.farZ);
        m_viewProjection = projection * m_view.view;
        const float pixelScale = projection[1][1] * static_cast<float>(m_height) * 0.5f;
        const gl::Frustum frustum(m_viewProjection);
        struct Chosen {
            float distance;
            const Mesh* mesh;
            FloorInstance instance;
        };
        std::vector<Chosen> chosen;
        for (const DrawItem& item : frame.items) {
            gl::BoundingSphere local;
            local.center = item.mesh->GetBounds().Center();
            for (const Vec3& p : item.mesh->positions)
                local.radius = std::max(local.radius, Distance(p, local.center));
            const gl::BoundingSphere bounds = gl::TransformSphere(local, item.matrix);
            if (!frustum.Intersects(bounds.center, bounds.radius)) continue;
            const float depth = (m_view.view * Vec4(bounds.center, 1.0f)).z;
            const Mesh* mesh = item.mesh.get();
            if (depth > bounds.radius)
                mesh = gl::MeshForScreenSize(item.mesh, bounds.radius * pixelScale / depth).get();
            const Color c = item.material->color;
            chosen.push_back({Distance(Vec3(item.matrix[3]), m_view.position),
                              mesh,
                              {item.matrix, Vec4(c.r, c.g, c.b, c.a)}});
        }
        std::stable_sort(chosen.begin(), chosen.end(),
                         [](const Chosen& a, const Chosen& b) { return a.distance < b.distance; });
        for (const Chosen& c : chosen) m_batches[c.mesh].instances.push_back(c.instance);

        m_vs = CompileShader(GL_VERTEX_SHADER, kFloorVertex);
        m_fs = CompileShader(GL_FRAGMENT_SHADER, kFloorFragment);
        m_program = glCreateProgram();
        glAttachShader(m_program, m_vs);
        glAttachShader(m_program, m_fs);
        glLinkProgram(m_program);
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (!m_vs || !m_fs || !linked) return false;
        for (auto& [mesh, b] : m_batches) {
            std::vector<float> vertexData;
            for (size_t i = 0; i < mesh->positions.size(); ++i) {
                const Vec3 p = mesh->positions[i], n = mesh->normals[i];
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
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                  reinterpret_cast<const void*>(3 * sizeof(float)));
            glGenBuffers(1, &b.indices);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)), mesh->indices.data(),
                         GL_STATIC_DRAW);
            b.indexCount = static_cast<GLsizei>(mesh->indices.size());
            glGenBuffers(1, &b.instanceBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(FloorInstance)),
                         nullptr, GL_STREAM_DRAW);
            for (GLuint col = 0; col < 5; ++col) {
                glEnableVertexAttribArray(2 + col);
                glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(FloorInstance),
                                      reinterpret_cast<const void*>(static_cast<size_t>(col) * sizeof(Vec4)));
                glVertexAttribDivisor(2 + col, 1);
            }
        }
        glBindVertexArray(0);
        return true;
    }

    // One frame into the renderer's target, read back into `pixels`.
    void Frame(std::vector<uint8_t>& pixels) {
        const Vec3 lightColor = Vec3(m_light.color.r, m_light.color.g, m_light.color.b) * m_light.intensity;
        Renderer::Get().BeginFrame(m_width, m_height);  // binds the same offscreen target
        glClearColor(m_view.clear.r, m_view.clear.g, m_view.clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glUseProgram(m_program);
        glUniformMatrix4fv(glGetUniformLocation(m_program, "uViewProjection"), 1, GL_FALSE,
                           &m_viewProjection[0][0]);
        glUniform3f(glGetUniformLocation(m_program, "uLightDirection"), m_light.direction.x,
                    m_light.direction.y, m_light.direction.z);
        glUniform3f(glGetUniformLocation(m_program, "uLightColor"), lightColor.x, lightColor.y, lightColor.z);
        glUniform3f(glGetUniformLocation(m_program, "uAmbient"), m_light.ambient.r, m_light.ambient.g,
                    m_light.ambient.b);
        for (auto& [mesh, b] : m_batches) {
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(b.instances.size() * sizeof(FloorInstance)),
                            b.instances.data());
            glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.instances.size()));
        }
        glBindVertexArray(0);
        glUseProgram(0);
        int w = 0, h = 0;
        Renderer::Get().ReadPixels(pixels, w, h);
    }

    size_t drawCalls() const { return m_batches.size(); }

private:
    RenderView m_view;
    DirectionalLight m_light;
    int m_width = 0, m_height = 0;
    Mat4 m_viewProjection{1.0f};
    std::map<const Mesh*, FloorBatch> m_batches;
    GLuint m_vs = 0, m_fs = 0, m_program = 0;
};

// state.range(0): samples per pixel of the offscreen target, as for the engine's frame.
// The race scene at state.range(0) samples per pixel, run for a few frames, and the floor
// program built from its last frame; false (the benchmark marked as skipped) when either
// cannot be had.
bool StartFloorRun(benchmark::State& state, HeadlessRunner& runner, FloorProgram& floor) {
    if (!runner.rendering()) {
        state.SkipWithError("no GLES 3 context on this machine");
        return false;
    }
    Renderer::Get().SetOffscreenSamples(static_cast<int>(state.range(0)));
    BuildScene(runner.scene());
    runner.Step(3);
    if (!floor.Build(RenderModule::Current()->LastFrame())) {
        state.SkipWithError("the floor program's shaders do not build");
        return false;
    }
    return true;
}

HeadlessRunner::Options Drawn() {
    HeadlessRunner::Options o;
    o.render = true;
    return o;
}

void BM_FloorFrame540x960(benchmark::State& state) {
    HeadlessRunner runner(Drawn());
    std::vector<uint8_t> pixels;
    {
        FloorProgram floor;
        if (!StartFloorRun(state, runner, floor)) return;
        for (auto _ : state) floor.Frame(pixels);
        state.counters["drawCalls"] = static_cast<double>(floor.drawCalls());
    }
    state.counters["samples"] = Renderer::Get().OffscreenSamples();
    Renderer::Get().SetOffscreenSamples(0);
}
BENCHMARK(BM_FloorFrame540x960)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The engine's frame and the floor's, one after the other in every iteration, so both see the
// same load on a shared machine. Reported per frame (ms) and as the median of the per-iteration
// ratios, which a burst of load on the machine shifts far less than either time.
void BM_EngineOverFloor540x960(benchmark::State& state) {
    HeadlessRunner runner(Drawn());
    std::vector<uint8_t> pixels;
    {
        FloorProgram floor;
        if (!StartFloorRun(state, runner, floor)) return;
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

BENCHMARK_MAIN();
