// The aiming half of the racer: the aim clamped to its limits on the next update while the launch
// direction always uses [-1, 1], the shot interval and the loaded-bullet dummy, the settling after
// a release, and slow motion asked for by a player aiming in mid-air.
#include "ShooterFixture.h"
#include "engine/core/Object.h"

namespace racer_test {
namespace {

using engine::Vec2;

constexpr float EPS = 1e-5f;

struct DirectionCase {
    const char* name;
    Vec2 aim;
    Character::Limit limitX, limitY;
    Vec2 clampedAim;  // aimInput after the next update
    Vec3 local;       // shotDirection before the racer's rotation
};
// A failure names the row.
void PrintTo(const DirectionCase& c, std::ostream* out) {
    *out << c.name;
}

class AimDirection : public ShooterTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(AimDirection, ClampsToTheLimitsAndLaunchesWithinTheUnitSquare) {
    const DirectionCase& p = GetParam();
    Character* c = MakeRacer({0, GROUNDED_Y, 0});
    c->aimLimitX = p.limitX;
    c->aimLimitY = p.limitY;
    c->aimInput = p.aim;
    Steps(1);
    EXPECT_NEAR(c->aimInput.x, p.clampedAim.x, EPS);
    EXPECT_NEAR(c->aimInput.y, p.clampedAim.y, EPS);
    EXPECT_NEAR(Anim(c).GetFloat("Aim X"), p.clampedAim.x, EPS);
    EXPECT_NEAR(Anim(c).GetFloat("Aim Y"), p.clampedAim.y, EPS);

