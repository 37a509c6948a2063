// The animator rules: airborne states with and without a jump, the win state and its trigger,
// the fallen override, the turn at 720 degrees per second, and the course triggers.
#include "RacerFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

namespace racer_test {
namespace {

constexpr float FRAME = 1.0f / 50.0f;

TEST_F(RacerTest, AirborneWithoutAJumpShowsInAirAim) {
    Character* c = MakeRacer({0, 3, 0});
    c->moving = true;
    Steps(3);
    EXPECT_EQ(StateOf(c), Character::State::InAirAim);
}

// InAir is entered once per airborne phase: the first airborne frame draws "Jump Random" from
// the shared generator, later frames in the air leave the state and the generator alone.
TEST_F(RacerTest, JumpShowsInAirOncePerAirbornePhase) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->moving = true;
    Steps(60);  // past the first jump interval
    ASSERT_EQ(StateOf(c), Character::State::Run);
    c->Jump();
    Steps(1);  // the jump force acts; still grounded this step
    c->transform().SetPosition({0, 4, c->transform().position().z});
    engine::Random::InitState(7);
    const engine::Random::State seeded = engine::Random::state();
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::InAir);
    EXPECT_EQ(Anim(c).GetInteger("Jump Random"), 0);
    EXPECT_NE(engine::Random::state(), seeded) << "entering InAir draws once";

    const engine::Random::State afterEntry = engine::Random::state();
    Steps(5);
    EXPECT_EQ(StateOf(c), Character::State::InAir);
    EXPECT_EQ(engine::Random::state(), afterEntry) << "no second draw in the same phase";

    c->aiming = true;
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::InAirAim) << "aiming in the air";
    c->aiming = false;
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::InAir);
}

TEST_F(RacerTest, WinFiresTheTriggerOnceKeepsTheStateAndTurnsAround) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->moving = true;
    Steps(30);
    c->Win();
    EXPECT_FALSE(c->moving);
    EXPECT_TRUE(c->win);
    EXPECT_EQ(StateOf(c), Character::State::Win);
    EXPECT_TRUE(Anim(c).GetBool("Win"));
    Anim(c).ResetTrigger("Win");

    engine.Step(5, FRAME);  // 0.1 s of game time: 72 degrees
    EXPECT_NEAR(engine::Angle(c->transform().rotation(), engine::QuatIdentity()), 72.0f, 0.5f);
    engine.Step(50, FRAME);
    EXPECT_NEAR(engine::Angle(c->transform().rotation(), engine::Euler(0, 180, 0)), 0.0f, 0.1f);
    EXPECT_EQ(StateOf(c), Character::State::Win);
    EXPECT_FALSE(Anim(c).GetBool("Win")) << "the trigger fires only from Win()";
    EXPECT_NEAR(c->rigidbody()->velocity().z, 0, 1e-4f) << "brakes to a stop";
}

TEST_F(RacerTest, TurnFollowsGameTime) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->Win();
    engine::Time::SetTimeScale(0.5f);
    engine.Step(5, FRAME);  // 0.05 s of game time: 36 degrees
    engine::Time::SetTimeScale(1);
    EXPECT_NEAR(engine::Angle(c->transform().rotation(), engine::QuatIdentity()), 36.0f, 0.5f);
}

TEST_F(RacerTest, NotWinningFacesPlusZAgain) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->transform().SetRotation(engine::Euler(0, 90, 0));
    engine.Step(5, FRAME);
    EXPECT_NEAR(engine::Angle(c->transform().rotation(), engine::QuatIdentity()), 18.0f, 0.5f);
}

// A trigger volume tagged `tag` around the racer's body.
engine::SceneObject* MakeTrigger(engine::Scene& scene, const std::string& tag, Vec3 at) {
    engine::SceneObject* t = scene.CreateObject(tag + " trigger");
    t->tag = tag;
    t->transform().SetLocalPosition(at);
    auto* box = t->AddComponent<engine::BoxCollider>();
    box->SetTrigger(true);
    box->SetSize({2, 2, 2});
    return t;
}

// "BonusFail" makes the racer fallen; a later Win() still fires the trigger once, but from the
// next frame on the state shows Falled, and the racer still turns to face -z.
TEST_F(RacerTest, BonusFailThenWinShowsFalled) {
    Character* c = MakeRacer({0, 0.5f, 0});
    c->moving = true;
    MakeTrigger(engine.scene(), "BonusFail", {0, 1, 0});
    Steps(2);
    EXPECT_FALSE(c->moving);
    EXPECT_TRUE(c->falled);
    EXPECT_EQ(StateOf(c), Character::State::Falled);

    c->Win();
    EXPECT_EQ(StateOf(c), Character::State::Win);
    EXPECT_TRUE(Anim(c).GetBool("Win"));
    Anim(c).ResetTrigger("Win");
    engine.Step(1, FRAME);
    EXPECT_EQ(StateOf(c), Character::State::Falled);
    EXPECT_FALSE(Anim(c).GetBool("Win"));
    engine.Step(60, FRAME);
    EXPECT_NEAR(engine::Angle(c->transform().rotation(), engine::Euler(0, 180, 0)), 0.0f, 0.1f);
}

TEST_F(RacerTest, StoppedRacerShowsIdleAndHeldRacerToo) {
    Character* c = MakeRacer({0, 0.5f, 0});
    Steps(2);
    EXPECT_EQ(StateOf(c), Character::State::Idle);
    c->moving = true;
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::Run);
    c->obstacleStop = true;
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::Idle);
}

}  // namespace
}  // namespace racer_test
