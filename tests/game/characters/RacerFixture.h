// A running engine with a long ground box on the "Ground" layer and a racer built in code:
// rigidbody with frozen rotation (gravity off unless a test turns it on), capsule, animator and
// Character. Tests drive whole fixed steps: one frame per physics step.
#pragma once

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Character.h"

namespace racer_test {

using engine::Vec3;

constexpr int GROUND_LAYER = 8;
constexpr int CHARACTER_LAYER = 9;
constexpr float STEP = 0.02f;

class RacerTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::SceneObject* ground = nullptr;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Time::SetFixedDeltaTime(STEP);
        // Top surface at y = 0.
        ground = engine.scene().CreateObject("Ground");
        ground->SetLayer(GROUND_LAYER);
        ground->transform().SetLocalPosition({0, -0.5f, 50});
        ground->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 200});
    }

    Character* MakeRacer(Vec3 position, const std::string& name = "Racer") {
        engine::SceneObject* o = engine.scene().CreateObject(name);
        o->SetLayer(CHARACTER_LAYER);
        o->transform().SetLocalPosition(position);
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->constraints = engine::RigidbodyConstraints::FreezeRotation;
        auto* capsule = o->AddComponent<engine::CapsuleCollider>();
        capsule->SetCenter({0, 0.8f, 0});
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.6f);
        capsule->SetFriction(0);
        o->CreateChild("Body")->AddComponent<engine::Animator>();
        auto* c = o->AddComponent<Character>();
        c->groundLayers = engine::LayerMask::Of(GROUND_LAYER);
        c->moveForce = 30;
        c->maxMoveSpeed = 6;
        c->jumpForceVector = {0, 500, 0};
        return c;
    }

    static engine::Animator& Anim(Character* c) { return *c->animator; }
    static Character::State StateOf(Character* c) {
        return static_cast<Character::State>(c->animator->GetInteger("State"));
    }

    void Steps(int n) { engine.Step(n, STEP); }
    /// Runs steps until game time has reached `t`.
    void RunUntil(float t) {
        while (engine::Time::time() < t) Steps(1);
    }
};

}  // namespace racer_test
