// The aim preview: closed-form dots under gravity, the same at any time scale, the path ended by
// scenery (with the last dot dropped where the end marker would cover it), and what is drawn.
#include <cmath>

#include "ShootingFixture.h"

namespace shooting_test {
namespace {

// V = (0, 0, 20): dots 2 units apart along z, so walls fall cleanly between them.
const Vec3 FAST{0, 0, 1000};
// Launch point of the explicit-argument predictions. Its z of 0 keeps the arithmetic short: dot n
// of a FAST launch stands at z = 2n, so a face at z 7.5 falls between dots 3 (z 6) and 4 (z 8).
const Vec3 MUZZLE{0, 1, 0};

class TrajectoryTest : public ShootingTest {
protected:
    // The base SetUp has to run first, because the two scale factors are written through shots.
    void SetUp() override {
        ShootingTest::SetUp();
        // Overlap distance 2 x 0.25 + 0.5 = 1.
        shots->trajectoryPointScaleFactor = 0.25f;
        shots->trajectoryEndPointScaleFactor = 0.5f;
    }
    // Calls the overload that takes each input explicitly, so no racer is needed. With FAST, the
    // launch speed is 1000 / 1 x 0.02 = 20 units per second.
    void Predict(Vec3 force = FAST) {
        shots->UpdateTrajectory(force, 1, BULLET_RADIUS, MUZZLE, ShotManager::TRAJECTORY_STEP_TIME,
                                ShotManager::TRAJECTORY_MAX_TIME);
    }
    /// The dot at flight time 0.1 x n of a FAST launch from MUZZLE.
    static Vec3 FastDot(int n) {
        // Worked out afresh from n rather than summed from dot to dot, so it is an independent
        // check. For n = 3, t is 0.3, giving y = 1 - 0.5 x 9.81 x 0.09 = 0.55855 and z = 6.
        const float t = 0.1f * static_cast<float>(n);
        return MUZZLE + Vec3(0, -0.5f * 9.81f * t * t, 20 * t);
    }
};

// Compares axis by axis, so a failure shows which coordinate is off. The default tolerance suits
// points near the origin; callers pass a wider one for far dots or for points found by a physics
// sweep.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct TimeCase {
    const char* name;
    float timeScale;
    // Goes with timeScale: 0.02 x 0.2 = 0.004. A prediction that used this current step for its
    // launch speed would get 100 x 0.004 = 0.4 instead of 2, and dot 1 would stand at z 3.04
    // instead of 3.2.
    float fixedStep;
};
// A failure names the row.
void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << c.name;
}

class TrajectoryTimeTest : public ShootingTest, public ::testing::WithParamInterface<TimeCase> {};

