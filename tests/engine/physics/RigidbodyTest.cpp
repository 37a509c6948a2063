// Rigidbody components inside the frame loop: forces over one step, gravity, teleports through
// the transform, kinematic motion, joining and leaving the world, seams, determinism.
#include <algorithm>
#include <cstring>
#include <functional>

#include "SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/TransformChanges.h"

namespace engine {
// Test listings and failures name the mode, not its bytes.
inline void PrintTo(CollisionDetectionMode m, std::ostream* os) {
    *os << (m == CollisionDetectionMode::Discrete ? "Discrete" : "Continuous");
}
}  // namespace engine

namespace physics_test {
namespace {

// A row of the force test. Step length, mass and force vary between rows, so a gain that ignored
// the step or the mass would fail in at least one of them.
struct StepCase {
    const char* name;
    float step;
    float mass;
    float force;
};
// A failure names the row.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the scene fixture with the row source, so each row runs in a scene of its own.
class ContinuousForce : public SceneTest, public ::testing::WithParamInterface<StepCase> {};

// A force added once in FixedUpdate changes the velocity by F * step / m in exactly that step.
TEST_P(ContinuousForce, ActsOverExactlyOneStep) {
    const StepCase& c = GetParam();
    // The expected gain is worked out from this same step length, so it has to be set before the
    // first Steps call.
    Time::SetFixedDeltaTime(c.step);
    SceneObject* o = Make("Bullet", {0, 0, 0});
    Rigidbody* rb = Body(o, false);
    rb->mass = c.mass;
    o->AddComponent<SphereCollider>();
    std::vector<float> seen;
    // The callback notes the velocity before it adds anything. Entry 0 is therefore the state
    // before the force, and entry 1 is the result of the one step that followed it.
    Record(o)->onFixedUpdate = [&] {
        seen.push_back(rb->velocity().z);
        // The push above has already grown the list, so size 1 means the first call; later calls
        // only sample.
        if (seen.size() == 1) rb->AddForce({0, 0, c.force});
    };
    Steps(4);
    ASSERT_EQ(seen.size(), 4u);
    // Step002 gives 500 * 0.02 / 1 = 10, Step0004 gives 2, LightBody 30 * 0.02 / 0.25 = 2.4 and
    // HeavyBodyShortStep 1200 * 0.004 / 3 = 1.6.
    const float expected = c.force * c.step / c.mass;
    EXPECT_EQ(seen[0], 0);
    // The tolerance scales with the expected gain, so small and large rows are held to the same
    // relative precision.
    EXPECT_NEAR(seen[1], expected, 1e-5f * expected);
    // Compared exactly: the force must not act a second time, and with gravity off nothing else,
    // damping included, may alter the velocity.
    EXPECT_EQ(seen[2], seen[1]);
    EXPECT_EQ(seen[3], seen[1]);
}

INSTANTIATE_TEST_SUITE_P(Rigidbody, ContinuousForce,
                         ::testing::Values(StepCase{"Step002", 0.02f, 1.f, 500.f},
                                           StepCase{"Step0004", 0.004f, 1.f, 500.f},
                                           StepCase{"LightBody", 0.02f, 0.25f, 30.f},
                                           StepCase{"HeavyBodyShortStep", 0.004f, 3.f, 1200.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, GravityOffKeepsVelocityAndOnPullsDown) {
    Rigidbody* floating = Body(Make("Floating", {0, 0, 0}), false);
    Rigidbody* falling = Body(Make("Falling", {5, 0, 0}), true);
    floating->SetVelocity({0, 1, 2});
    // Fifty steps of 0.02 make one second, so the floating body covers 2 along z and the falling
    // one reaches -9.81. Gravity is added step by step, which makes the fall about 9.81 * 0.0004 *
    // 1275 = 5.0; the bound of -4.8 leaves some room.
    Steps(50);
    EXPECT_EQ(floating->velocity(), Vec3(0, 1, 2));
    EXPECT_NEAR(floating->transform().position().z, 2, 1e-4f);
    EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
    EXPECT_LT(falling->transform().position().y, -4.8f);

    falling->useGravity = false;  // a field write takes effect for the next step
    Vec3 before = falling->velocity();
    Steps(5);
    EXPECT_EQ(falling->velocity(), before);
}

TEST_F(SceneTest, WorldGravityComesFromPhysics) {
    // Gravity is set through a static call and not on a body, so the old value is kept here to be
    // put back after the run.
    Vec3 saved = Physics::gravity();
    EXPECT_EQ(saved, Vec3(0, -9.81f, 0));
    Physics::SetGravity({0, 0, 5});
    Rigidbody* rb = Body(Make("Ball", {0, 0, 0}));
    Steps(10);
    // Restored before the checks, so the changed gravity lasts for these ten steps only.
    Physics::SetGravity(saved);
    // 5 * 10 steps * 0.02 = 1. The y check below shows that the new vector replaced the default
    // one and was not added to it.
    EXPECT_NEAR(rb->velocity().z, 1, 1e-4f);
    EXPECT_EQ(rb->velocity().y, 0);
}

TEST_F(SceneTest, WritingTheTransformTeleportsAndTheBodyContinuesFromThere) {
    SceneObject* o = Make("Racer", {0, 0, 0});
    Rigidbody* rb = Body(o, false);
    o->AddComponent<SphereCollider>();
    rb->SetVelocity({0, 0, 5});
    Steps(3);
    EXPECT_NEAR(o->transform().position().z, 0.3f, 1e-4f);
    // Written between steps, with the body in motion. The next step has to take this pose first
    // and integrate after: 50 + 5 * 0.02 = 50.1. If the body's own pose won, z would come out near
    // 0.4.
    o->transform().SetPosition({2, 1, 50});
    Steps(1);
    EXPECT_NEAR(o->transform().position().x, 2, 1e-5f);
    EXPECT_NEAR(o->transform().position().z, 50.1f, 1e-4f);
    EXPECT_NEAR(rb->position().z, 50.1f, 1e-4f);
    // A teleport changes the place only; the jump of about 50 units must not be read as speed.
    EXPECT_NEAR(rb->velocity().z, 5, 1e-5f);
}

TEST_F(SceneTest, CollidersOnChildrenMoveWithTheirRigidbodyAndScale) {
    SceneObject* root = Make("Car", {0, 0, 0});
    root->transform().SetLocalScale({2, 2, 2});
    Rigidbody* rb = Body(root, false);
    SceneObject* child = Make("Bumper", {0, 0, 1}, root);   // 2 units ahead in the world
    child->AddComponent<SphereCollider>()->SetRadius(0.25f);  // 0.5 in the world
    EXPECT_EQ(child->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
    rb->SetVelocity({10, 0, 0});
    Steps(5);
    // Five steps at 10 units/s bring the car to x 1, so the ray is cast there, from z 10
    // backwards. The sphere's near side is at 2 + 0.5 = 2.5; a scale missed on either the offset
    // or the radius would move that point.
    auto hit = Physics::Raycast({1, 0, 10}, {0, 0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), child->GetComponent<SphereCollider>());
    EXPECT_EQ(hit->rigidbody(), rb);
    // The hit names two objects: its collider is the child's, while its transform is that of the
    // body the collider belongs to.
    EXPECT_EQ(hit->transform(), &root->transform());
    EXPECT_NEAR(hit->point.z, 2.5f, 1e-3f);
    // The child's pose follows the body through the hierarchy.
    EXPECT_NEAR(child->transform().position().x, 1, 1e-4f);
}

TEST_F(SceneTest, BodySpinsAboutTheCentreOfItsColliders) {
    // A prop whose pivot sits below its shape (a barrel modelled from its base).
    SceneObject* barrel = Make("Barrel", {0, 0, 0});
    Rigidbody* rb = Body(barrel, false);
    barrel->AddComponent<BoxCollider>(Vec3(0, 1, 0), Vec3(1, 2, 1));
    // Angular velocity is in degrees per second here: 90 over 50 steps of 0.02 is 90 degrees.
    rb->SetAngularVelocity({0, 0, 90});
    Steps(50);  // a quarter turn
    const Vec3 shapeCentre = barrel->transform().TransformPoint({0, 1, 0});
    // With gravity off the centre of mass stays put, so the shape's centre must not move. The
    // pivot starts 1 below it, and a quarter turn about z carries the offset (0, -1, 0) to (1, 0,
    // 0), which puts the pivot at (1, 1, 0).
    EXPECT_NEAR(Distance(shapeCentre, {0, 1, 0}), 0, 2e-3f);
    EXPECT_NEAR(Distance(barrel->transform().position(), {1, 1, 0}), 0, 2e-3f);
    EXPECT_NEAR(rb->angularVelocity().z, 90, 1e-2f);
}

// The move is a plain function pointer, so the lambdas in the rows can't capture; they reach
// everything through the two objects passed in.
struct BodyMoveCase {
    const char* name;
    bool kinematic;
    /// Moves the body 10 along x by writing it or what is above it.
    void (*move)(SceneObject& holder, SceneObject& body);
};
void PrintTo(const BodyMoveCase& c, std::ostream* out) {
    *out << c.name;
}

class IdleBodyMoved : public SceneTest, public ::testing::WithParamInterface<BodyMoveCase> {};

// The sync looks only at bodies on or below a changed transform: a body that sat still for a
// while, under a parent ("Holder"), must still follow whatever moves it.
TEST_P(IdleBodyMoved, IsWhereItsTransformSaysAfterTheNextStep) {
    SceneObject* holder = Make("Holder", {0, 0, 0});
    SceneObject* o = Make("Body", {0, 0, 0}, holder);
    Rigidbody* rb = Body(o, /*gravity=*/false, GetParam().kinematic);
    o->AddComponent<SphereCollider>();
    // These steps pass without a write to the transforms, so the body counts as idle by the time
    // it is moved.
    Steps(5);
    GetParam().move(*holder, *o);
    Steps(1);
    EXPECT_NEAR(rb->position().x, 10, 1e-4f);
    EXPECT_NEAR(o->transform().position().x, 10, 1e-4f);
    // Two more steps without a write show that the old pose is not written back over the new one.
    Steps(2);
    EXPECT_NEAR(rb->position().x, 10, 1e-4f) << "stays there";
}

INSTANTIATE_TEST_SUITE_P(
    Rigidbody, IdleBodyMoved,
    ::testing::Values(
        BodyMoveCase{"Own", false, [](SceneObject&, SceneObject& b) { b.transform().SetLocalPosition({10, 0, 0}); }},
        BodyMoveCase{"Parent", false, [](SceneObject& h, SceneObject&) { h.transform().SetLocalPosition({10, 0, 0}); }},
        BodyMoveCase{"KinematicParent", true,
                     [](SceneObject& h, SceneObject&) { h.transform().SetLocalPosition({10, 0, 0}); }},
        BodyMoveCase{"NewParent", true,
                     [](SceneObject& h, SceneObject& b) {
                         // The shelf is in place before the body is hung on it, and the body keeps
                         // its local pose. Its world position thus changes through the new parent
                         // link alone, with no write to its own position.
                         SceneObject* shelf = h.scene()->CreateObject("Shelf");
                         shelf->transform().SetLocalPosition({10, 0, 0});
                         b.transform().SetParent(&shelf->transform(), /*worldPositionStays=*/false);
                     }},
        BodyMoveCase{"GrandparentWithAnotherConsumerReading", true,
                     [](SceneObject& h, SceneObject&) {
                         // The holder goes under a new object, so the write below lands two levels
                         // above the body.
                         SceneObject* top = h.scene()->CreateObject("Top");
                         h.transform().SetParent(&top->transform(), /*worldPositionStays=*/true);
                         // A second reader of the change record with a cursor of its own. It reads
                         // once before the move, so that it is up to date, and once after.
                         TransformChanges::Cursor other;
                         std::vector<Transform*> read;
                         TransformChanges::Read(other, read);
                         top->transform().SetLocalPosition({10, 0, 0});
                         // This read comes after the move and before the physics step. If reading
                         // used a change up for other readers, the body would stay at x 0.
                         TransformChanges::Read(other, read);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, KinematicBodyFollowsItsTransformAndPushes) {
    SceneObject* pusher = Make("Pusher", {0, 0.5f, -2});
    Body(pusher, false, true);
    pusher->AddComponent<BoxCollider>();
    SceneObject* crate = Make("Crate", {0, 0.5f, 0});
    Rigidbody* crateBody = Body(crate, false);
    crate->AddComponent<BoxCollider>();
    // Forty moves of 0.1 take the pusher from z -2 to 2, at 5 units/s.
    for (int i = 0; i < 40; ++i) {
        pusher->transform().SetLocalPosition(pusher->transform().localPosition() + engine::Vec3(0, 0, 0.1f));
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().z, 2, 1e-4f);  // not moved by the physics
    // For boxes one unit deep, touching faces put the crate's centre 1 ahead of the pusher, at
    // about 3; 2.9 allows for a slight overlap.
    EXPECT_GT(crate->transform().position().z, 2.9f);         // pushed ahead of it
    EXPECT_GT(crateBody->velocity().z, 0);
}

TEST_F(SceneTest, ReleasedKinematicBodyStartsAtRest) {
    // A wall piece carried along kinematically, then let go (as a hit breaks the wall).
    SceneObject* piece = Make("Piece", {0, 5, 0});
    Rigidbody* rb = Body(piece, true, true);
    piece->AddComponent<BoxCollider>();
    for (int i = 0; i < 5; ++i) {
        piece->transform().SetLocalPosition(piece->transform().localPosition() + engine::Vec3(1, 0, 0));  // 50 units/s
        Steps(1);
    }
    EXPECT_NEAR(piece->transform().position().y, 5, 1e-5f);  // gravity does not move it
    // The carried motion amounts to 50 units/s along x. None of it may pass to the body when it
    // turns dynamic, so after one step its velocity holds just that step's gravity, -0.1962.
    rb->isKinematic = false;
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 0, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);
}

TEST_F(SceneTest, BodiesJoinAndLeaveTheWorldWithTheirObject) {
    SceneObject* o = Make("Ball", {0, 0, 0});
    Rigidbody* rb = Body(o, false);
    o->AddComponent<SphereCollider>();
    rb->SetVelocity({1, 0, 0});
    Steps(10);
    o->SetActive(false);
    // Checked without a step in between: the body and its collider leave the world within the
    // SetActive call. The ray after reactivation asks the same of joining.
    EXPECT_FALSE(rb->IsSimulated());
    EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0}, {0, -1, 0}, 10));
    Steps(10);
    EXPECT_NEAR(o->transform().position().x, 0.2f, 1e-4f);  // stood still while inactive
    o->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0.2f, 5, 0}, {0, -1, 0}, 10));
    Steps(10);
    EXPECT_NEAR(o->transform().position().x, 0.4f, 1e-4f);  // its velocity came back with it

