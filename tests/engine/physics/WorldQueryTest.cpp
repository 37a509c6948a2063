// Ray casts and sphere sweeps of the world wrapper.
#include "WorldFixture.h"

namespace physics_test {
namespace {

// One bit per layer, all set, so the mask excludes no layer.
constexpr uint32_t ALL = 0xffffffffu;

struct GroundRayCase {
    const char* name;
    float topBelowOrigin;
    bool hits;
};
// A failure names the row.
void PrintTo(const GroundRayCase& c, std::ostream* out) {
    *out << c.name;
}

class GroundRay : public WorldTest, public ::testing::WithParamInterface<GroundRayCase> {};

// The racers' grounding ray: from 0.5 above the origin, 1.35 long, so ground counts up to 0.85 below.
TEST_P(GroundRay, ReachesExactlyItsLength) {
    // The box is 1 high, so its centre lies half a unit below the wanted top: a top at -0.84 needs
    // the centre at -1.34.
    Static(Box({2, 1, 2}), {0, -GetParam().topBelowOrigin - 0.5f, 0});
    QueryHit hit;
    bool hits = world.Raycast({0, 0.5f, 0}, {0, -1, 0}, 1.35f, ALL, QueryTriggerInteraction::Ignore, hit);
    ASSERT_EQ(hits, GetParam().hits);
    if (hits) {
        // The ray starts 0.5 above the origin, so a top 0.84 below is 1.34 away and within 1.35,
        // while one 0.86 below is 1.36 away and missed.
        EXPECT_NEAR(hit.distance, 0.5f + GetParam().topBelowOrigin, 1e-4f);
        EXPECT_NEAR(hit.point.y, -GetParam().topBelowOrigin, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, GroundRay,
                         ::testing::Values(GroundRayCase{"TopAt084Below", 0.84f, true},
                                           GroundRayCase{"TopAt086Below", 0.86f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, QueriesSkipTriggersAndLayersOutsideTheMask) {
    ColliderId trigger = Static(Box({2, 2, 0.2f}), {0, 0, 2}, true, 0);
    ColliderId otherLayer = Static(Box({2, 2, 0.2f}), {0, 0, 4}, false, 5);
    ColliderId wall = Static(Box({2, 2, 0.2f}), {0, 0, 6}, false, 3);
    // The trigger's layer 0 is in the mask, so only the trigger setting can skip it. The solid box
    // on layer 5 can be skipped only by the mask. Each filter is thus tested on its own.
    const uint32_t mask = (1u << 0) | (1u << 3);
    QueryHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, mask, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, wall);
    // The wall is 0.2 thick around z 6, so its near face is at 5.9.
    EXPECT_NEAR(hit.distance, 5.9f, 1e-4f);
    ASSERT_TRUE(
        world.SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 100, mask, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, wall);
    // A sweep reports how far the sphere's centre travels, which is its radius less than the ray:
    // 5.9 - 0.25 = 5.65.
    EXPECT_NEAR(hit.distance, 5.65f, 1e-3f);

    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, mask, QueryTriggerInteraction::Collide, hit));
    EXPECT_EQ(hit.collider, trigger);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, otherLayer);
    // No collider is on layer 7, and letting triggers in must not bypass the mask.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 7, QueryTriggerInteraction::Collide, hit));
}

// The near box on layer 2 stands in the ray's way but is not in the mask. The filter has to look
// at each collider, since judging the body as a whole would report the near box or nothing.
TEST_F(WorldTest, QueriesFilterEachColliderOfABodyByItsLayer) {
    BodyId body = Body({0, 0, 0}, Weightless(BodyType::Kinematic));
    Attach(body, Box({1, 1, 1}), {0, 0, 3}, false, 2);
    ColliderId far = Attach(body, Box({1, 1, 1}), {0, 0, 6}, false, 4);
    QueryHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 4, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, far);
    EXPECT_NEAR(hit.point.z, 5.5f, 1e-4f);
}

TEST_F(WorldTest, SphereSweepReportsThePointOnTheSurface) {
    ColliderId ball = Static(Sphere(1), {0, 0, 10});
    QueryHit hit;
    // Offset sideways so the contact is off the sphere's axis: the hit point is on the target's
    // surface, not the swept sphere's centre.
    ASSERT_TRUE(
        world.SphereCast({0.6f, 0, 0}, 0.5f, {0, 0, 1}, 20, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, ball);
    // At contact the centres are 1 + 0.5 = 1.5 apart. With 0.6 of that sideways, the rest along z
    // is sqrt(2.25 - 0.36) = 1.375, which gives the normal (0.4, 0, -0.917) and a travel of 10 -
    // 1.375 = 8.625.
    Vec3 expectedNormal = Normalize(Vec3(0.6f, 0, -std::sqrt(1.5f * 1.5f - 0.36f)));
    // The target's radius is 1, so the unit normal added to its centre lands on its surface.
    Vec3 expectedPoint = Vec3(0, 0, 10) + expectedNormal;
    EXPECT_NEAR(Distance(hit.point, expectedPoint), 0, 2e-3f);
    EXPECT_NEAR(Distance(hit.normal, expectedNormal), 0, 2e-3f);
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(1.5f * 1.5f - 0.36f), 2e-3f);
}

TEST_F(WorldTest, QueriesStartingInsideAColliderIgnoreIt) {
    // This box reaches from -2 to 2 on each axis and so encloses the start of the first two
    // queries. They must pass through it to the wall, not report a hit at distance 0.
    Static(Box({4, 4, 4}), {0, 0, 0});
    Static(Sphere(1), {0, 0, 20});
    ColliderId wall = Static(Box({4, 4, 0.2f}), {0, 0, 10});
    QueryHit hit;
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 20, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, wall);
    // Starts at the sphere's centre and heads away from the rest, so a hit could only be the
    // sphere's own far side.
    EXPECT_FALSE(world.Raycast({0, 0, 20}, {0, 0, 1}, 20, ALL, QueryTriggerInteraction::Ignore, hit));
}

