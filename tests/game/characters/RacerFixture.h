// A running engine with a long ground box on the "Ground" layer and a racer built in code:
// rigidbody with frozen rotation (gravity off unless a test turns it on), capsule, animator and
// Character. Tests drive whole fixed steps: one frame per physics step.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "game/characters/Character.h"
#include "support/GameFixture.h"

namespace racer_test {

using engine::Vec3;

constexpr int GROUND_LAYER = 8;
constexpr int CHARACTER_LAYER = 9;
using test::STEP;

class RacerTest : public test::GameTest {
protected:
    engine::SceneObject* ground = nullptr;

    void SetUp() override {
        GameTest::SetUp();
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
        test::AddRacerBody(*o)->SetFriction(0);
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

    /// Runs steps until game time has reached `t`.
    void RunUntil(float t) {
        while (engine::Time::time() < t) Steps(1);
    }
};

}  // namespace racer_test
