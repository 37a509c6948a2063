// Firing pooled bullets: the launch a shot gives (the aim's length, the time scale), the gravity
// flag each firing sets, and what the racer sees of it.
#include <cmath>
#include <optional>

#include "ShootingFixture.h"
#include "engine/math/Math.h"

namespace shooting_test {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct LaunchCase {
    const char* name;
    engine::Vec2 aim;
    float timeScale;
    Vec3 localDirection;  // the launch force over shotForce, in the racer's axes
};
// A failure names the row.
void PrintTo(const LaunchCase& c, std::ostream* out) {
    *out << c.name;
}

class ShotLaunchTest : public ShootingTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(ShotLaunchTest, OneStepGivesTheAimTimesShotForce) {
    const LaunchCase& c = GetParam();
    engine::Time::SetTimeScale(c.timeScale);
    engine::Time::SetFixedDeltaTime(STEP * c.timeScale);
    Character* racer = Racer(Vec3(0, 5, 0));
    racer->transform().SetRotation(engine::Euler(0, 90, 0));  // forward +x, right -z
    racer->aimInput = c.aim;
    bullet->shotForce = 50;
    bullet->sceneObject().GetComponent<engine::Rigidbody>()->mass = 2;

    shots->Shot(*racer);
    // One frame of exactly one fixed step, at any scale.
    engine.Step(1, STEP);