TEST_F(WorldTest, QueriesSeeTeleportedBodiesBeforeTheNextStep) {
    BodyId body = Body({0, 0, 0}, Weightless(BodyType::Kinematic));
    ColliderId box = Attach(body, Box({1, 1, 1}));
    // No Step runs between the teleport and the ray, so the query itself must see the new pose.
    // The near face is then at 19.5, which is 9.5 from the ray's start.
    world.Teleport(body, {{0, 0, 20}, Quat(1, 0, 0, 0)});
    QueryHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 10}, {0, 0, 1}, 100, ALL, QueryTriggerInteraction::Ignore, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
}

// A lone box answers rays by its own exact test; a box in a body's compound goes through Bullet's. The two
// must agree on what is hit, where, and which face, for a turned box seen from every side.
TEST_F(WorldTest, RaysMeetALoneBoxAsTheyMeetABoxOnABody) {
    const Pose pose{{1, 2, -3}, glm::normalize(Quat(0.9f, 0.2f, -0.3f, 0.25f))};
    const ShapeSettings shape = Box({3, 1, 2});
    ColliderSettings lone;
    lone.shape = shape;
    lone.pose = pose;
    world.AddCollider(lone);
    PhysicsWorld other;
    ColliderSettings attached;
    attached.shape = shape;
    attached.body = other.CreateBody(Weightless(BodyType::Kinematic), pose);
    other.AddCollider(attached);
    // A second collider far off makes the body's shape a compound, which Bullet's ray test takes.
    ColliderSettings far;
    far.shape = Sphere(0.1f);
    far.body = attached.body;
    far.pose.position = {0, 100, 0};
    other.AddCollider(far);

    // Rays from a sphere around the box aimed at points inside it and well to the side of it,
    // full length and cut off near the faces (the box's corners are 1.87 from its centre).
    for (int i = 0; i < 64; ++i) {
        const float a = float(i) * 2.399963f, z = 1 - (2 * float(i) + 1) / 64.0f;
        const Vec3 dir(std::cos(a) * std::sqrt(1 - z * z), z, std::sin(a) * std::sqrt(1 - z * z));
        const Vec3 origin = pose.position + dir * 6.0f;
        const Vec3 side = glm::normalize(glm::cross(dir, std::abs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
        const Vec3 inside = pose.position + pose.rotation * (Vec3(0.3f, -0.2f, 0.1f) * float(i % 3 - 1));
        for (const Vec3 target : {inside, pose.position + side * 4.0f})
            for (float length : {12.0f, 5.0f, 4.5f}) {
                SCOPED_TRACE(::testing::Message() << "ray " << i << " length " << length);
                QueryHit a1, b1;
                const bool ha = world.Raycast(origin, target - origin, length, ALL, QueryTriggerInteraction::Ignore, a1);
                const bool hb = other.Raycast(origin, target - origin, length, ALL, QueryTriggerInteraction::Ignore, b1);
                ASSERT_EQ(ha, hb);
                if (target == inside && length == 12.0f) {
                    EXPECT_TRUE(ha);
                }
                if (!ha) continue;
                // Bullet's cast is iterative: it stops within about a centimetre of the face.
                EXPECT_NEAR(a1.distance, b1.distance, 0.02f);
                EXPECT_NEAR(Distance(a1.point, b1.point), 0, 0.02f);
                // Near an edge Bullet's normal leans towards the next face; the exact one is the
                // face's own, and the hit point lies on that face.
                EXPECT_GT(glm::dot(a1.normal, b1.normal), 0.9f);
                const Vec3 n = glm::inverse(pose.rotation) * a1.normal;
                const Vec3 p = glm::inverse(pose.rotation) * (a1.point - pose.position);
                const Vec3 half = shape.halfExtents;
                int axis = -1;
                for (int k = 0; k < 3; ++k)
                    if (std::abs(std::abs(n[k]) - 1) < 1e-4f) axis = k;
                ASSERT_GE(axis, 0) << "not a face normal";
                EXPECT_NEAR(p[axis], n[axis] * half[axis], 1e-4f);
                EXPECT_LT(glm::dot(a1.normal, target - origin), 0);
            }
    }
}

}  // namespace
}  // namespace physics_test
