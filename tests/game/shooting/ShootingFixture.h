// A running engine with the two managers shots need (ShotManager, PoolManager), a bullet template
// built in code, and helpers for walls and racers. Tests drive whole fixed steps: one frame per
// physics step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderModule.h"
#include "game/characters/Character.h"
#include "game/common/PoolManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/ShotManager.h"
#include "game/shooting/Weapon.h"
#include "support/GameFixture.h"

namespace shooting_test {

using engine::SceneObject;
using engine::Vec3;

constexpr int SCENERY_LAYER = 8;
constexpr int OTHER_LAYER = 9;
using test::STEP;
constexpr float BULLET_RADIUS = 0.1f;

class ShootingTest : public test::GameTest {
protected:
    ShotManager* shots = nullptr;
    PoolManager* pools = nullptr;
    std::unique_ptr<SceneObject> bulletTemplate = test::MakeBulletTemplate(BULLET_RADIUS);
    Bullet* bullet = nullptr;  // the template's component

    void SetUp() override {
        GameTest::SetUp();
        engine::Log::Clear();
        engine::Time::SetTimeScale(1);
        engine::Physics::SetGravity(Vec3(0, -9.81f, 0));
        pools = engine.scene().CreateObject("Pools")->AddComponent<PoolManager>();
        pools->transform().SetPosition(Vec3(0, -100, 0));
        shots = engine.scene().CreateObject("Shots")->AddComponent<ShotManager>();
        shots->raycastLayers = engine::LayerMask::Of(SCENERY_LAYER);
        shots->trajectoryPointMesh = engine::Mesh::Get("sphere");
        shots->trajectoryPointMaterial = std::make_shared<engine::Material>();
        shots->trajectoryEndPointMaterial = std::make_shared<engine::Material>();

        bulletTemplate->GetComponent<engine::Rigidbody>()->collisionDetection =
            engine::CollisionDetectionMode::Continuous;
        bullet = bulletTemplate->GetComponent<Bullet>();
        bullet->shotForce = 100;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Time::SetFixedDeltaTime(STEP);
    }

    /// A box of scenery: `size` centred at `center`.
    SceneObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer = SCENERY_LAYER,
                     SceneObject* parent = nullptr) {
        SceneObject* o = parent ? parent->CreateChild(name) : engine.scene().CreateObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition(center);
        o->AddComponent<engine::BoxCollider>()->SetSize(size);
        return o;
    }
    /// A wall across the course whose near face is at z = `face`.
    SceneObject* Wall(float face, int layer = SCENERY_LAYER) {
        return Box("Wall", Vec3(0, 0, face + 0.1f), Vec3(20, 20, 0.2f), layer);
    }

    /// A racer without body or collider (nothing for its own shots to hit), holding a weapon
    /// that fires the template; its muzzle is at its origin.
    Character* Racer(Vec3 position, const std::string& name = "Racer") {
        SceneObject* o = engine.scene().CreateObject(name);
        o->transform().SetPosition(position);
        o->CreateChild("Body")->AddComponent<engine::Animator>();
        auto* c = o->AddComponent<Character>();
        auto* weapon = engine.scene().CreateObject("Gun")->AddComponent<Weapon>();
        weapon->bullet = bullet;
        c->SetWeapon(weapon);
        return c;
    }

    /// The one bullet copy out of the pool, or nullptr when there is not exactly one.
    SceneObject* OnlyCopy() const {
        if (pools->prefabsByInstances.size() != 1) return nullptr;
        return pools->prefabsByInstances.begin()->second.copy.get();
    }

    const engine::RenderModule::FrameRecord& LastFrame() {
        return engine.GetModule<engine::RenderModule>().LastFrame();
    }
};

}  // namespace shooting_test
