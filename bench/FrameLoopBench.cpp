// The frame loop headless: dispatch cost per behaviour and routine resumption, with a count of
// heap allocations per frame in steady state (goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "support/CountingNew.h"

namespace {

// Overrides both callbacks with a few arithmetic operations each, so the time measured is mostly
// the engine's cost of reaching them.
struct Spinner : engine::Behaviour {
    float angle = 0;
    void Update() override { angle += engine::Time::deltaTime() * 90.0f; }
    void FixedUpdate() override {
        transform().SetLocalPosition(transform().localPosition() + engine::Vec3(0, 0, engine::Time::deltaTime()));
    }
};

// The routine never finishes: each resumption adds one tick and suspends until the next frame, so
// all n routines stay live throughout the measurement.
struct Ticker : engine::Behaviour {
    int ticks = 0;
    engine::Routine Tick() {
        while (true) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

// One fixed step per frame (frame = fixed step), so the figure is Update + FixedUpdate dispatch.
void BM_BehaviourDispatch(benchmark::State& state) {
    engine::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e.scene().CreateObject("O")->AddComponent<Spinner>();
    // Three untimed frames let first-frame work and its allocations happen before the count is
    // read below.
    e.Step(3, 0.02f);
    long before = bench_support::allocations.load();
    for (auto _ : state) e.Frame(0.02f);
    // The library computes n times iterations over elapsed time, then inverts it: 1000 behaviours
    // in a 50 µs frame give 2e7 per second, inverted to 5e-8 s, or 50 ns each.
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(bench_support::allocations.load() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_BehaviourDispatch)->Arg(1000);

void BM_RoutineResumption(benchmark::State& state) {
    engine::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* t = e.scene().CreateObject("O")->AddComponent<Ticker>();
        // Routines are created and started during setup, so their creation stays out of both the
        // timing and the allocation count.
        t->StartRoutine(t->Tick());
    }
    e.Step(3, 0.02f);
    long before = bench_support::allocations.load();
    for (auto _ : state) e.Frame(0.02f);
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // An average over the run, so a single allocation in 1000 iterations shows as 0.001 rather
    // than zero.
    state.counters["allocs_per_frame"] = static_cast<double>(bench_support::allocations.load() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineResumption)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
