// Racer movement: the grounding ray's reach, the driving force with its one-sided speed cap,
// braking on the ground and below the fall height, jumps and the enemy-shot stun.
#include <cctype>
#include <string>

#include "RacerFixture.h"
#include "engine/core/Scene.h"
#include "game/world/World.h"

namespace racer_test {
namespace {

struct GroundCase {
    const char* name;
    float height;
    bool grounded;
};
// A failure names the row.
void PrintTo(const GroundCase& c, std::ostream* out) {
    *out << c.name;
}

class Grounding : public RacerTest, public ::testing::WithParamInterface<GroundCase> {};

// The ray reaches 0.85 below the origin; below the fall height nothing counts as ground, even
// with a ground box right under the racer.
TEST_P(Grounding, FollowsTheRayReach) {
    const GroundCase& g = GetParam();
    if (g.height < Character::FALL_HEIGHT) {
        engine::SceneObject* low = engine.scene().CreateObject("Low ground");
        low->SetLayer(GROUND_LAYER);
        low->transform().SetLocalPosition({20, g.height - 0.6f, 0});
        low->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 2});
    }
    Character* c = MakeRacer({g.height < Character::FALL_HEIGHT ? 20.f : 0.f, g.height, 0});
    Steps(2);
    EXPECT_EQ(c->isGrounded(), g.grounded) << "height " << g.height;
}

INSTANTIATE_TEST_SUITE_P(Character, Grounding,
                         ::testing::Values(GroundCase{"GroundAt084Below", 0.84f, true},
                                           GroundCase{"GroundAt086Below", 0.86f, false},
                                           GroundCase{"OnTheGround", 0.0f, true},
                                           GroundCase{"BelowTheFallHeight", -1.05f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacerTest, GroundingIgnoresLayersOutsideTheMask) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->groundLayers = engine::LayerMask::Of(CHARACTER_LAYER);
    Steps(2);
    EXPECT_FALSE(c->isGrounded());
}

// Each step the force is added and the speed carried into the step is capped, so the speed
// settles at the cap plus one step's worth of force.
TEST_F(RacerTest, DrivingForceIsCappedAlongPlusZOnly) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->moving = true;
    Steps(100);
    const float perStep = c->moveForce * STEP / c->rigidbody()->mass;
    EXPECT_NEAR(c->rigidbody()->velocity().z, c->maxMoveSpeed + perStep, 1e-3f);
    EXPECT_NEAR(c->rigidbody()->velocity().x, 0, 1e-5f);
    EXPECT_FLOAT_EQ(Anim(c).GetFloat("Run Speed"), 1.0f);

    // A push backwards is not raised to the cap: the force brings it back step by step.
    c->rigidbody()->SetVelocity({0, 0, -5});
    Steps(1);
    EXPECT_NEAR(c->rigidbody()->velocity().z, -5 + perStep, 1e-4f);
    Steps(1);
    EXPECT_NEAR(c->rigidbody()->velocity().z, -5 + 2 * perStep, 1e-4f);
    EXPECT_NEAR(Anim(c).GetFloat("Run Speed"), (-5 + perStep) / c->maxMoveSpeed, 1e-4f);
}

TEST_F(RacerTest, DrivesAlongPlusZWhateverItFaces) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->transform().SetRotation(engine::Euler(0, 90, 0));
    c->moving = true;
    Steps(10);
    EXPECT_GT(c->rigidbody()->velocity().z, 1.0f);
    EXPECT_NEAR(c->rigidbody()->velocity().x, 0, 1e-4f);
}

TEST_F(RacerTest, BrakesBelowFallHeightWithoutForceAndNeverGrounds) {
    engine::SceneObject* low = engine.scene().CreateObject("Low ground");
    low->SetLayer(GROUND_LAYER);
    low->transform().SetLocalPosition({20, -3, 0});
    low->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 400});
    Character* c = MakeRacer({20, -2, 0});
    c->moving = true;
    c->rigidbody()->SetVelocity({0.5f, 0.25f, 5});
    Steps(50);  // one second
    EXPECT_FALSE(c->isGrounded());
    EXPECT_NEAR(c->rigidbody()->velocity().z, 4.0f, 1e-3f);
    EXPECT_NEAR(c->rigidbody()->velocity().x, 0.5f, 1e-5f);
    EXPECT_NEAR(c->rigidbody()->velocity().y, 0.25f, 1e-5f);
}