    // Without its rigidbody the collider stays in the world as a static one.
    DestroyImmediate(rb);
    // The body is gone, so rb can't be used from here on and the checks go through the object. The
    // collider has to remain at x 0.4, where the body last had it.
    Steps(1);
    EXPECT_EQ(o->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
    EXPECT_TRUE(Physics::Raycast({0.4f, 5, 0}, {0, -1, 0}, 10));
}

// A row of the support test; the change is applied to the platform after the prop has fallen
// asleep on it.
struct SupportCase {
    const char* name;
    std::function<void(SceneObject* platform)> change;
};
// A failure names the row.
void PrintTo(const SupportCase& c, std::ostream* out) {
    *out << c.name;
}

class SleepingOnASupport : public SceneTest, public ::testing::WithParamInterface<SupportCase> {};

// A prop that fell asleep on a platform falls once the platform goes away or moves down.
TEST_P(SleepingOnASupport, WakesWhenTheSupportChanges) {
    SceneObject* platform = Make("Platform", {0, -0.5f, 0});
    platform->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    SceneObject* prop = Make("Prop", {0, 0.5f, 0});
    Rigidbody* rb = Body(prop);
    prop->AddComponent<BoxCollider>();
    Steps(300);
    // Fatal on purpose: a prop still awake would fall anyway, and the test would say nothing about
    // waking.
    ASSERT_TRUE(rb->IsSleeping());
    GetParam().change(platform);
    Steps(30);
    // Thirty steps are 0.6 s, a free fall of about 1.8, from 0.5 to about -1.3. In the MovedDown
    // row the platform's top is then at -2.5, so the prop is still in the air and well past the
    // bound.
    EXPECT_LT(prop->transform().position().y, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rigidbody, SleepingOnASupport,
    ::testing::Values(SupportCase{"Disabled",
                                  [](SceneObject* p) { p->GetComponent<BoxCollider>()->SetEnabled(false); }},
                      SupportCase{"Deactivated", [](SceneObject* p) { p->SetActive(false); }},
                      SupportCase{"MovedDown", [](SceneObject* p) { p->transform().SetLocalPosition({p->transform().localPosition().x, -3, p->transform().localPosition().z}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// While a body sleeps its transform stays where the world has it; a write to it still moves it.
TEST_F(SceneTest, SleepingBodyKeepsItsTransformUntilWritten) {
    Make("Floor", {0, -0.5f, 0})->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    SceneObject* prop = Make("Prop", {0.3f, 0.5f, 0});
    Rigidbody* rb = Body(prop);
    prop->AddComponent<SphereCollider>();
    Steps(300);
    ASSERT_TRUE(rb->IsSleeping());
    // Taken once the body sleeps; the loop compares the transform and the body with it after each
    // step, without a tolerance, so slow drift would show too.
    const Vec3 resting = prop->transform().position();
    for (int i = 0; i < 5; ++i) {
        Steps(1);
        EXPECT_EQ(prop->transform().position(), resting);
        EXPECT_EQ(rb->position(), resting);
    }
    prop->transform().SetLocalPosition(resting + Vec3(2, 3, 0));
    Steps(1);
    // The write itself has to wake the body. Left asleep, it would hang at the new place, 3 above
    // its rest.
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(prop->transform().position().y, resting.y + 3);  // falling from the new place
    EXPECT_NEAR(prop->transform().position().x, resting.x + 2, 1e-4f);
    // A fall of 3 takes about 0.8 s; the rest of these two seconds is for settling at the old
    // height.
    Steps(100);
    EXPECT_NEAR(prop->transform().position().y, resting.y, 1e-2f);
}

struct FastBodyCase {
    const char* name;
    CollisionDetectionMode mode;
    /// Two spheres side by side make a compound body, which Bullet's own continuous collision
    /// skips (the engine sweeps it); one sphere is swept by Bullet.
    bool twoSpheres;
};
void PrintTo(const FastBodyCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs the same wall test for both detection modes and for both kinds of body; the Discrete rows
// have to stop at the wall as well.
class FastSphere : public SceneTest, public ::testing::WithParamInterface<FastBodyCase> {};

// A 0.1-radius bullet at 40 units/s moves 0.8 per step, four times the wall's thickness.
TEST_P(FastSphere, NeverPassesAThinWall) {
    SceneObject* wall = Make("Wall", {0, 0, 3});
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
    Record(wall);
    SceneObject* bullet = Make("Bullet", {0, 0, 0});
    Rigidbody* rb = Body(bullet, false);
    rb->collisionDetection = GetParam().mode;
    if (GetParam().twoSpheres) {
        // The spheres sit side by side across the path, so the pair reaches no further along z
        // than the single sphere does.
        bullet->AddComponent<SphereCollider>(Vec3(-0.1f, 0, 0), 0.1f);
        bullet->AddComponent<SphereCollider>(Vec3(0.1f, 0, 0), 0.1f);
    } else {
        bullet->AddComponent<SphereCollider>()->SetRadius(0.1f);
    }
    rb->SetVelocity({0, 0, 40});
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        // The wall's front face is at 3 - 0.1 = 2.9 and the bullet's centre should stop near 2.8.
        // It gets there during the fourth step, and checking each frame also catches a bullet that
        // passes through and comes back.
        ASSERT_LT(bullet->transform().position().z, 2.9f) << "frame " << i;
    }
    // Fatal, because front() on an empty log is undefined. Only the wall is recorded, so the first
    // entry is the first thing the wall was told.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Wall: CollisionEnter Bullet");
}

INSTANTIATE_TEST_SUITE_P(Rigidbody, FastSphere,
                         ::testing::Values(FastBodyCase{"Discrete", CollisionDetectionMode::Discrete, false},
                                           FastBodyCase{"Continuous", CollisionDetectionMode::Continuous, false},
                                           FastBodyCase{"CompoundDiscrete", CollisionDetectionMode::Discrete, true},
                                           FastBodyCase{"CompoundContinuous", CollisionDetectionMode::Continuous, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, CapsuleRacerRunsOverSeamsWithoutHopOrStop) {
    // Three pieces 10 long, centred at z 5, 15 and 25, cover z 0 to 30 with seams at 10 and 20 and
    // level tops at y 0.
    for (int i = 0; i < 3; ++i) {
        SceneObject* ground = Make("Ground" + std::to_string(i), {0, -0.5f, 5.f + 10.f * float(i)});
        ground->AddComponent<BoxCollider>()->SetSize({4, 1, 10});
        Record(ground);
    }
    SceneObject* racer = Make("Racer", {0, 0, 1});
    Rigidbody* rb = Body(racer);
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    // The centre is at 0.8 and half the height is 0.8, so the capsule's lowest point is the
    // object's origin and it rests at y 0.
    auto* capsule = racer->AddComponent<CapsuleCollider>(Vec3(0, 0.8f, 0), 0.3f, 1.6f);
    capsule->SetFriction(0);
    // Lets the racer settle first; the height read next is the reference for the whole run.
    Steps(25);
    const float restY = racer->transform().position().y;
    EXPECT_NEAR(restY, 0, 0.01f);
    float lastVz = 0;
    int frames = 0;
    Record(racer)->onFixedUpdate = [&] {
        rb->AddForce({0, 0, 30});
        Vec3 v = rb->velocity();
        // The clamp works on the velocity before the step, while the force just added acts during
        // it. After the step the speed may therefore be above 6, by 0.6 for a mass of 1.
        rb->SetVelocity({v.x, v.y, std::min(v.z, 6.f)});
    };
    // Ends 2 short of the last piece's edge. The frame limit keeps a stuck racer from looping for
    // good; the check after the loop then reports it.
    while (racer->transform().position().z < 28 && frames++ < 500) {
        Steps(1);
        Vec3 p = racer->transform().position(), v = rb->velocity();
        ASSERT_NEAR(p.y, restY, 0.001f) << "at z " << p.z;
        ASSERT_NEAR(v.y, 0, 0.05f) << "at z " << p.z;
        // The last speed is capped at 6 before comparing, since the callback cuts it back to 6 on
        // each step and that drop is not the ground holding the racer back.
        ASSERT_GE(v.z, std::min(lastVz, 6.f) - 1e-4f) << "held back at z " << p.z;
        lastVz = v.z;
        EXPECT_EQ(racer->transform().rotation(), Quat(1, 0, 0, 0));
    }
    EXPECT_GE(racer->transform().position().z, 28);
    // Each piece of ground is touched once: no contact flicker while sliding.
    for (const char* piece : {"Ground0", "Ground1", "Ground2"}) {
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(piece) + ": CollisionEnter Racer"), 1)
            << piece;
        // At most one exit, not exactly one: the racer is still over the last piece when the run
        // ends.
        EXPECT_LE(std::count(log.begin(), log.end(), std::string(piece) + ": CollisionExit Racer"), 1)
            << piece;
    }
}

// Plays a fixed scene in an engine of its own and returns seven floats for each prop, position
// then rotation, in the order the props were made.
std::vector<float> ScriptedScene() {
    Engine engine;
    // ContinuousForce sets other step lengths through the same static call, so the length is fixed
    // here and doesn't depend on which tests ran before.
    Time::SetFixedDeltaTime(0.02f);
    SceneObject* ground = engine.scene().CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    ground->transform().SetLocalPosition({0, -0.5f, 0});
    std::vector<SceneObject*> props;
    for (int i = 0; i < 8; ++i) {
        SceneObject* o = engine.scene().CreateObject("Prop");
        // Each prop starts 1.05 higher than the last and a little to the side, a leaning stack
        // that topples. The many contacts, mixed shapes and masses of 1 to 3 let a small
        // difference in order or rounding grow until it shows.
        o->transform().SetLocalPosition({0.2f * float(i), 0.6f + 1.05f * float(i), 0.15f * float(i)});
        o->transform().SetLocalRotation(AngleAxis(7.f * float(i), {1, 0, 1}));
        o->AddComponent<Rigidbody>()->mass = 1 + float(i % 3);
        if (i % 2)
            o->AddComponent<SphereCollider>();
        else
            o->AddComponent<BoxCollider>();
        props.push_back(o);
    }
    // Added before the first step, so it acts in that step: 300 * 0.02 / 1 = 6 units/s along x for
    // the lowest prop.
    props[0]->GetComponent<Rigidbody>()->AddForce({300, 0, 0});
    engine.Step(150, 0.02f);
    std::vector<float> out;
    for (SceneObject* o : props) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

// A scene loaded again through the engine's scene loader plays exactly as in a fresh engine,
// whatever the previous scene did: each scene starts from a fresh world (replays rely on it).
bool BuildPropScene(Scene& scene, int index) {
    SceneObject* ground = scene.CreateObject("Ground");
    ground->transform().SetLocalPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    // The index sets both the number of props and their z: scene 0 has six at z 0, scene 3 has
    // nine at z 0.3. The two scenes therefore differ in size as well as in layout.
    for (int i = 0; i < 6 + index; ++i) {
        SceneObject* o = scene.CreateObject("Prop");
        o->transform().SetLocalPosition({0.3f * float(i), 0.6f + 1.05f * float(i), 0.1f * float(index)});
        o->transform().SetLocalRotation(AngleAxis(11.f * float(i), {0, 1, 1}));
        o->AddComponent<Rigidbody>();
        if (i % 2)
            o->AddComponent<SphereCollider>();
        else
            o->AddComponent<BoxCollider>();
    }
    return true;
}

// Visits the roots only, which is enough for BuildPropScene because it parents nothing. Poses come
// out in root order, so a reload that changed that order would fail the comparison too.
std::vector<float> Poses(Engine& engine) {
    std::vector<float> out;
    for (auto& root : engine.scene().roots()) {
        Vec3 p = root->transform().position();
        Quat q = root->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(RigidbodyDeterminism, ReloadedScenePlaysAsInAFreshEngine) {
    std::vector<float> fresh, reloaded;
    {
        // Each run has its own block, so this engine is destroyed before the next one is made.
        Engine engine;
        engine.SetSceneLoader(BuildPropScene);
        engine.LoadSceneNow(0);
        engine.Step(120, 0.02f);
        fresh = Poses(engine);
    }
    {
        Engine engine;
        engine.SetSceneLoader(BuildPropScene);
        engine.LoadSceneNow(3);  // a busier scene first
        // Stops at an arbitrary point, and the reload follows directly, with no clean-up by the
        // test in between.
        engine.Step(77, 0.02f);
        engine.LoadSceneNow(0);
        engine.Step(120, 0.02f);
        reloaded = Poses(engine);
    }
    // Fatal, because memcmp below reads fresh.size() floats from both buffers.
    ASSERT_EQ(fresh.size(), reloaded.size());
    // Compares bytes, not values, so the last bit of each float counts and even 0 and -0 differ.
    EXPECT_EQ(std::memcmp(fresh.data(), reloaded.data(), fresh.size() * sizeof(float)), 0);
}

TEST(RigidbodyDeterminism, TwoIdenticalRunsGiveBitIdenticalPositions) {
    std::vector<float> a = ScriptedScene();
    std::vector<float> b = ScriptedScene();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // a[0] is the x of the prop that was pushed from x 0. Without this check, two runs in which
    // nothing moved would pass as identical.
    EXPECT_GT(a[0], 0.5f);  // the pushed prop did move
}

}  // namespace
}  // namespace physics_test