// Both rows expect identical dots, although the time scale and the fixed step are set before the
// prediction runs. The first dot is at t = 0.1, not at the muzzle, and the fiftieth is at t = 5,
// which puts it at z = 3 + 2 x 5 = 13.
TEST_P(TrajectoryTimeTest, OpenPathIsFiftyClosedFormDotsAtAnyTimeScale) {
    engine::Time::SetTimeScale(GetParam().timeScale);
    engine::Time::SetFixedDeltaTime(GetParam().fixedStep);
    shots->trajectoryPointScaleFactor = 0.3f;
    Character* racer = Racer(Vec3(1, 2, 3));  // centred aim: shotDirection (0, 0, 1)

    shots->UpdateTrajectory(*racer);

    // V = (0, 0, 100) / 1 x 0.02 = (0, 0, 2); dot n at t = 0.1 n.
    const auto& dots = shots->trajectoryPoints();
    ASSERT_EQ(dots.size(), 50u);
    EXPECT_FALSE(shots->drawLastPoint());
    ExpectNear(dots[0], Vec3(1, 2 - 0.5f * 9.81f * 0.01f, 3.2f));
    for (size_t i = 0; i < dots.size(); ++i) {
        const float t = 0.1f * static_cast<float>(i + 1);
        // The tolerance is wider because the last dot has fallen about 122.6 units, where
        // neighbouring float values are already several millionths apart.
        ExpectNear(dots[i], Vec3(1, 2 - 0.5f * 9.81f * t * t, 3 + 2 * t), 1e-3f);
        // Matrix i belongs to dot i. Column 3 holds the position and the first three columns hold
        // a uniform scale without rotation, so the drawn size is exactly
        // trajectoryPointScaleFactor.
        const engine::Mat4& m = shots->trajectoryPointMatrixes()[i];
        EXPECT_EQ(Vec3(m[3]), dots[i]);
        EXPECT_EQ(m[0], engine::Vec4(0.3f, 0, 0, 0));
        EXPECT_EQ(m[1], engine::Vec4(0, 0.3f, 0, 0));
        EXPECT_EQ(m[2], engine::Vec4(0, 0, 0.3f, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TrajectoryTimeTest,
                         ::testing::Values(TimeCase{"NormalTime", 1, 0.02f}, TimeCase{"SlowMotion", 0.2f, 0.004f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrajectoryTest, GravityTakesOnlyItsVerticalPart) {
    // The sideways parts are there to be ignored. Dot 1 must be at (0, 0.99, 2); if gravity's x
    // and z counted, it would drift to x 0.015 and z 2.025.
    engine::Physics::SetGravity(Vec3(3, -2, 5));
    Predict();
    ASSERT_FALSE(shots->trajectoryPoints().empty());
    ExpectNear(shots->trajectoryPoints()[0], MUZZLE + Vec3(0, -0.5f * 2 * 0.01f, 2));
}

struct WallCase {
    const char* name;
    // Compared with the overlap distance of 1. At 1.5 the marker is clear of dot 3 and all three
    // dots stay; at 0.5 it would cover dot 3, so only two remain.
    float faceAfterDot3;  // how far past dot 3 (along z) the wall's face stands
    size_t dotsLeft;
};
// A failure names the row.
void PrintTo(const WallCase& c, std::ostream* out) {
    *out << c.name;
}

class TrajectoryWallTest : public TrajectoryTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(TrajectoryWallTest, WallBetweenDotsEndsThePathWithTheMarkerOnItsFace) {
    const float face = FastDot(3).z + GetParam().faceAfterDot3;
    Wall(face);

    Predict();

    const auto& dots = shots->trajectoryPoints();
    ASSERT_EQ(dots.size(), GetParam().dotsLeft);
    // Dots and matrices are parallel lists, so dropping the covered dot has to shorten both;
    // otherwise a dot that no longer exists would still be drawn.
    ASSERT_EQ(shots->trajectoryPointMatrixes().size(), dots.size());
    for (size_t i = 0; i < dots.size(); ++i) ExpectNear(dots[i], FastDot(static_cast<int>(i) + 1));
    ASSERT_TRUE(shots->drawLastPoint());
    // The point on the wall's face that the sphere touches, swept straight from dot 3 to dot 4.
    const Vec3 a = FastDot(3), b = FastDot(4);
    // The sphere's centre stops one radius before the face, so the fraction of the segment is
    // (face - radius - 6) / 2. That fixes x and y; z is then moved forward to the face, where the
    // sphere touches it.
    Vec3 expected = a + (b - a) * ((face - BULLET_RADIUS - a.z) / (b.z - a.z));
    expected.z = face;
    ExpectNear(shots->lastPoint(), expected, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrajectoryWallTest,
                         ::testing::Values(WallCase{"FarFromDot", 1.5f, 3}, WallCase{"OverlapsDot", 0.5f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrajectoryTest, FirstDotIsPlacedEvenBehindAWall) {
    // The stretch from the muzzle to dot 1 does not end the path, so a wall inside it changes
    // nothing and all 50 dots remain.
    Wall(1);  // between the muzzle (z 0) and dot 1 (z 2)
    Predict();
    EXPECT_EQ(shots->trajectoryPoints().size(), 50u);
    EXPECT_FALSE(shots->drawLastPoint());
}

struct IgnoredCase {
    const char* name;
    int layer;
    bool trigger;
};
// A failure names the row.
void PrintTo(const IgnoredCase& c, std::ostream* out) {
    *out << c.name;
}

class TrajectoryIgnoredTest : public TrajectoryTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(TrajectoryIgnoredTest, DoesNotEndThePath) {
    // The face is at z 7, between dots 3 and 4, where a solid wall on the scenery layer would cut
    // the path. Each row changes one property of such a wall: its layer or its trigger flag.
    SceneObject* wall = Wall(FastDot(3).z + 1, GetParam().layer);
    wall->GetComponent<engine::BoxCollider>()->SetTrigger(GetParam().trigger);
    Predict();
    EXPECT_EQ(shots->trajectoryPoints().size(), 50u);
    EXPECT_FALSE(shots->drawLastPoint());
}

INSTANTIATE_TEST_SUITE_P(Colliders, TrajectoryIgnoredTest,
                         ::testing::Values(IgnoredCase{"OutsideTheMask", OTHER_LAYER, false},
                                           IgnoredCase{"Trigger", SCENERY_LAYER, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrajectoryTest, EachPredictionReplacesThePrevious) {
    SceneObject* wall = Wall(FastDot(3).z + 1.5f);
    Predict();
    ASSERT_TRUE(shots->drawLastPoint());
    // The second path has to start from empty lists and a lowered marker flag. Appending to the
    // three dots left by the first would give 53.
    wall->SetActive(false);
    Predict();
    EXPECT_EQ(shots->trajectoryPoints().size(), 50u);
    EXPECT_EQ(shots->trajectoryPointMatrixes().size(), 50u);
    EXPECT_FALSE(shots->drawLastPoint()) << "an open path shows no marker";
}

TEST_F(TrajectoryTest, StepNotBelowMaxTimeAddsNothing) {
    // Fills the list with 50 dots first, so the empty result below proves that old dots are
    // removed even when no new ones are added.
    Predict();
    shots->UpdateTrajectory(FAST, 1, BULLET_RADIUS, MUZZLE, 1, 1);
    EXPECT_TRUE(shots->trajectoryPoints().empty());
}

TEST_F(TrajectoryTest, DotCountIsBoundedForAnyStep) {
    // A step of 0.0001 s over 5 s asks for about 50000 dots, so the cap decides the count. With
    // zero force the path simply falls from the muzzle.
    shots->UpdateTrajectory(Vec3(0), 1, BULLET_RADIUS, MUZZLE, 1e-4f, 5);
    EXPECT_EQ(shots->trajectoryPoints().size(), ShotManager::MAX_TRAJECTORY_POINTS + 1);
    EXPECT_EQ(shots->trajectoryPointMatrixes().size(), ShotManager::MAX_TRAJECTORY_POINTS + 1);
}

// --- Drawing -------------------------------------------------------------------------------------

TEST_F(TrajectoryTest, DrawsDotsThenTheMarkerUntilCleared) {
    Wall(FastDot(3).z + 1.5f);
    Predict();
    Steps(1);
    const auto& items = LastFrame().items;
    // Stops the test on a wrong count, since the checks below index up to items[3]. The marker
    // comes after the dots, so it is the last item.
    ASSERT_EQ(items.size(), 4u) << "three dots and the marker";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].matrix, shots->trajectoryPointMatrixes()[i]);
        EXPECT_EQ(items[i].material, shots->trajectoryPointMaterial);
        EXPECT_EQ(items[i].mesh, shots->trajectoryPointMesh);
        EXPECT_EQ(items[i].layer, 0);
    }
    EXPECT_EQ(Vec3(items[3].matrix[3]), shots->lastPoint());
    // The marker takes its size from trajectoryEndPointScaleFactor (0.5), not from the 0.25 of the
    // dots.
    EXPECT_EQ(items[3].matrix[0].x, 0.5f);
    EXPECT_EQ(items[3].material, shots->trajectoryEndPointMaterial);

    // No new prediction is made here: the stored path itself is submitted again on the next frame
    // until ClearTrajectory empties it.
    Steps(1);
    EXPECT_EQ(LastFrame().items.size(), 4u) << "drawn every frame, not once";

    shots->ClearTrajectory();
    Steps(1);
    EXPECT_TRUE(LastFrame().items.empty());
}

TEST_F(TrajectoryTest, MarkerOverlappingTheOnlyDotLeavesNothingToDraw) {
    // The face at z 2.5 is within the overlap distance of dot 1, so the only dot is dropped. The
    // marker flag stays true, yet drawing depends on there being dots, so nothing is submitted.
    Wall(FastDot(1).z + 0.5f);
    Predict();
    EXPECT_TRUE(shots->trajectoryPoints().empty());
    EXPECT_TRUE(shots->drawLastPoint());
    Steps(1);
    EXPECT_TRUE(LastFrame().items.empty()) << "not even the marker";
}

}  // namespace
}  // namespace shooting_test
