// A running engine for level-object tests: listeners that record what reaches them, loose props,
// grounded racers, and the two pool-backed effects an explosion can raise. Tests drive whole
// fixed steps: one frame per physics step.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "game/characters/Character.h"
#include "game/common/PoolManager.h"
#include "game/world/EffectManager.h"
#include "game/world/HitListener.h"
#include "game/world/PhysicsObject.h"
#include "game/world/World.h"
#include "support/GameFixture.h"

namespace world_test {

using engine::SceneObject;
using engine::Vec3;

using test::STEP;
constexpr int GROUND_LAYER = 8;

class WorldTest : public test::GameTest {
protected:
    /// What reached the watched listeners, in order: "<name> onHit", "<name> onListenerHit".
    std::vector<std::string> log;

    SceneObject* Make(const std::string& name, Vec3 position = {0, 0, 0}, SceneObject* parent = nullptr) {
        SceneObject* o = parent ? parent->CreateChild(name) : engine.scene().CreateObject(name);
        o->transform().SetPosition(position);
        return o;
    }

    /// A listener whose hits are written to `log` under `name`.
    HitListener* Listener(const std::string& name, Vec3 position = {0, 0, 0}, bool receiveNonBulletHit = true,
                          SceneObject* parent = nullptr) {
        auto* l = Make(name, position, parent)->AddComponent<HitListener>();
        l->receiveNonBulletHit = receiveNonBulletHit;
        Watch(l, name);
        return l;
    }
    void Watch(HitListener* l, const std::string& name) {
        l->onHit.AddListener([this, name](const engine::Collision&) { log.push_back(name + " onHit"); });
        l->onListenerHit.AddListener([this, name, l](HitListener* sender, const engine::Collision&) {
            log.push_back(name + (sender == l ? " onListenerHit" : " onListenerHit from another listener"));
        });
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }

    /// A loose prop: a small weightless-by-gravity body of mass 1.
    PhysicsObject* Prop(Vec3 position) {
        SceneObject* o = Make("Prop", position);
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->angularDrag = 0;
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
        return o->AddComponent<PhysicsObject>();
    }

    /// Explosion from no listener and no racer, with the default effect.
    static void Explode(Vec3 at, float range, float force = 0) {
        World::CreateExplosion(at, range, force, EffectType::Explosion, nullptr, nullptr);
    }
};

/// Adds a ground box (top at y = 0) and racers that stand on it, and waits until they may jump.
class RacerWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SceneObject* ground = Make("Ground", {0, -0.5f, 0});
        ground->SetLayer(GROUND_LAYER);
        ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    }

    Character* Racer(const std::string& name, Vec3 position) {
        SceneObject* o = Make(name, position);
        test::AddRacerBody(*o);
        auto* c = o->AddComponent<Character>();
        c->groundLayers = engine::LayerMask::Of(GROUND_LAYER);
        c->jumpForceVector = {0, 500, 0};
        return c;
    }

    /// Past the first jump interval, with every racer's grounding measured.
    void Settle() {
        while (engine::Time::time() < 1.1f) Steps(1);
        for (Character* c : World::characters) ASSERT_TRUE(c->isGrounded()) << c->GetName();
    }

    /// A jump shows as upward speed after the step that applies its force.
    static bool Jumped(const Character* c) { return c->rigidbody()->velocity().y > 1; }
    static bool Stunned(const Character* c) { return c->disableMoveUntil > engine::Time::time(); }
};

/// A pool manager and an effect manager with an entry for each effect type listed.
class EffectWorldTest : public WorldTest {
protected:
    std::unique_ptr<SceneObject> explosionPrefab = std::make_unique<SceneObject>("Explosion Effect");
    std::unique_ptr<SceneObject> bigExplosionPrefab = std::make_unique<SceneObject>("Big Explosion Effect");
    EffectManager* effects = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        Make("Pools")->AddComponent<PoolManager>();
        effects = Make("Effects")->AddComponent<EffectManager>();
        effects->effectPrefabs = {{EffectType::Explosion, explosionPrefab.get()},
                                  {EffectType::BigExplosion, bigExplosionPrefab.get()}};
    }

    /// Copies of `prefab` handed out by the pool so far (effects are never given back here).
    static int Spawned(const std::unique_ptr<SceneObject>& prefab) {
        int n = 0;
        for (const auto& [copy, entry] : PoolManager::instance->prefabsByInstances)
            if (entry.prefab == prefab.get() && entry.copy) ++n;
        return n;
    }
};

}  // namespace world_test
