// The physics components against bare Bullet: the same N dynamic boxes, spheres and capsules
// dropped on a static ground among static trigger boxes, stepped 200 times. The bare side is a
// btDiscreteDynamicsWorld built by hand with the engine's settings (margins, friction, contact
// threshold, sleeping, damping, swept spheres) that reads back what a game needs each step: every body's
// pose and the touching contact points. The engine side is a scene of components, one fixed
// step per frame. The goal is the engine within 10 % of bare Bullet at both sizes.
//
// BM_PooledBodyRejoin: a pooled shot (a rigidbody and a sphere, as the game's bullets) leaves the
// world and joins it again at a new pose, a frame each, beside a ground and a resting ball. The
// goal is no heap allocation per cycle once warm: `allocs_per_cycle` counts the global operator
// new, `mallocs_per_cycle` malloc itself, which also sees the physics library's own allocator.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/CountingMalloc.h"
#include "support/CountingNew.h"

namespace {

constexpr int STEPS = 200;
constexpr float DT = 0.02f;

/// Where body i starts: a grid 1.5 apart, 1 above the ground; the shape cycles box, sphere,
/// capsule. Every tenth cell also holds a trigger box on the ground.
struct Layout {
    static int Side(int n) { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))); }
    static btVector3 Position(int i, int n) {
        const int side = Side(n);
        return {1.5f * static_cast<float>(i % side - side / 2), 1.0f, 1.5f * static_cast<float>(i / side - side / 2)};
    }
    static float GroundHalf(int n) { return 1.5f * static_cast<float>(Side(n)) + 5.0f; }
};

// ---- bare Bullet ----

// A collider's default friction (engine/physics/Collider.h); Bullet's own default is 0.5, and
// with it the bare bodies would slide and settle differently from the engine's.
constexpr float FRICTION = 0.6f;

// The engine's pool sizes (engine/physics/detail/BulletWorld.h).
btDefaultCollisionConstructionInfo EnginePools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

struct BareWorld {
    btDefaultCollisionConfiguration config{EnginePools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BareWorld(int n) {
        world.setGravity({0, -9.81f, 0});
        const float half = Layout::GroundHalf(n);
        AddStatic(std::make_unique<btBoxShape>(btVector3(half, 0.5f, half)), {0, -0.5f, 0}, false);
        for (int i = 0; i < n; i += 10)
            AddStatic(std::make_unique<btBoxShape>(btVector3(0.4f, 0.8f, 0.4f)),
                      Layout::Position(i, n) + btVector3(0.75f, -0.2f, 0.75f), true);
        for (int i = 0; i < n; ++i) AddBody(i, n);
    }
    ~BareWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeRigidBody(s.get());
    }

    static void Prepare(btRigidBody& o) {
        o.setContactProcessingThreshold(1e-5f);
        o.setSleepingThresholds(0.02f, 0.02f);
    }
    void AddStatic(std::unique_ptr<btBoxShape> shape, const btVector3& at, bool trigger) {
        shape->setMargin(0.005f);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        info.m_friction = FRICTION;
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        auto o = std::make_unique<btRigidBody>(info);
        Prepare(*o);
        if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addRigidBody(o.get());
        shapes.push_back(std::move(shape));
        statics.push_back(std::move(o));
    }
    void AddBody(int i, int n) {
        std::unique_ptr<btCollisionShape> shape;
        float smallest = 0.5f;
        switch (i % 3) {
            case 0: {
                auto box = std::make_unique<btBoxShape>(btVector3(0.25f, 0.25f, 0.25f));
                box->setMargin(0.005f);
                shape = std::move(box);
                break;
            }
            case 1:
                shape = std::make_unique<btSphereShape>(0.25f);
                break;
            default:
                shape = std::make_unique<btCapsuleShape>(0.2f, 0.4f);
                smallest = 0.4f;
                break;
        }
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get(), inertia);
        info.m_friction = FRICTION;
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Layout::Position(i, n));
        auto b = std::make_unique<btRigidBody>(info);
        Prepare(*b);
        b->setDamping(0, 1 - std::pow(1 + 0.05f * DT, -1 / DT));
        b->setCcdMotionThreshold(smallest);
        b->setCcdSweptSphereRadius(smallest * 0.4f);
        world.addRigidBody(b.get());
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(b));
    }

    /// One step and what a game reads after it; returns the touching points (kept observable).
    /// Not inlined, so that callgrind can count the steps alone (--toggle-collect=*BareWorld::Step*).
    [[gnu::noinline]] int Step() {
        world.stepSimulation(DT, 0, DT);
        float sum = 0;
        for (auto& b : bodies) sum += b->getWorldTransform().getOrigin().y();
        benchmark::DoNotOptimize(sum);
        int touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) touching += m->getContactPoint(j).getDistance() <= 0;
        }
        return touching;
    }
};