    // Only the rotation applies: a turned, scaled racer launches along its own turned axes.
    engine::Transform& t = c->transform();
    t.SetRotation(engine::Euler(0, 90, 0));
    t.SetLocalScale({2, 2, 2});
    const Vec3 expected(p.local.z, p.local.y, -p.local.x);
    const Vec3 got = c->shotDirection();
    EXPECT_NEAR(got.x, expected.x, EPS);
    EXPECT_NEAR(got.y, expected.y, EPS);
    EXPECT_NEAR(got.z, expected.z, EPS);
    EXPECT_NEAR(engine::Magnitude(got), engine::Magnitude(p.local), EPS) << "not normalised";
}

const Character::Limit UNIT{-1, 1};
const Character::Limit WIDE_X{-3, 3};
const Character::Limit WIDE_Y{-2, 2};

INSTANTIATE_TEST_SUITE_P(
    Character, AimDirection,
    ::testing::Values(DirectionCase{"Centre", {0, 0}, UNIT, UNIT, {0, 0}, {0, 0, 1}},
                      DirectionCase{"Inside", {-0.5f, 0.25f}, UNIT, UNIT, {-0.5f, 0.25f}, {-0.5f, 0.25f, 1}},
                      // The corner of the aim square: sqrt(3) long, a correspondingly stronger shot.
                      DirectionCase{"CornerUpRight", {1, 1}, UNIT, UNIT, {1, 1}, {1, 1, 1}},
                      DirectionCase{"FarOutside", {5, -5}, UNIT, UNIT, {1, -1}, {1, -1, 1}},
                      // Wider limits keep the aim (and the animator) past 1, never the launch.
                      DirectionCase{"WideLimits", {2.5f, -4}, WIDE_X, WIDE_Y, {2.5f, -2}, {1, -1, 1}},
                      DirectionCase{"NarrowLimits",
                                    {0.9f, -0.9f},
                                    {-0.5f, 0.5f},
                                    {-0.25f, 0.25f},
                                    {0.5f, -0.25f},
                                    {0.5f, -0.25f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Firing hides the loaded dummy; a release inside the interval fires nothing but still clears
// the preview, settles the aim and restores time; the dummy is back on the first frame past
// the interval.
TEST_F(ShooterTest, OneShotPerIntervalAndTheDummyReturnsOnceItHasPassed) {
    Character* c = ArmedRacer(GROUNDED_Y);
    c->shotInterval = 0.5f;
    Steps(3);
    Weapon* weapon = c->weapon();
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(weapon->IsVisualVisible());

    const float firstShot = engine::Time::time();
    c->BeginAim();
    c->Shot();
    EXPECT_EQ(c->shotsFired(), 1);
    EXPECT_FALSE(weapon->IsVisualVisible());

    RunUntil(firstShot + 0.3f);
    c->BeginAim();
    c->aimInput = {0.5f, 0.5f};
    c->Aim();
    ASSERT_FALSE(shots->trajectoryPoints().empty());
    timeManager->SlowDownScale();
    c->Shot();
    EXPECT_EQ(c->shotsFired(), 1) << "0.3 s after the first shot";
    EXPECT_TRUE(shots->trajectoryPoints().empty());
    EXPECT_TRUE(c->resetAim);
    EXPECT_FALSE(c->aiming);
    EXPECT_EQ(timeManager->expectedScale, timeManager->normalScale);

    float shownAt = -1;
    while (shownAt < 0 && engine::Time::time() < firstShot + 1) {
        Steps(1);
        if (weapon->IsVisualVisible()) shownAt = engine::Time::time();
    }
    EXPECT_GT(shownAt, firstShot + 0.5f);
    EXPECT_LE(shownAt, firstShot + 0.5f + STEP + EPS);
    c->Shot();
    EXPECT_EQ(c->shotsFired(), 2);
}

struct SettleCase {
    const char* name;
    float delay, speed, timeScale;
    int frames;  // of STEP real seconds
    Vec2 expected;
};
// A failure names the row.
void PrintTo(const SettleCase& c, std::ostream* out) {
    *out << c.name;
}

class AimSettling : public ShooterTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(AimSettling, DriftsBackToTheCentreInGameTime) {
    const SettleCase& p = GetParam();
    timeManager->SetEnabled(false);  // the scale stays where the case puts it
    Character* c = ArmedRacer(GROUNDED_Y);
    c->resetAimDelay = p.delay;
    c->resetAimSpeed = p.speed;
    Steps(1);
    engine::Time::SetTimeScale(p.timeScale);
    c->BeginAim();
    c->aimInput = {1, -0.5f};
    c->Shot();
    Steps(p.frames);
    EXPECT_NEAR(c->aimInput.x, p.expected.x, 1e-4f);
    EXPECT_NEAR(c->aimInput.y, p.expected.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Character, AimSettling,
                         ::testing::Values(SettleCase{"HalfWay", 0, 1, 1, 25, {0.5f, 0}},
                                           SettleCase{"BackAfterOneSecond", 0, 1, 1, 50, {0, 0}},
                                           SettleCase{"StaysAtTheCentre", 0, 1, 1, 80, {0, 0}},
                                           SettleCase{"Faster", 0, 2, 1, 10, {0.6f, -0.1f}},
                                           SettleCase{"WaitsForTheDelay", 0.21f, 1, 1, 10, {1, -0.5f}},
                                           SettleCase{"AfterTheDelay", 0.21f, 1, 1, 35, {0.5f, 0}},
                                           // One real second at half speed is half a second of game time.
                                           SettleCase{"SlowMotion", 0, 1, 0.5f, 50, {0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShooterTest, AimWithoutAReleaseDoesNotSettle) {
    Character* c = ArmedRacer(GROUNDED_Y);
    c->BeginAim();
    c->aimInput = {0.75f, 0.5f};
    Steps(30);
    EXPECT_EQ(c->aimInput, Vec2(0.75f, 0.5f));
}

struct SlowMotionCase {
    const char* name;
    const char* tag;
    float y;
    bool slows;
};
// A failure names the row.
void PrintTo(const SlowMotionCase& c, std::ostream* out) {
    *out << c.name;
}

class AimSlowMotion : public ShooterTest, public ::testing::WithParamInterface<SlowMotionCase> {};

TEST_P(AimSlowMotion, OnlyThePlayerInMidAirAsksAndEveryReleaseRestores) {
    const SlowMotionCase& p = GetParam();
    Character* c = ArmedRacer(p.y, p.tag);
    Steps(1);
    ASSERT_EQ(c->isGrounded(), p.y == GROUNDED_Y);
    timeManager->slowDownScale = 0.2f;
    c->BeginAim();
    EXPECT_TRUE(c->aiming);
    EXPECT_FALSE(c->resetAim);
    EXPECT_EQ(timeManager->expectedScale, p.slows ? timeManager->slowDownScale : timeManager->normalScale);
    c->Shot();
    EXPECT_EQ(timeManager->expectedScale, timeManager->normalScale);
}

INSTANTIATE_TEST_SUITE_P(Character, AimSlowMotion,
                         ::testing::Values(SlowMotionCase{"PlayerInMidAir", "Player", AIRBORNE_Y, true},
                                           SlowMotionCase{"PlayerGrounded", "Player", GROUNDED_Y, false},
                                           SlowMotionCase{"OpponentInMidAir", "Untagged", AIRBORNE_Y, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Aiming ends the jump pose for the rest of the airborne phase, also after the release.
TEST_F(ShooterTest, AimingInAJumpShowsTheAimPose) {
    Character* c = ArmedRacer(GROUNDED_Y);
    Steps(60);  // past the first jump interval
    c->Jump();
    Steps(1);
    c->transform().SetPosition({0, 4, 0});
    Steps(1);
    ASSERT_EQ(StateOf(c), Character::State::InAir);
    c->BeginAim();
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::InAirAim);
    c->Shot();
    Steps(1);
    EXPECT_EQ(StateOf(c), Character::State::InAirAim);
}

TEST_F(ShooterTest, EquippingDestroysTheOldWeaponAndSeatsTheNewOne) {
    Character* c = ArmedRacer(GROUNDED_Y);
    const engine::Ref<Weapon> old(c->weapon());
    Weapon* next = MakeWeapon("Rifle");
    next->transform().SetLocalPosition({3, 2, 1});
    next->transform().SetLocalRotation(engine::Euler(0, 45, 0));
    c->SetWeapon(next);
    Steps(1);
    EXPECT_FALSE(old) << "the old weapon's object is destroyed";
    EXPECT_EQ(c->weapon(), next);
    EXPECT_EQ(next->transform().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(next->transform().localRotation(), engine::QuatIdentity());
    EXPECT_EQ(engine.scene().Find("Gun"), nullptr);
}

}  // namespace
}  // namespace racer_test
