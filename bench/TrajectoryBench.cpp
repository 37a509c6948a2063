// The aim preview as the player sees it every frame while aiming: one prediction over open space
// (50 dots, 49 sphere sweeps) in a course with props, and one ended by a wall. Counts heap
// allocations per prediction once the lists have grown (goal: none): `allocs_per_call` through
// the global operator new, `mallocs_per_call` through malloc itself, which also sees the physics
// library's own allocator.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/shooting/ShotManager.h"
#include "support/CountingMalloc.h"
#include "support/CountingNew.h"

namespace {

using engine::Vec3;

constexpr int SCENERY_LAYER = 8;
const Vec3 MUZZLE{0, 1.2f, 0};
// 20 units per second forward, a little up: the arc clears the short ground and every prop.
const Vec3 FORCE{0, 300, 1000};

/// Ground below the muzzle and props beside the arc (none on it): every sweep runs against a
/// populated world and misses.
void BuildCourse(engine::Engine& e) {
    engine::SceneObject* ground = e.scene().CreateObject("Ground");
    ground->SetLayer(SCENERY_LAYER);
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(10, 1, 20));
    for (int i = 0; i < 12; ++i) {
        engine::SceneObject* prop = e.scene().CreateObject("Prop");
        prop->SetLayer(SCENERY_LAYER);
        prop->transform().SetPosition(Vec3(i % 2 ? 3.0f : -3.0f, 0.5f, 5.0f + 8.0f * static_cast<float>(i)));
        prop->AddComponent<engine::BoxCollider>()->SetSize(Vec3(1, 1, 1));
    }
    // A loose ball resting on the ground, so the world has a moving body too.
    engine::SceneObject* ball = e.scene().CreateObject("Ball");
    ball->SetLayer(SCENERY_LAYER);
    ball->transform().SetPosition(Vec3(-2, 0.5f, 2));
    ball->AddComponent<engine::Rigidbody>();
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
}

ShotManager* MakeShots(engine::Engine& e) {
    auto* shots = e.scene().CreateObject("Shots")->AddComponent<ShotManager>();
    shots->raycastLayers = engine::LayerMask::Of(SCENERY_LAYER);
    return shots;
}

void Run(benchmark::State& state, ShotManager& shots, engine::Engine& e) {
    e.Step(3, 0.02f);
    // Warm-up: the lists grow to their working size.
    for (int i = 0; i < 3; ++i)
        shots.UpdateTrajectory(FORCE, 1, 0.1f, MUZZLE, ShotManager::TRAJECTORY_STEP_TIME,
                               ShotManager::TRAJECTORY_MAX_TIME);
    const long news = bench_support::allocations.load(), mallocs = bench_support::mallocs.load();
    for (auto _ : state) {
        shots.UpdateTrajectory(FORCE, 1, 0.1f, MUZZLE, ShotManager::TRAJECTORY_STEP_TIME,
                               ShotManager::TRAJECTORY_MAX_TIME);
        benchmark::DoNotOptimize(shots.trajectoryPoints().data());
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["allocs_per_call"] = static_cast<double>(bench_support::allocations.load() - news) / calls;
    state.counters["mallocs_per_call"] = static_cast<double>(bench_support::mallocs.load() - mallocs) / calls;
    state.counters["dots"] = static_cast<double>(shots.trajectoryPoints().size());
    state.counters["marker"] = shots.drawLastPoint() ? 1 : 0;
}

void BM_TrajectoryOpenSpace(benchmark::State& state) {
    engine::Engine e;
    BuildCourse(e);
    ShotManager* shots = MakeShots(e);
    Run(state, *shots, e);
}
BENCHMARK(BM_TrajectoryOpenSpace)->Unit(benchmark::kMicrosecond);

void BM_TrajectoryIntoWall(benchmark::State& state) {
    engine::Engine e;
    BuildCourse(e);
    engine::SceneObject* wall = e.scene().CreateObject("Wall");
    wall->SetLayer(SCENERY_LAYER);
    wall->transform().SetPosition(Vec3(0, 2, 30));
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(10, 10, 0.5f));
    ShotManager* shots = MakeShots(e);
    Run(state, *shots, e);
}
BENCHMARK(BM_TrajectoryIntoWall)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
