// What the game tests' fixtures share: a running engine driven one physics step a frame, the
// body of a racer as the shipped racers have it, and a bullet template built in code. The
// fixtures of each folder add what their tests are about (ground, managers, listeners).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/shooting/Bullet.h"

namespace test {

/// The game's physics step, seconds.
constexpr float STEP = 0.02f;

/// A running engine, quiet, at the game's fixed step. Tests drive whole fixed steps.
class GameTest : public ::testing::Test {
protected:
    engine::Engine engine;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Time::SetFixedDeltaTime(STEP);
    }

    /// One frame per physics step.
    void Steps(int n) { engine.Step(n, STEP); }
};

/// A racer's body on `o`: a rigidbody with its rotation frozen (gravity off unless a test turns
/// it on) and the 1.6 m capsule standing on the object's origin, 0.3 m round. Returns the capsule.
inline engine::CapsuleCollider* AddRacerBody(engine::SceneObject& o) {
    auto* body = o.AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->constraints = engine::RigidbodyConstraints::FreezeRotation;
    auto* capsule = o.AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter({0, 0.8f, 0});
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.6f);
    return capsule;
}

/// A bullet template outside any scene: a rigidbody of mass 1, a sphere of `radius` and the
/// Bullet that knows it.
inline std::unique_ptr<engine::SceneObject> MakeBulletTemplate(float radius = 0.1f) {
    auto made = std::make_unique<engine::SceneObject>("Bullet");
    made->AddComponent<engine::Rigidbody>()->mass = 1;
    auto* sphere = made->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(radius);
    made->AddComponent<Bullet>()->sphereCollider = sphere;
    return made;
}

}  // namespace test