void BM_BareBullet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<BareWorld>(n);
        state.ResumeTiming();
        int touching = 0;
        for (int s = 0; s < STEPS; ++s) touching += w->Step();
        benchmark::DoNotOptimize(touching);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareBullet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- the engine's components ----

void BuildScene(engine::Scene& s, int n) {
    using namespace engine;
    const float half = Layout::GroundHalf(n);
    SceneObject* ground = s.CreateObject("Ground");
    ground->transform().SetLocalPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vec3(0), Vec3(2 * half, 1, 2 * half));
    auto at = [n](int i) {
        const btVector3 p = Layout::Position(i, n);
        return Vec3(p.x(), p.y(), p.z());
    };
    for (int i = 0; i < n; i += 10) {
        SceneObject* t = s.CreateObject("Trigger");
        t->transform().SetLocalPosition(at(i) + Vec3(0.75f, -0.2f, 0.75f));
        t->AddComponent<BoxCollider>(Vec3(0), Vec3(0.8f, 1.6f, 0.8f))->SetTrigger(true);
    }
    for (int i = 0; i < n; ++i) {
        SceneObject* o = s.CreateObject("Body");
        o->transform().SetLocalPosition(at(i));
        o->AddComponent<Rigidbody>();
        switch (i % 3) {
            case 0:
                o->AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
                break;
            case 1:
                o->AddComponent<SphereCollider>(Vec3(0), 0.25f);
                break;
            default:
                o->AddComponent<CapsuleCollider>(Vec3(0), 0.2f, 0.8f);
                break;
        }
    }
}

void BM_EngineScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>();
        engine::Time::SetFixedDeltaTime(DT);
        BuildScene(e->scene(), n);
        state.ResumeTiming();
        for (int s = 0; s < STEPS; ++s) e->Frame(DT);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineScene)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- a pooled body leaving and re-joining the world ----

void BM_PooledBodyRejoin(benchmark::State& state) {
    using namespace engine;
    auto e = std::make_unique<Engine>();
    Time::SetFixedDeltaTime(DT);
    Scene& s = e->scene();
    SceneObject* ground = s.CreateObject("Ground");
    ground->transform().SetLocalPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vec3(0), Vec3(40, 1, 40));
    SceneObject* ball = s.CreateObject("Ball");
    ball->transform().SetLocalPosition({3, 0.5f, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>(Vec3(0), 0.5f);
    SceneObject* shot = s.CreateObject("Shot");
    auto* body = shot->AddComponent<Rigidbody>();
    body->mass = 0.05f;
    body->collisionDetection = CollisionDetectionMode::Continuous;
    shot->AddComponent<SphereCollider>(Vec3(0), 0.15f);

    int n = 0;
    auto cycle = [&] {
        shot->SetActive(false);
        e->Frame(DT);
        shot->transform().SetLocalPosition({-2.0f + 0.01f * static_cast<float>(n % 100), 1.0f, 0});
        shot->SetActive(true);
        body->SetVelocity({0, 0, 5});
        e->Frame(DT);
        ++n;
    };
    // Warm-up: every pool and list grows to its working size.
    for (int i = 0; i < 50; ++i) cycle();
    const long news = bench_support::allocations.load(), mallocs = bench_support::mallocs.load();
    for (auto _ : state) cycle();
    const double cycles = static_cast<double>(state.iterations());
    state.counters["allocs_per_cycle"] = static_cast<double>(bench_support::allocations.load() - news) / cycles;
    state.counters["mallocs_per_cycle"] = static_cast<double>(bench_support::mallocs.load() - mallocs) / cycles;
}
BENCHMARK(BM_PooledBodyRejoin)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
