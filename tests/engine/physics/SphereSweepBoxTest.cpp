// Sphere sweeps against a lone box, which the world answers by its own exact sweep, checked two
// ways: against the first touch found straight from the definition (the gap between the sphere
// and the box as the physics rounds it, searched along the path), and against Bullet's convex
// cast of the same box on a body (a compound, which takes Bullet's path).
//
// Bullet's cast is the less exact of the two: it stops once the gap is under a millimetre, so it
// reports a touch up to a millimetre early (further along a slanting approach) and counts a sphere
// that passes within a millimetre of the box as a hit.
#include <cmath>
#include <limits>
#include <utility>

#include "WorldFixture.h"

namespace physics_test {
namespace {

constexpr uint32_t ALL = 0xffffffffu;
constexpr float ROUNDING = 0.005f;     // the margin the world gives boxes of this size
constexpr double BULLET_STOP = 1e-3;  // the gap at which Bullet's cast calls it a touch

struct Touch {
    double gap;    // negative: overlapping
    Vec3 normal;   // from the box towards the sphere's centre
    Vec3 point;    // on the box's rounded surface
};

class BoxSweep : public WorldTest {
protected:
    PhysicsWorld bullet;
    const Pose pose{{1, 2, -3}, glm::normalize(Quat(0.9f, 0.2f, -0.3f, 0.25f))};
    const Vec3 half{1.5f, 0.5f, 1.0f};

    void SetUp() override {
        ColliderSettings lone;
        lone.shape = Box(half * 2.0f);
        lone.pose = pose;
        world.AddCollider(lone);
        ColliderSettings attached;
        attached.shape = lone.shape;
        attached.body = bullet.CreateBody(Weightless(BodyType::Kinematic), pose);
        bullet.AddCollider(attached);
        // A second collider far off makes the body's shape a compound, which Bullet's sweep takes.
        ColliderSettings far;
        far.shape = Sphere(0.1f);
        far.body = attached.body;
        far.pose.position = {0, 100, 0};
        bullet.AddCollider(far);
    }

    Vec3 World(Vec3 local) const { return pose.position + pose.rotation * local; }
    Vec3 Local(Vec3 world) const { return glm::inverse(pose.rotation) * (world - pose.position); }

    /// The sphere of `radius` at `centre` against the box: a core box grown by the rounding.
    Touch At(Vec3 centre, float radius) const {
        const Vec3 p = Local(centre);
        Vec3 core;
        for (int a = 0; a < 3; ++a) core[a] = std::clamp(p[a], -(half[a] - ROUNDING), half[a] - ROUNDING);
        const Vec3 out = p - core;
        const double len = glm::length(glm::dvec3(out));
        const Vec3 n = len > 0 ? out / float(len) : Vec3(0);
        return {len - (double(radius) + ROUNDING), pose.rotation * n, World(core + n * ROUNDING)};
    }