    SceneObject* copy = OnlyCopy();
    ASSERT_NE(copy, nullptr);
    const float step = STEP * c.timeScale;
    // Force / scale over a step that is scale x STEP: the scale drops out; gravity does not.
    const Vec3 expected =
        engine::Euler(0, 90, 0) * c.localDirection * (50.0f * STEP / 2) + Vec3(0, -9.81f * step, 0);
    ExpectNear(copy->GetComponent<engine::Rigidbody>()->velocity(), expected, 1e-4f);
    EXPECT_EQ(copy->GetComponent<Bullet>()->owner.get(), racer);
    EXPECT_TRUE(racer->animator->GetBool("Shot"));
}

INSTANTIATE_TEST_SUITE_P(Aims, ShotLaunchTest,
                         ::testing::Values(LaunchCase{"Centred", {0, 0}, 1, {0, 0, 1}},
                                           LaunchCase{"Corner", {1, 1}, 1, {1, 1, 1}},  // sqrt(3) x shotForce
                                           LaunchCase{"CentredInSlowMotion", {0, 0}, 0.2f, {0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The preview and the shot follow one launch rule: what the preview starts its path with is
// what the bullet flies with after its first step (less that step's gravity), at any scale.
TEST_P(ShotLaunchTest, ThePreviewStartsWithTheVelocityTheShotGets) {
    const LaunchCase& c = GetParam();
    engine::Time::SetTimeScale(c.timeScale);
    engine::Time::SetFixedDeltaTime(STEP * c.timeScale);
    Character* racer = Racer(Vec3(0, 5, 0));
    racer->aimInput = c.aim;
    bullet->shotForce = 50;
    bullet->sceneObject().GetComponent<engine::Rigidbody>()->mass = 2;
    const std::optional<Vec3> predicted = ShotManager::LaunchVelocity(racer->shotDirection() * 50.0f, 2);
    ASSERT_TRUE(predicted);

    shots->Shot(*racer);
    engine.Step(1, STEP);
    SceneObject* copy = OnlyCopy();
    ASSERT_NE(copy, nullptr);
    const Vec3 gravity(0, -9.81f * STEP * c.timeScale, 0);
    ExpectNear(copy->GetComponent<engine::Rigidbody>()->velocity() - gravity, *predicted, 1e-4f);
}

// While the clock stands still the rule has no value: no path, no shot, nothing infinite
// handed to the physics. A bullet without mass has no path either (a force cannot move it).
TEST_F(ShootingTest, NothingIsLaunchedWhileTheClockStandsStillOrWithoutMass) {
    Character* racer = Racer(Vec3(0, 5, 0));
    engine::Time::SetTimeScale(0);
    EXPECT_FALSE(ShotManager::LaunchForce(Vec3(0, 0, 100)));
    EXPECT_FALSE(ShotManager::LaunchVelocity(Vec3(0, 0, 100), 1));
    shots->UpdateTrajectory(*racer);
    EXPECT_TRUE(shots->trajectoryPoints().empty());
    EXPECT_FALSE(shots->drawLastPoint());
    shots->Shot(*racer);
    shots->ShotAt(*racer, Vec3(0, 5, 10));
    EXPECT_TRUE(pools->prefabsByInstances.empty());
    EXPECT_FALSE(racer->animator->GetBool("Shot"));

    engine::Time::SetTimeScale(1);
    for (float mass : {0.0f, -1.0f}) {
        SCOPED_TRACE(mass);
        bullet->sceneObject().GetComponent<engine::Rigidbody>()->mass = mass;
        EXPECT_FALSE(ShotManager::LaunchVelocity(Vec3(0, 0, 100), mass));
        shots->UpdateTrajectory(*racer);
        EXPECT_TRUE(shots->trajectoryPoints().empty());
    }
}

TEST_F(ShootingTest, StraightShotThenBallisticShotOnOnePooledCopy) {
    Character* racer = Racer(Vec3(0, 5, 0));
    shots->ShotAt(*racer, Vec3(3, 1, 0));  // unit direction (0.6, -0.8, 0)
    SceneObject* copy = OnlyCopy();
    ASSERT_NE(copy, nullptr);
    auto* body = copy->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(copy->transform().position(), Vec3(0, 5, 0));
    Steps(1);
    const Vec3 straight = Vec3(0.6f, -0.8f, 0) * (100 * STEP);
    ExpectNear(body->velocity(), straight, 1e-4f);
    Steps(5);
    SCOPED_TRACE("no gravity on a straight shot");
    ExpectNear(body->velocity(), straight, 1e-4f);
    EXPECT_TRUE(racer->animator->GetBool("Shot"));

    pools->ReleaseInstance(copy);
    racer->animator->ResetTrigger("Shot");
    shots->Shot(*racer);
    ASSERT_EQ(pools->prefabsByInstances.count(copy), 1u) << "the same copy again";
    EXPECT_EQ(copy->transform().position(), Vec3(0, 5, 0));
    Steps(1);
    SCOPED_TRACE("velocity reset, gravity on");
    ExpectNear(body->velocity(), Vec3(0, -9.81f * STEP, 100 * STEP), 1e-4f);
    EXPECT_TRUE(racer->animator->GetBool("Shot"));
}

TEST_F(ShootingTest, StraightShotAtTheMuzzleHangsThere) {
    Character* racer = Racer(Vec3(0, 5, 0));
    shots->ShotAt(*racer, racer->shotOffset());
    SceneObject* copy = OnlyCopy();
    ASSERT_NE(copy, nullptr);
    Steps(10);
    EXPECT_EQ(copy->GetComponent<engine::Rigidbody>()->velocity(), Vec3(0));
    EXPECT_EQ(copy->transform().position(), Vec3(0, 5, 0));
}

TEST_F(ShootingTest, RacerWithoutWeaponNeitherPredictsNorFires) {
    Character* racer = Racer(Vec3(0, 5, 0));
    shots->UpdateTrajectory(*racer);
    ASSERT_FALSE(shots->trajectoryPoints().empty());
    racer->SetWeapon(nullptr);

    shots->UpdateTrajectory(*racer);
    shots->Shot(*racer);
    shots->ShotAt(*racer, Vec3(0, 0, 10));
    EXPECT_TRUE(shots->trajectoryPoints().empty()) << "the old path is gone too";
    EXPECT_TRUE(pools->prefabsByInstances.empty());
    EXPECT_FALSE(racer->animator->GetBool("Shot"));
}

}  // namespace
}  // namespace shooting_test
