// A headless race frame of the shipped first level, as the simulator runs it (no drawing): time
// per frame and heap allocations per frame in a steady race (goal: none). The argument
// multiplies the level's coins and ground boxes (copies beside the course, where nothing ever
// touches them), so the figures show what idle props cost. BM_RaceFrameShooting adds a player
// who drags and releases every 40 frames, so bullets, explosions and their pools are warm.
// `mallocs_per_frame` counts the C allocator's calls as well (the physics library allocates with
// it; every operator new is one of them too).
//
// GR_FRAMEBENCH_LEVEL=N races level N of the scene's list instead of the first (the busiest
// level, to see what a look or a course costs per frame).
//
// `bench_FrameBench --callgrind FRAMES [COPIES] [shoot]` runs FRAMES steady frames with callgrind's
// collection switched on around them only; run it under
// `valgrind --tool=callgrind --collect-atstart=no` and divide the total by FRAMES.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/HeadlessRunner.h"
#include "game/characters/Character.h"
#include "game/common/PoolManager.h"
#include "game/race/GameManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/Weapon.h"
#include "game/world/EffectManager.h"
#include "support/CountingMalloc.h"
#include "support/CountingNew.h"

namespace {

constexpr float DT = 1.0f / 60.0f;
constexpr int WARM_FRAMES = 120;  // the race has started, the camera has caught up
constexpr int MEASURED_FRAMES = 600;
// Copies of each effect and of the bullet out at once at the race's busiest moment (a bullet
// setting off a chain of bombs), which the shooting race's warm-up makes once.
constexpr int POOL_DEPTH = 4;

/// The shipped game scene with the race under way on level 1, and the level's coins and ground
/// boxes copied `copies - 1` more times beside the course.
class Race {
public:
    explicit Race(int copies, bool shooting = false) {
        const auto dir = std::filesystem::temp_directory_path() / "gaterunner-framebench";
        std::filesystem::create_directories(dir);
        setenv("GATERUNNER_DATA_DIR", dir.c_str(), 1);
        engine::AssetDatabase::Get().Clear();
        engine::Random::InitState(1);
        engine::HeadlessRunner::Options o;
        o.drawEveryFrame = false;  // as the simulator runs: nothing is drawn
        m_runner = std::make_unique<engine::HeadlessRunner>(o);
        if (!engine::LoadSceneFile(m_runner->scene(), "scenes/game.json")) return;
        m_runner->Step(1, DT);
        GameManager* gm = GameManager::instance.get();
        if (!gm || !gm->currentLevel) return;
        if (const char* level = std::getenv("GR_FRAMEBENCH_LEVEL"); level && std::atoi(level) > 1) {
            gm->LoadLevel(std::atoi(level));
            m_runner->Step(1, DT);
            if (!gm->currentLevel) return;
        }
        if (copies > 1) CopyProps(*gm->currentLevel, copies);
        gm->StartGame();
        if (shooting) WarmPools(*gm);
        for (int i = 0; i < WARM_FRAMES; ++i) {
            if (shooting && i % 40 == 0) QueueShot();
            m_runner->Step(1, DT);
        }
        m_ok = true;
    }
    bool ok() const { return m_ok; }
    engine::HeadlessRunner& runner() { return *m_runner; }

