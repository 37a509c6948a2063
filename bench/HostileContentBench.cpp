// What hostile content costs: building a bonus wheel (its points made in place, so the cost grows
// with the segments and not with their pairs), and a chain of bombs that nest one blast in the
// next (the chain's log of listeners, given back when it ends, is reported as a counter).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/bonus/BonusCircle.h"
#include "game/bonus/BonusPoint.h"
#include "game/world/Bomb.h"
#include "game/world/ExplosionChain.h"
#include "game/world/HitListener.h"

namespace {

using namespace engine;

// The wheel of the shipped finale: a point whose hit box stands out from the hub, as authored.
void BM_WheelBuild(benchmark::State& state) {
    Log::SetEcho(false);
    Engine e;
    auto point = std::make_unique<SceneObject>("Bonus Point");
    auto* prefab = point->AddComponent<BonusPoint>();
    prefab->scaleCurve = Curve::Linear();
    prefab->renderer = point->CreateChild("Mesh")->AddComponent<MeshRenderer>();
    point->CreateChild("Label")->AddComponent<TextLabel>();
    SceneObject* box = point->CreateChild("Hit Box");
    box->transform().SetLocalPosition({2.079f, 0.861f, 0});
    box->AddComponent<BoxCollider>()->SetSize({1.5f, 1.65f, 0.3f});
    for (auto _ : state) {
        SceneObject* o = e.scene().CreateObject("Bonus Circle");
        auto* circle = o->AddComponent<BonusCircle>();
        circle->bonusPointPrefab = prefab;
        circle->bonusDatas = {{2, nullptr}, {3, nullptr}, {5, nullptr}, {10, nullptr}};
        circle->partCount = static_cast<int32_t>(state.range(0));
        e.Step(10, 0.02f);  // the first frame builds it; the steps pair what overlaps
        state.PauseTiming();
        DestroyImmediate(o);
        e.Frame(0.02f);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WheelBuild)->Arg(45)->Arg(90)->Arg(180)->Arg(360)->Complexity()->Unit(benchmark::kMillisecond);

// A row of bombs, each reaching only the next: the chain is as deep as the row is long.
void BM_BombChain(benchmark::State& state) {
    Log::SetEcho(false);
    Engine e;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<HitListener*> listeners;
        for (int i = 0; i < count; ++i) {
            SceneObject* o = e.scene().CreateObject("Bomb");
            o->transform().SetPosition({static_cast<float>(i), 0, 0});
            auto* l = o->AddComponent<HitListener>();
            l->receiveNonBulletHit = true;
            auto* bomb = o->AddComponent<Bomb>();
            bomb->range = 1.5f;
            l->onHit.AddListener([bomb](const Collision&) { bomb->Explode(); });
            listeners.push_back(l);
        }
        ExplosionChain::ResetCounters();
        state.ResumeTiming();
        listeners.front()->ReceiveDirectHit(Collision{});
        state.PauseTiming();
        state.counters["deepest nesting"] = static_cast<double>(ExplosionChain::DeepestNesting());
        state.counters["log entries kept"] = static_cast<double>(ExplosionChain::LogCapacity());
        for (HitListener* l : listeners) DestroyImmediate(&l->sceneObject());
        e.Frame(0.02f);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_BombChain)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