    /// The least gap along the sweep and the first distance where the gap closes (or -1). The gap
    /// is convex along a line: a three-way search finds its least, halving finds where it closes.
    std::pair<double, double> FirstTouch(Vec3 origin, Vec3 dir, float length, float radius) const {
        auto gap = [&](double s) { return At(origin + dir * float(s), radius).gap; };
        double lo = 0, hi = length;
        for (int k = 0; k < 200; ++k) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (gap(m1) < gap(m2))
                hi = m2;
            else
                lo = m1;
        }
        const double least = gap(lo);
        if (least > 0) return {least, -1};
        double a = 0, b = lo;
        for (int k = 0; k < 60; ++k) {
            const double m = (a + b) / 2;
            (gap(m) > 0 ? a : b) = m;
        }
        return {least, b};
    }
};

// Sweeps from all round the turned box at its middle, its faces, edges and corners, head on and
// grazing (aimed so the sphere passes its radius times 0.98, 1 and 1.02 from the feature), of three
// radii, long enough to reach the far side or cut off before it.
TEST_F(BoxSweep, MeetsALoneBoxAtTheFirstTouchAsBulletDoesWithinItsStop) {
    int hits = 0, grazes = 0;
    for (int i = 0; i < 200; ++i) {
        const float a = float(i) * 2.399963f, z = 1 - (2 * float(i) + 1) / 200.0f;
        const Vec3 around(std::cos(a) * std::sqrt(1 - z * z), z, std::sin(a) * std::sqrt(1 - z * z));
        const Vec3 origin = pose.position + around * 7.0f;
        // Which feature: each coordinate -1, 0 or 1 (the middle, a face, an edge or a corner).
        const Vec3 feature(float(i % 3 - 1), float((i / 3) % 3 - 1), float((i / 9) % 3 - 1));
        const Vec3 outward = feature == Vec3(0) ? Vec3(0, 1, 0) : Normalize(feature);
        for (float radius : {0.05f, 0.3f, 1.0f})
            for (float aside : {0.0f, 0.5f, 0.98f, 1.0f, 1.02f})
                for (float length : {14.0f, 6.0f}) {
                    SCOPED_TRACE(::testing::Message() << "sweep " << i << " radius " << radius << " aside " << aside
                                                      << " length " << length);
                    const Vec3 dir = Normalize(World(feature * half + outward * radius * aside) - origin);
                    QueryHit exact, theirs;
                    const bool hit = world.SphereCast(origin, radius, dir, length, ALL, QueryTriggerInteraction::Ignore, exact);
                    const bool bulletHit =
                        bullet.SphereCast(origin, radius, dir, length, ALL, QueryTriggerInteraction::Ignore, theirs);
                    const auto [least, first] = FirstTouch(origin, dir, length, radius);

                    // The definition: a hit exactly where the gap first closes, with its normal and point.
                    if (std::abs(least) > 1e-5) {
                        ASSERT_EQ(hit, first >= 0) << "least gap " << least;
                    }
                    if (hit) {
                        const Touch t = At(origin + dir * exact.distance, radius);
                        EXPECT_NEAR(t.gap, 0, 2e-5);
                        // Not the far side: no earlier place where the gap closes (a graze's two
                        // places coincide).
                        if (first >= 0) {
                            EXPECT_LT(exact.distance, first + 1e-4);
                        }
                        EXPECT_NEAR(Distance(exact.normal, t.normal), 0, 1e-4f);
                        EXPECT_NEAR(Distance(exact.point, t.point), 0, 1e-4f);
                    }

                    // Bullet: the same hits but for passes within its stop, touching at most its stop early.
                    if (hit) {
                        ASSERT_TRUE(bulletHit);
                    } else if (bulletHit) {
                        EXPECT_LT(least, BULLET_STOP + 1e-5);
                        ++grazes;
                        continue;
                    } else {
                        continue;
                    }
                    ++hits;
                    EXPECT_LT(theirs.distance, exact.distance + 1e-4f);
                    const Touch t = At(origin + dir * theirs.distance, radius);
                    EXPECT_GT(t.gap, -1e-4);
                    EXPECT_LT(t.gap, BULLET_STOP + 1e-4);
                    // Bullet's normal and point are those at the place it stopped.
                    EXPECT_NEAR(Distance(theirs.normal, t.normal), 0, 1e-3f);
                    EXPECT_NEAR(Distance(theirs.point, t.point), 0, 2e-3f);
                    // Its stop, a millimetre of gap, is that over the approach's slant along the
                    // path (head on, under 1e-4 of a 14 long sweep).
                    const float slant = -glm::dot(exact.normal, dir);
                    if (slant > 0.1f) {
                        EXPECT_LT(exact.distance - theirs.distance, (BULLET_STOP + 1e-4) / slant);
                    }
                }
    }
    // The table reaches what it is meant to: plenty of hits, and passes Bullet counts as touches.
    EXPECT_GT(hits, 3000);
    EXPECT_GT(grazes, 10);
}

struct StartCase {
    const char* name;
    Vec3 local;    // the sphere's start, in the box's axes
    Vec3 move;     // in the box's axes
    bool hits;     // at distance 0
    Vec3 normal;   // in the box's axes, when it hits
};
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class BoxSweepStart : public BoxSweep, public ::testing::WithParamInterface<StartCase> {};

// A sphere that starts touching or in the box hits it at once when it moves in, and not at all when
// it moves out or along it; the normal is the way out nearest its centre. Bullet says the same.
TEST_P(BoxSweepStart, HitsAtOnceOnlyMovingIn) {
    const StartCase& c = GetParam();
    const float radius = 0.3f;
    const Vec3 origin = World(c.local), dir = pose.rotation * c.move;
    QueryHit exact, theirs;
    const bool hit = world.SphereCast(origin, radius, dir, 5, ALL, QueryTriggerInteraction::Ignore, exact);
    ASSERT_EQ(hit, c.hits);
    ASSERT_EQ(bullet.SphereCast(origin, radius, dir, 5, ALL, QueryTriggerInteraction::Ignore, theirs), c.hits);
    if (!hit) return;
    EXPECT_EQ(exact.distance, 0);
    EXPECT_EQ(theirs.distance, 0);
    EXPECT_NEAR(Distance(exact.normal, pose.rotation * Normalize(c.normal)), 0, 1e-5f);
    EXPECT_NEAR(Distance(theirs.normal, exact.normal), 0, 1e-3f);
    // On the rounded surface, where the normal leaves it.
    const Vec3 p = Local(exact.point);
    const Touch surface = At(World(p + Normalize(c.normal) * radius), radius);
    EXPECT_NEAR(surface.gap, 0, 1e-5);
    EXPECT_NEAR(Distance(surface.normal, exact.normal), 0, 1e-5f);
    // Bullet's penetration solver is a little rougher on the point.
    EXPECT_NEAR(Distance(theirs.point, exact.point), 0, 3e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsWorld, BoxSweepStart,
    ::testing::Values(
        // Centre in the box: out through the nearest face (the top, 0.5 - 0.1 = 0.4 away).
        StartCase{"DeepMovingIn", {0.2f, 0.1f, -0.1f}, {0, -1, 0}, true, {0, 1, 0}},
        StartCase{"DeepMovingInSlanting", {0.2f, 0.1f, -0.1f}, {0.3f, -0.05f, 1}, true, {0, 1, 0}},
        StartCase{"DeepMovingOut", {0.2f, 0.1f, -0.1f}, {0, 1, 0}, false, {}},
        StartCase{"DeepMovingAlong", {0.2f, 0.1f, -0.1f}, {1, 0, 0}, false, {}},
        StartCase{"CentreJustInsideMovingIn", {0.2f, 0.45f, 0.1f}, {-1, -1, 0}, true, {0, 1, 0}},
        StartCase{"CentreJustInsideMovingOut", {0.2f, 0.45f, 0.1f}, {0, 1, 0}, false, {}},
        StartCase{"OverlappingTopMovingIn", {0.2f, 0.7f, 0.1f}, {0, -1, 0}, true, {0, 1, 0}},
        StartCase{"OverlappingTopMovingOut", {0.2f, 0.7f, 0.1f}, {0, 1, 0}, false, {}},
        StartCase{"TouchingTopMovingIn", {0.2f, 0.8f, 0.1f}, {0, -1, 0}, true, {0, 1, 0}},
        StartCase{"OverEdgeMovingIn", {1.6f, 0.6f, 0.0f}, {0, -1, 0}, true, {1, 1, 0}},
        StartCase{"OverEdgeMovingAway", {1.6f, 0.6f, 0.0f}, {1, 0, 0}, false, {}},
        StartCase{"OverCornerMovingIn", {1.6f, 0.6f, 1.1f}, {-1, -1, 0}, true, {1, 1, 1}},
        StartCase{"OverCornerMovingAway", {1.6f, 0.6f, 1.1f}, {0.3f, -0.05f, 1}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the two part: Bullet's answer at a start decided by its stop and its rounding, the exact one
// by the geometry.
TEST_F(BoxSweep, StartsOutsideOrAlongTheSurfaceGoByTheGeometry) {
    const float radius = 0.3f;
    QueryHit hit;
    // 0.8 mm above the top, moving down: Bullet calls it touching; it is 0.8 mm to go.
    ASSERT_TRUE(world.SphereCast(World({0.2f, 0.5f + radius + 0.0008f, 0.1f}), radius, pose.rotation * Vec3(0, -1, 0), 5,
                                 ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_NEAR(hit.distance, 0.0008f, 2e-5f);
    // Resting on the top and sliding along it never touches more than it does (Bullet's normal
    // there leans by its rounding, and it may call the slide a hit).
    EXPECT_FALSE(world.SphereCast(World({0.2f, 0.5f + radius, 0.1f}), radius, pose.rotation * Vec3(1, 0, 0), 5, ALL,
                                  QueryTriggerInteraction::Ignore, hit));
}

// Values that are not numbers (a broken aim, say) find nothing and break nothing.
TEST_F(BoxSweep, ValuesThatAreNotNumbersMiss) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vec3 origin = World({0, 3, 0}), down = pose.rotation * Vec3(0, -1, 0);
    QueryHit hit;
    EXPECT_FALSE(world.SphereCast({nan, 0, 0}, 0.3f, down, 10, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_FALSE(world.SphereCast(origin, nan, down, 10, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_FALSE(world.SphereCast(origin, 0.3f, {0, nan, 0}, 10, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_FALSE(world.SphereCast(origin, 0.3f, down, nan, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_FALSE(world.SphereCast({inf, 0, 0}, 0.3f, down, 10, ALL, QueryTriggerInteraction::Ignore, hit));
    // And the world still answers.
    ASSERT_TRUE(world.SphereCast(origin, 0.3f, down, 10, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_NEAR(hit.distance, 2.2f, 1e-5f);
}

// The nearest hit wins whichever path answers it: a lone box behind or in front of a sphere.
TEST_F(WorldTest, SweepsTakeTheNearestOfLoneBoxesAndOtherShapes) {
    ColliderId box = Static(Box({2, 2, 0.4f}), {0, 0, 6});
    ColliderId ball = Static(Sphere(0.5f), {0, 0, 8});
    ColliderId nearBox = Static(Box({2, 2, 0.4f}), {0, 0, -6});
    ColliderId nearBall = Static(Sphere(0.5f), {0, 0, -4});
    QueryHit hit;
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 20, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 5.55f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 5.8f, 1e-5f);
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.25f, {0, 0, -1}, 20, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, nearBall);
    EXPECT_NEAR(hit.distance, 3.25f, 2e-3f);
    (void)ball;
    (void)nearBox;
}

}  // namespace
}  // namespace physics_test