    /// Press, drag and release on the screen, as a player aiming a shot does.
    void QueueShot() {
        engine::ScriptedInput& in = m_runner->input();
        in.Press({270, 300});
        for (int i = 1; i <= 8; ++i)
            in.Move({270.0f + 6.0f * static_cast<float>(i), 300.0f - 20.0f * static_cast<float>(i)}, i);
        in.Release({318, 140}, 9);
    }

private:
    /// Hands out POOL_DEPTH copies of every effect and of the player's bullet, lets them run a
    /// frame (so their components start) and gives them back, as the first chain of explosions
    /// would: the pools then hold what the busiest moment of the race needs.
    void WarmPools(GameManager& gm) {
        PoolManager* pools = PoolManager::instance.get();
        EffectManager* effects = EffectManager::instance.get();
        if (!pools || !effects) return;
        std::vector<const engine::SceneObject*> templates;
        for (const EffectManager::EffectData& e : effects->effectPrefabs)
            if (e.prefab) templates.push_back(e.prefab.get());
        if (gm.player && gm.player->weapon() && gm.player->weapon()->bullet)
            templates.push_back(&gm.player->weapon()->bullet->sceneObject());
        std::vector<engine::SceneObject*> out;
        for (const engine::SceneObject* t : templates)
            for (int n = 0; n < POOL_DEPTH; ++n)
                if (engine::SceneObject* copy = pools->GetInstance(t)) {
                    copy->transform().SetPosition(engine::Vec3(0, -1000.0f - 10.0f * static_cast<float>(out.size()), 0));
                    out.push_back(copy);
                }
        m_runner->Step(1, DT);
        for (engine::SceneObject* copy : out) pools->ReleaseInstance(copy);
        m_runner->Step(1, DT);
    }

    static void CopyProps(engine::SceneObject& level, int copies) {
        engine::Transform* course = level.transform().FindChild("Course");
        if (!course) return;
        std::vector<engine::SceneObject*> props;
        for (int i = 0; i < course->childCount(); ++i) {
            engine::SceneObject& o = course->GetChild(i)->sceneObject();
            if (o.CompareTag("Coin") || o.name.rfind("Ground", 0) == 0) props.push_back(&o);
        }
        for (int k = 1; k < copies; ++k)
            for (engine::SceneObject* p : props) {
                const float side = (k % 2 ? 1.0f : -1.0f) * (12.0f + 10.0f * static_cast<float>(k / 2));
                const engine::Vec3 at = p->transform().position() + engine::Vec3(side, 0, 0);
                engine::Instantiate(*p, at, p->transform().rotation(), course);
            }
    }

    std::unique_ptr<engine::HeadlessRunner> m_runner;
    bool m_ok = false;
};

void RunFrames(benchmark::State& state, bool shooting) {
    Race race(static_cast<int>(state.range(0)), shooting);
    if (!race.ok()) {
        state.SkipWithError("the game scene or its first level did not load");
        return;
    }
    long allocations = 0, mallocs = 0;
    int frame = 0;
    for (auto _ : state) {
        if (shooting && frame % 40 == 0) {
            state.PauseTiming();
            race.QueueShot();
            state.ResumeTiming();
        }
        const long before = bench_support::allocations.load(std::memory_order_relaxed);
        const long mallocsBefore = bench_support::mallocs.load(std::memory_order_relaxed);
        race.runner().Step(1, DT);
        allocations += bench_support::allocations.load(std::memory_order_relaxed) - before;
        mallocs += bench_support::mallocs.load(std::memory_order_relaxed) - mallocsBefore;
        ++frame;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}

void BM_RaceFrame(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_RaceFrame)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(MEASURED_FRAMES)
    ->Unit(benchmark::kMicrosecond);

// The warm-up shoots too, and fills the bullets' and effects' pools to the depth a chain of
// explosions takes, before measuring.
void BM_RaceFrameShooting(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_RaceFrameShooting)->Arg(1)->Iterations(MEASURED_FRAMES)->Unit(benchmark::kMicrosecond);

int CallgrindRun(int frames, int copies, bool shooting) {
    Race race(copies, shooting);
    if (!race.ok()) {
        std::fprintf(stderr, "the game scene or its first level did not load\n");
        return 1;
    }
    for (int i = 0; i < frames; ++i) {
        if (shooting && i % 40 == 0) race.QueueShot();
        CALLGRIND_TOGGLE_COLLECT;
        race.runner().Step(1, DT);
        CALLGRIND_TOGGLE_COLLECT;
    }
    std::printf("ran %d frames with %dx props\n", frames, copies);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--callgrind")
        return CallgrindRun(std::atoi(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 1,
                            argc >= 5 && std::string(argv[4]) == "shoot");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
