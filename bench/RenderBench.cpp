// One frame of a phone-sized scene drawn offscreen at 540 x 960 on whatever GLES 3 the machine
// has (Mesa's software rasteriser on CI): 300 lit objects, 50 instanced dots drawn for one frame,
// and a canvas with panels and text. The frame is read back so the figure includes finishing it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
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
    cam->transform().localPosition = {0, 5, -8};
    cam->transform().localRotation = Euler(20, 0, 0);
    cam->AddComponent<Camera>();
    SceneObject* sun = s.CreateObject("Sun");
    sun->transform().localRotation = Euler(50, -30, 0);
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
        o->transform().localPosition = {static_cast<float>(i % 6) * 1.5f - 4.0f, 0.5f,
                                        static_cast<float>(i / 6) * 1.2f};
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
    state.counters["samples"] = Renderer::Get().OffscreenSamples();
    Renderer::Get().SetOffscreenSamples(0);
}
BENCHMARK(BM_RenderFrame540x960)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
