// Motion of bodies in the world wrapper: forces, gravity, drag, constraints, teleports, CCD,
// seams and determinism.
#include <algorithm>
#include <cstring>

#include "WorldFixture.h"

namespace physics_test {
namespace {

// The bodies start at rest, so expectedChange is also the whole velocity after the first step.
struct ForceCase {
    const char* name;
    ForceMode mode;
    float step;
    float mass;
    Vec3 force;
    Vec3 expectedChange;
};

// A failure names the row.
void PrintTo(const ForceCase& c, std::ostream* out) {
    *out << c.name;
}

class ForceModes : public WorldTest, public ::testing::WithParamInterface<ForceCase> {};

// Gravity is off and no drag is set, so the force is the one thing that can alter the velocity.
// The second step gets no new force and must therefore leave the velocity exactly as it was.
TEST_P(ForceModes, ChangeVelocityOnceAndOnlyOnce) {
    const ForceCase& c = GetParam();
    BodySettings s = Weightless();
    s.mass = c.mass;
    BodyId body = Body({0, 0, 0}, s);
    Attach(body, Sphere(0.5f));
    world.AddForce(body, c.force, c.mode);
    world.Step(c.step);
    Vec3 after = world.GetVelocity(body);
    // The tolerance grows with the expected value: about 1e-5 around zero, but 2.5e-4 for a change
    // of 24.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(after[i], c.expectedChange[i], 1e-5f * (1 + std::abs(c.expectedChange[i])));
    // Nothing is carried into the following step.
    world.Step(c.step);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(world.GetVelocity(body)[i], after[i]);
}

// Force scales with the step and divides by mass: 100 * 0.02 / 2 = 1, with the short step 0.2, and
// for the light body 600 * 0.02 / 0.5 = 24. Acceleration leaves out mass: 50 * 0.02 = 1. Impulse
// leaves out the step: 8 / 4 = 2. VelocityChange leaves out both, so -3 arrives unchanged despite
// the mass of 4 and the short step.
INSTANTIATE_TEST_SUITE_P(
    PhysicsWorld, ForceModes,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, 0.02f, 2.f, {0, 0, 100}, {0, 0, 1.f}},
                      ForceCase{"ForceShortStep", ForceMode::Force, 0.004f, 2.f, {0, 0, 100}, {0, 0, 0.2f}},
                      ForceCase{"ForceLightBody", ForceMode::Force, 0.02f, 0.5f, {30, 600, 0}, {1.2f, 24.f, 0}},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 0.02f, 4.f, {0, 50, 0}, {0, 1.f, 0}},
                      ForceCase{"Impulse", ForceMode::Impulse, 0.02f, 4.f, {8, 0, 0}, {2.f, 0, 0}},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 0.004f, 4.f, {0, 0, -3}, {0, 0, -3.f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, GravityOffKeepsVelocityAndGravityOnAccelerates) {
    BodyId floating = Body({0, 0, 0}, Weightless());
    BodySettings falling = Weightless();
    falling.useGravity = true;
    BodyId dropped = Body({10, 0, 0}, falling);
    world.SetVelocity(floating, {1, 2, 3});
    for (int i = 0; i < 50; ++i) world.Step(0.02f);
    EXPECT_EQ(world.GetVelocity(floating), Vec3(1, 2, 3));
    // Fifty steps of 0.02 make one second, so the speed gained equals gravity itself.
    EXPECT_NEAR(world.GetVelocity(dropped).y, -9.81f, 1e-3f);

    world.SetGravity({0, -20, 0});
    world.Step(0.02f);
    // One step under the new gravity adds 20 * 0.02 = 0.4 to the speed already reached. Bodies
    // that exist when gravity changes must follow it.
    EXPECT_NEAR(world.GetVelocity(dropped).y, -9.81f - 0.4f, 1e-3f);
    EXPECT_EQ(world.GetVelocity(floating), Vec3(1, 2, 3));
}

TEST_F(WorldTest, DragDividesVelocityEachStep) {
    BodySettings s = Weightless();
    s.drag = 2;
    BodyId body = Body({0, 0, 0}, s);
    world.SetVelocity(body, {0, 0, 10});
    float expected = 10;
    for (float dt : {0.02f, 0.02f, 0.004f}) {
        world.Step(dt);
        // Drag of 2 divides by 1 + 2 * dt, so the speed goes 10, 9.615, 9.246 and, after the short
        // step, 9.172. Multiplying by 1 - 2 * dt would give 9.6 after the first step and fail.
        expected /= 1 + 2 * dt;
        EXPECT_NEAR(world.GetVelocity(body).z, expected, 1e-4f);
    }
}

TEST_F(WorldTest, TeleportedBodyContinuesFromTheNewPlace) {
    BodyId body = Body({0, 0, 0}, Weightless());
    world.SetVelocity(body, {0, 0, 5});
    world.Step(0.02f);
    // The teleport sets only the pose. The velocity of 5 has to survive it, which puts z at 100 +
    // 5 * 0.02 = 100.1 after the next step.
    world.Teleport(body, {{3, 4, 100}, Quat(1, 0, 0, 0)});
    world.Step(0.02f);
    Vec3 p = world.GetPose(body).position;
    EXPECT_NEAR(p.x, 3, 1e-5f);
    EXPECT_NEAR(p.y, 4, 1e-5f);
    EXPECT_NEAR(p.z, 100.1f, 1e-4f);
    EXPECT_NEAR(world.GetVelocity(body).z, 5, 1e-5f);
}

TEST_F(WorldTest, FrozenAxesIgnoreForcesAndVelocity) {
    // Gravity stays on here, so the frozen y axis has to withstand gravity, a set velocity and a
    // force together.
    BodySettings s;
    s.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    BodyId body = Body({0, 0, 0}, s);
    Attach(body, Box({1, 1, 1}));
    world.SetVelocity(body, {1, 5, 0});
    world.SetAngularVelocity(body, {3, 3, 3});
    world.AddForce(body, {0, 100, 10}, ForceMode::Force);
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    // Compared exactly, since a frozen axis must not drift at all. Along x the body covers about 1
    // * 0.2 = 0.2 in the ten steps.
    EXPECT_EQ(world.GetPose(body).position.y, 0);
    EXPECT_GT(world.GetPose(body).position.x, 0.1f);
    EXPECT_EQ(world.GetAngularVelocity(body), Vec3(0));
    // The force acts during the first step alone, and the expected 0.2 relies on the default mass
    // being 1.
    EXPECT_NEAR(world.GetVelocity(body).z, 10 * 0.02f, 1e-5f);
}

// At speed 40 the ball moves 0.8 per step, while the wall fills only z 1.9 to 2.1. Plain stepping
// would go from 1.6 to 2.4 without ever overlapping it, so this passes only if the path between
// steps is swept. Checking after every step names the first one that goes wrong.
TEST_F(WorldTest, ContinuousSphereNeverPassesThinWall) {
    Static(Box({4, 4, 0.2f}), {0, 0, 2});
    BodySettings s = Weightless();
    s.collisionDetection = CollisionDetectionMode::Continuous;
    BodyId ball = Body({0, 0, 0}, s);
    Attach(ball, Sphere(0.1f));
    world.SetVelocity(ball, {0, 0, 40});
    for (int i = 0; i < 50; ++i) {
        world.Step(0.02f);
        ASSERT_LT(world.GetPose(ball).position.z, 2.0f) << "step " << i;
    }
}

TEST_F(WorldTest, CapsuleRacerSlidesOverSeamsOfAdjacentBoxes) {
    // The tops lie at y 0 and the boxes meet at z 10 and z 20. The run ends at z 28, past both
    // seams but short of the floor's end at z 30.
    for (int i = 0; i < 3; ++i) Static(Box({4, 1, 10}), {0, -0.5f, 5.f + 10.f * float(i)});
    BodySettings s;
    s.constraints = RigidbodyConstraints::FreezeRotation;
    BodyId racer = Body({0, 0, 1}, s);
    ColliderSettings c;
    c.shape = Capsule(0.3f, 1.6f);
    c.body = racer;
    c.pose.position = {0, 0.8f, 0};
    // Without friction nothing but a seam can slow the racer, which the check on lastVz depends
    // on.
    c.friction = 0;
    world.AddCollider(c);
    // The resting height is measured after settling, so that the tight limit of 0.001 below is not
    // spent on the first contact with the floor.
    for (int i = 0; i < 25; ++i) world.Step(0.02f);  // settle
    float restY = world.GetPose(racer).position.y;
    EXPECT_NEAR(restY, 0, 0.02f);
    // Driven like a racer: a continuous push along +z, the speed capped at 6.
    float lastVz = 0;
    while (world.GetPose(racer).position.z < 28) {
        world.AddForce(racer, {0, 0, 30}, ForceMode::Force);
        world.Step(0.02f);
        Vec3 v = world.GetVelocity(racer);
        Vec3 p = world.GetPose(racer).position;
        // A seam catching the racer throws it up by metres per second or holds it back.
        ASSERT_NEAR(p.y, restY, 0.001f) << "hop at z " << p.z;
        ASSERT_NEAR(v.y, 0, 0.05f) << "at z " << p.z;
        ASSERT_GE(v.z, lastVz - 1e-4f) << "slowed at z " << p.z;
        // Capped after the checks, so each step starts from at most 6 and the push of 30 * 0.02 =
        // 0.6 lifts it to about 6.6 before the next cap. Lost speed therefore shows up even at the
        // limit.
        v.z = std::min(v.z, 6.f);
        world.SetVelocity(racer, v);
        lastVz = v.z;
    }
    EXPECT_NEAR(lastVz, 6, 1e-4f);
}

// Builds its own world on every call, so nothing carries over from one run to the next. Returns
// seven floats per body, position and then rotation, in order of creation: 42 in all.
std::vector<float> ScriptedRun() {
    PhysicsWorld w;
    ColliderSettings ground;
    ground.shape.halfExtents = {10, 0.5f, 10};
    ground.pose.position = {0, -0.5f, 0};
    w.AddCollider(ground);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 6; ++i) {
        // Each body starts higher, a little to the side and turned 10 degrees further than the
        // last, so they tumble onto one another and produce many contacts for the solver to order.
        BodyId b = w.CreateBody({}, {{0.3f * float(i), 1.f + 1.1f * float(i), 0.1f * float(i)},
                                     AngleAxis(10.f * float(i), {1, 0, 1})});
        ColliderSettings c;
        c.shape.type = i % 2 ? ShapeType::Sphere : ShapeType::Box;
        c.shape.radius = 0.5f;
        c.body = b;
        w.AddCollider(c);
        bodies.push_back(b);
    }
    std::vector<float> out;
    for (int step = 0; step < 200; ++step) {
        // A force lasts for one step, so a steady push has to be added again before each one.
        w.AddForce(bodies[0], {1, 0, 0}, ForceMode::Force);
        w.Step(0.02f);
    }
    for (BodyId b : bodies) {
        Pose p = w.GetPose(b);
        out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y,
                               p.rotation.z, p.rotation.w});
    }
    return out;
}

TEST(PhysicsWorldDeterminism, TwoFreshRunsAreBitIdentical) {
    std::vector<float> a = ScriptedRun(), b = ScriptedRun();
    ASSERT_EQ(a.size(), b.size());
    // Compares bits rather than values, so even 0 and -0 would count as different. The size check
    // must come first, because memcmp reads a.size() floats from both arrays.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // a[1] is the y of the first body, which starts at 1.
    EXPECT_LT(a[1], 1.0f);  // the stack did fall and move: the run is not trivially still
}

}  // namespace
}  // namespace physics_test
