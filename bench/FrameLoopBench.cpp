// The cost of one frame of the loop with many behaviours and routines, headless.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {

struct Spinner : engine::Behaviour {
    float angle = 0;
    void Update() override { angle += engine::Time::deltaTime() * 90.0f; }
    void FixedUpdate() override { transform().localPosition.z += engine::Time::deltaTime(); }
};

struct Ticker : engine::Behaviour {
    int ticks = 0;
    engine::Routine Tick() {
        while (true) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
    engine::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* o = e.scene().CreateObject("O");
        o->AddComponent<Spinner>();
        auto* t = o->AddComponent<Ticker>();
        t->StartRoutine(t->Tick());
    }
    for (auto _ : state) e.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
