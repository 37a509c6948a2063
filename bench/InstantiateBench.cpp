// Instantiating a 200-object template (a level-sized tree with renderers and colliders) into a
// running scene, and destroying the copy again.
#include <benchmark/benchmark.h>

#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;

std::unique_ptr<SceneObject> MakeTemplate(int objects) {
    auto root = std::make_unique<SceneObject>("Level");
    auto material = std::make_shared<Material>();
    SceneObject* group = root.get();
    for (int i = 1; i < objects; ++i) {
        if (i % 20 == 1) group = root->CreateChild("Group");  // some depth, as authored levels have
        SceneObject* o = group->CreateChild("Prop");
        o->transform().SetLocalPosition({0, 0, static_cast<float>(i)});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Get("cube");
        r->material = material;
        o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    }
    return root;
}

void BM_Instantiate200(benchmark::State& state) {
    Engine e;
    auto tmpl = MakeTemplate(200);
    for (auto _ : state) {
        SceneObject* copy = Instantiate(*tmpl);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        DestroyImmediate(copy);
        e.Frame(0.02f);  // releases the destroyed copy
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