struct BrakeCase {
    const char* name;
    float height;
    bool obstacleStop;
    bool moving;
    float zAfterTenSteps;
};
// A failure names the row.
void PrintTo(const BrakeCase& c, std::ostream* out) {
    *out << c.name;
}

class Braking : public RacerTest, public ::testing::WithParamInterface<BrakeCase> {};

// Not driving on the ground brakes by stoppingSpeed; not driving in the air leaves the velocity.
TEST_P(Braking, WhenNotDriving) {
    const BrakeCase& b = GetParam();
    Character* c = MakeRacer({0, b.height, 0});
    c->moving = b.moving;
    c->obstacleStop = b.obstacleStop;
    c->rigidbody()->SetVelocity({0, 0, 5});
    Steps(10);  // 0.2 s
    EXPECT_NEAR(c->rigidbody()->velocity().z, b.zAfterTenSteps, 1e-3f) << b.name;
}

INSTANTIATE_TEST_SUITE_P(Character, Braking,
                         ::testing::Values(BrakeCase{"waiting", 0.5f, false, false, 3.0f},
                                           BrakeCase{"held by an obstacle", 0.5f, true, true, 3.0f},
                                           BrakeCase{"airborne", 5.0f, false, false, 5.0f}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A jump is a continuous force over one step, only when grounded and strictly more than
// jumpInterval after the last one (the first interval counts from time 0).
TEST_F(RacerTest, JumpNeedsGroundAndTheInterval) {
    Character* c = MakeRacer({0, 0.5f, 0});
    auto jumpAndMeasure = [&] {
        c->Jump();
        Steps(1);
        const float vy = c->rigidbody()->velocity().y;
        c->rigidbody()->SetVelocity({0, 0, 0});
        c->transform().SetPosition({0, 0.5f, 0});
        Steps(1);
        return vy;
    };
    Steps(5);
    ASSERT_TRUE(c->isGrounded());
    EXPECT_EQ(jumpAndMeasure(), 0) << "within the first interval after time 0";

    RunUntil(1.1f);
    const float expected = c->jumpForceVector.y * STEP / c->rigidbody()->mass;
    EXPECT_NEAR(jumpAndMeasure(), expected, 1e-3f);
    EXPECT_EQ(jumpAndMeasure(), 0) << "second jump inside the interval";
    RunUntil(2.0f);
    EXPECT_EQ(jumpAndMeasure(), 0) << "still inside: the first jump was after 1.1";
    RunUntil(2.3f);
    EXPECT_NEAR(jumpAndMeasure(), expected, 1e-3f);

    RunUntil(4.0f);
    c->transform().SetPosition({0, 5, 0});
    Steps(2);
    ASSERT_FALSE(c->isGrounded());
    EXPECT_EQ(jumpAndMeasure(), 0) << "airborne";
}

TEST_F(RacerTest, EnemyShotStunReplacesItsEndTimeAndBlocksDriving) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->moving = true;
    RunUntil(10.0f);
    const float t10 = engine::Time::time();
    c->EnemyShotReceived();
    EXPECT_FLOAT_EQ(c->disableMoveUntil, t10 + 2);
    RunUntil(11.0f);
    const float t11 = engine::Time::time();
    c->EnemyShotReceived();
    EXPECT_FLOAT_EQ(c->disableMoveUntil, t11 + 2) << "a second stun moves the end, it does not add";

    // Stunned: brakes to a stop and shows Idle.
    RunUntil(12.5f);
    EXPECT_NEAR(c->rigidbody()->velocity().z, 0, 1e-4f);
    EXPECT_EQ(StateOf(c), Character::State::Idle);
    RunUntil(c->disableMoveUntil + 0.2f);
    EXPECT_GT(c->rigidbody()->velocity().z, 1.0f);
    EXPECT_EQ(StateOf(c), Character::State::Run);
}

TEST_F(RacerTest, BelongsToTheRegistryWhileEnabled) {
    Character* c = MakeRacer({0, 0.5f, 0});
    EXPECT_TRUE(World::characters.Contains(c));
    c->SetEnabled(false);
    EXPECT_FALSE(World::characters.Contains(c));
    c->SetEnabled(true);
    c->sceneObject().SetActive(false);
    EXPECT_FALSE(World::characters.Contains(c));
    c->sceneObject().SetActive(true);
    EXPECT_TRUE(World::characters.Contains(c));
    engine::DestroyImmediate(&c->sceneObject());
    EXPECT_FALSE(World::characters.Contains(c));
}

}  // namespace
}  // namespace racer_test
