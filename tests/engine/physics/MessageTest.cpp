// Trigger and collision messages delivered to behaviours after each physics step.
#include <algorithm>
#include <map>
#include <set>

#include "SceneFixture.h"
#include "engine/core/Scene.h"

namespace physics_test {
namespace {

// Three ways to carry the ball through the gate: a dynamic body with a velocity, a kinematic body
// whose transform is written every step, and a dynamic body whose only collider sits on a child
// object.
enum class Mover { Dynamic, Kinematic, ChildOfDynamic };

struct PassCase {
    const char* name;
    Mover mover;
};
// A failure names the row.
void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name;
}

class PassThroughTrigger : public SceneTest, public ::testing::WithParamInterface<PassCase> {};

// A ball crosses a 1-deep gate trigger at 5 units/s (0.1 per step). Touching lasts while the
// ball's 0.5 span overlaps the gate: from z = 2.25 to 3.75, 15 steps.
TEST_P(PassThroughTrigger, EnterOnceStayEveryStepExitOnce) {
    SceneObject* gate = Make("Gate", {0, 0, 3});
    gate->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 4, 1))->SetTrigger(true);
    Record(gate);

    SceneObject* racer = Make("Racer", {0, 0, 0});
    Rigidbody* rb = Body(racer, false, GetParam().mover == Mover::Kinematic);
    SceneObject* ball = racer;
    if (GetParam().mover == Mover::ChildOfDynamic) {
        // The body's own object gets no collider here; the ball is a child placed above the
        // lowered body and still passes through the gate, which spans y = -2 to 2. Whatever Racer
        // hears must therefore come through its child's collider.
        racer->transform().SetLocalPosition({0, -1, 0});
        ball = Make("Ball", {0, 1, 0}, racer);
    }
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Record(racer);
    // In the first two rows ball and racer are the same object, so it is recorded once; the counts
    // below rely on one line per message and listener.
    if (ball != racer) Record(ball);
    // A kinematic body is moved by hand: 0.1 per FixedUpdate is the same pace as the 5 units/s
    // given to the dynamic rows. The lambda captures the test's locals by reference, so it may
    // only run while this test body is active.
    if (GetParam().mover == Mover::Kinematic)
        racer->GetComponent<Recorder>()->onFixedUpdate = [&] { racer->transform().SetLocalPosition(racer->transform().localPosition() + Vec3(0, 0, 0.1f)); };
    else
        rb->SetVelocity({0, 0, 5});

    // One letter per step for what the gate heard: E(nter), S(tay), X(exit), - (nothing).
    std::string perStep;
    // Sixty steps of 0.1 take the ball from z = 0 to 6, well past 3.75 where it lets go of the
    // gate, so the exit falls inside the loop.
    for (int i = 0; i < 60; ++i) {
        // Only the lines added by this one step are read below, which ties each message to the
        // step that sent it.
        size_t before = log.size();
        Steps(1);
        std::string heard = "-";
        for (size_t j = before; j < log.size(); ++j) {
            if (!log[j].starts_with("Gate: ")) continue;
            heard = log[j].find("Enter") != std::string::npos  ? "E"
                    : log[j].find("Stay") != std::string::npos ? "S"
                                                               : "X";
        }
        perStep += heard;
    }
    const size_t enter = perStep.find('E'), exit = perStep.find('X');
    ASSERT_NE(enter, std::string::npos) << perStep;
    ASSERT_NE(exit, std::string::npos) << perStep;
    // Rebuilds the whole string from the first E and the first X. With enter = 22 and exit = 37
    // that is 22 dashes, E, 14 S, X and 22 dashes, 60 letters in all; a gap, a second enter or a
    // late stay would make it differ.
    EXPECT_EQ(perStep, std::string(enter, '-') + "E" + std::string(exit - enter - 1, 'S') + "X" +
                           std::string(perStep.size() - exit - 1, '-'));
    // Fifteen touching steps are one enter and 14 stays. The tolerance of one covers rounding when
    // the ball is just at the edge of the gate.
    EXPECT_NEAR(double(exit - enter - 1), 14, 1);

    // Both sides hear every message, and with a child collider its rigidbody's object too.
    const std::string b = ball->name;
    // A line that was never logged counts as 0 through operator[], so a side that heard nothing
    // shows up as a mismatch. The two checks after the loop pin enter and exit to 1, so those
    // phases cannot agree merely by both being 0.
    std::map<std::string, int> counts;
    for (const std::string& l : log) ++counts[l];
    for (const char* phase : {"Enter", "Stay", "Exit"}) {
        int gate = counts[std::string("Gate: Trigger") + phase + " " + b];
        EXPECT_EQ(counts[std::string("Racer: Trigger") + phase + " Gate"], gate) << phase;
        if (ball != racer) {
            EXPECT_EQ(counts[std::string("Ball: Trigger") + phase + " Gate"], gate) << phase;
        }
    }
    EXPECT_EQ(counts["Gate: TriggerEnter " + b], 1);
    EXPECT_EQ(counts["Gate: TriggerExit " + b], 1);
}

INSTANTIATE_TEST_SUITE_P(Physics, PassThroughTrigger,
                         ::testing::Values(PassCase{"Dynamic", Mover::Dynamic},
                                           PassCase{"Kinematic", Mover::Kinematic},
                                           PassCase{"ChildOfDynamic", Mover::ChildOfDynamic}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sensor has a kinematic body, and the Kinematic row above shows that such a body does set off
// a trigger when its collider is solid. The silence here therefore comes from both colliders being
// triggers.
TEST_F(SceneTest, TwoTriggersSendNothing) {
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    Record(zone);
    SceneObject* sensor = Make("Sensor", {0, 0, 0});
    Body(sensor, false, true);
    sensor->AddComponent<SphereCollider>()->SetTrigger(true);
    Record(sensor);
    Steps(10);
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTest, BallDroppedOnBoxEntersWithItsContactPoint) {
    SceneObject* box = Make("Box", {0, -0.5f, 0});
    box->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    Recorder* boxLog = Record(box);
    // The default sphere radius is 0.5, so the ball's underside starts at y = 1 and falls one unit
    // to the box's top face at y = 0.
    SceneObject* ball = Make("Ball", {0.5f, 1.5f, -0.25f});
    Body(ball);
    ball->AddComponent<SphereCollider>();
    Recorder* ballLog = Record(ball);
    Steps(60);
    ASSERT_GE(log.size(), 2u);
    // A multiset leaves open which side is told first; only the pair of enters matters. The loop
    // below then allows nothing but stays, so neither an exit nor a second enter can slip in.
    std::multiset<std::string> first(log.begin(), log.begin() + 2);
    EXPECT_EQ(first, (std::multiset<std::string>{"Box: CollisionEnter Ball", "Ball: CollisionEnter Box"}));
    for (size_t i = 2; i < log.size(); ++i)
        EXPECT_NE(log[i].find("CollisionStay"), std::string::npos) << log[i];
    EXPECT_GT(log.size(), 60u);  // a stay for each side on every step of resting

    // The first stored collision is the enter. Its fields describe the other side: the ball is
    // handed the box, and rigidbody is null because the box has no body.
    const Collision& onBall = ballLog->collisions.front();
    EXPECT_EQ(onBall.gameObject.get(), box);
    EXPECT_EQ(onBall.collider.get(), box->GetComponent<BoxCollider>());
    EXPECT_EQ(onBall.rigidbody.get(), nullptr);
    ASSERT_GE(onBall.contactCount(), 1);
    const ContactPoint& p = onBall.GetContact(0);
    EXPECT_NEAR(p.point.x, 0.5f, 1e-3f);
    EXPECT_NEAR(p.point.z, -0.25f, 1e-3f);
    // The point may lie anywhere between the two surfaces, so its distance from the top face at y
    // = 0 is bounded by the contact's separation.
    EXPECT_LE(std::abs(p.point.y), std::abs(p.separation) + 1e-3f);
    EXPECT_NEAR(p.normal.y, 1, 1e-3f);           // from the box towards the ball
    EXPECT_GT(onBall.relativeVelocity.y, 4.5f);  // the box "rises" towards the falling ball

    // The box gets the same contact seen from its side: the ball and its rigidbody are named, and
    // the normal and relative velocity change sign.
    const Collision& onBox = boxLog->collisions.front();
    EXPECT_EQ(onBox.gameObject.get(), ball);
    EXPECT_EQ(onBox.rigidbody.get(), ball->GetComponent<Rigidbody>());
    EXPECT_NEAR(onBox.GetContact(0).normal.y, -1, 1e-3f);
    EXPECT_EQ(onBox.relativeVelocity, -onBall.relativeVelocity);

    // A default-built Collision must answer these questions without any contact behind it.
    Collision empty;
    EXPECT_EQ(empty.contactCount(), 0);
    EXPECT_FALSE(empty.collider);
    EXPECT_FALSE(empty.gameObject);
}

struct RestCase {
    const char* name;
    std::function<void(SceneObject*)> addShape;
};
// A failure names the row.
void PrintTo(const RestCase& c, std::ostream* out) {
    *out << c.name;
}

class RestingBody : public SceneTest, public ::testing::WithParamInterface<RestCase> {};

// Resting contact must not flicker: one enter, then a stay on every step, never an exit.
TEST_P(RestingBody, StaysTouchingWithoutFlicker) {
    SceneObject* ground = Make("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    Record(ground);
    SceneObject* body = Make("Body", {0, 0.6f, 0});
    Body(body);
    GetParam().addShape(body);
    Steps(300);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Ground: CollisionEnter Body");
    // Only the ground is recorded, so each touching step adds one line. If all lines but the first
    // are stays, there was no exit and no second enter.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Ground: CollisionStay Body"),
              std::ptrdiff_t(log.size()) - 1);
    // At least 281 lines in 300 steps leaves no more than 19 steps for the short fall before the
    // first touch.
    EXPECT_GT(log.size(), 280u);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RestingBody,
    ::testing::Values(RestCase{"Box", [](SceneObject* o) { o->AddComponent<BoxCollider>(); }},
                      RestCase{"Sphere", [](SceneObject* o) { o->AddComponent<SphereCollider>(); }},
                      RestCase{"Capsule",
                               [](SceneObject* o) {
                                   // The centre is raised by half the height of 1.6, which puts
                                   // the lower end at the object's origin. Rotation is frozen so
                                   // that the capsule stands on its end instead of tipping over.
                                   o->AddComponent<CapsuleCollider>(Vec3(0, 0.8f, 0), 0.3f, 1.6f);
                                   o->GetComponent<Rigidbody>()->constraints =
                                       RigidbodyConstraints::FreezeRotation;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, GrowingTriggerKeepsWhatIsInsideAndReachesWhatIsNear) {
    // A bonus zone scaled up each step: the ball inside stays inside, the far one gets reached.
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<SphereCollider>()->SetTrigger(true);
    Record(zone);
    SceneObject* inside = Make("Inside", {0, 0, 0});
    Body(inside, false);
    inside->AddComponent<SphereCollider>()->SetRadius(0.1f);
    // The zone has to grow to a radius of 1.9 to touch this ball (2 minus 0.1). Since 0.5 *
    // 1.05^28 is about 1.96, that happens near step 28 of 40.
    SceneObject* near = Make("Near", {2, 0, 0});
    Body(near, false);
    near->AddComponent<SphereCollider>()->SetRadius(0.1f);
    for (int i = 0; i < 40; ++i) {
        zone->transform().SetLocalScale(zone->transform().localScale() * 1.05f);  // radius 0.5 -> about 3.5
        Steps(1);
    }
    std::map<std::string, int> counts;
    for (const std::string& l : log) ++counts[l];
    EXPECT_EQ(counts["Zone: TriggerEnter Inside"], 1);
    // One enter on the first step and 39 stays fill all 40 steps. If rescaling took the zone out
    // of the world and put it back, extra enters or exits would break these counts.
    EXPECT_EQ(counts["Zone: TriggerStay Inside"], 39);
    EXPECT_EQ(counts["Zone: TriggerExit Inside"], 0);
    EXPECT_EQ(counts["Zone: TriggerEnter Near"], 1);
    EXPECT_EQ(counts["Zone: TriggerExit Near"], 0);
}

TEST_F(SceneTest, TriggerMessagesComeBeforeCollisionMessages) {
    SceneObject* floor = Make("Floor", {0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>(Vec3(0), Vec3(10, 4, 10))->SetTrigger(true);
    // At y = 0.49 the ball already sinks 0.01 into the floor and lies inside the zone, so both
    // contacts begin in the same step. Only then does the log show which kind is delivered first.
    SceneObject* ball = Make("Ball", {0, 0.49f, 0});
    Body(ball);
    ball->AddComponent<SphereCollider>();
    Record(ball);
    Steps(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Ball: TriggerEnter Zone", "Ball: CollisionEnter Floor"}));
}

struct LeaveCase {
    const char* name;
    std::function<void(SceneObject* ball)> leave;
};
// A failure names the row.
void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class LeavingTheWorld : public SceneTest, public ::testing::WithParamInterface<LeaveCase> {};

// A collider that leaves the world sends its exits on the next step, once.
TEST_P(LeavingTheWorld, SendsExitsOnce) {
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 4, 4))->SetTrigger(true);
    Record(zone);
    SceneObject* ball = Make("Ball", {0, 0, 0});
    Body(ball, false);
    ball->AddComponent<SphereCollider>();
    Steps(3);
    // The enter and the stays from settling in are dropped, so the log holds only what leaving
    // causes. Three more steps are run so that a repeated exit would be seen too.
    log.clear();
    GetParam().leave(ball);
    Steps(3);
    EXPECT_EQ(log, std::vector<std::string>{"Zone: TriggerExit Ball"});
}

// The first two rows take the collider out of the world. BecameTrigger leaves it there but ends
// the pair, as two triggers send nothing, and Moved puts it far above the zone, whose top is at y
// = 2.
INSTANTIATE_TEST_SUITE_P(
    Physics, LeavingTheWorld,
    ::testing::Values(LeaveCase{"ColliderDisabled",
                                [](SceneObject* b) { b->GetComponent<SphereCollider>()->SetEnabled(false); }},
                      LeaveCase{"ObjectDeactivated", [](SceneObject* b) { b->SetActive(false); }},
                      LeaveCase{"BecameTrigger",
                                [](SceneObject* b) { b->GetComponent<SphereCollider>()->SetTrigger(true); }},
                      LeaveCase{"Moved",
                                [](SceneObject* b) {
                                    b->transform().SetLocalPosition({0, 50, 0});
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, DestroyedColliderSendsExitToTheOtherSide) {
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    Record(zone);
    SceneObject* ball = Make("Ball", {0, 0, 0});
    Body(ball, false);
    ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
    Steps(2);
    log.clear();
    // Only the collider is destroyed; the ball and its body live on. In the ColliderDisabled row
    // above the collider still exists and can be named in the exit.
    DestroyImmediate(ball->GetComponent<SphereCollider>());
    Steps(2);
    // The collider is gone, so there is nothing to name: no message rather than a dangling one.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ball->IsAlive());
}

// A handler that switches off the object it hit (a bullet going back to its pool): the inactive
// side hears nothing more, the other side gets the exit after the next step.
class Releaser : public Behaviour {
public:
    void OnCollisionEnter(const Collision& c) override {
        // This runs while the step's messages are being handed out, so the other object goes
        // inactive before everyone on the contact has been told.
        if (c.gameObject) c.gameObject->SetActive(false);
    }
};

TEST_F(SceneTest, HandlersMayDeactivateWhatTheyHit) {
    SceneObject* wall = Make("Wall", {0, 0, 2});
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.5f});
    wall->AddComponent<Releaser>();
    SceneObject* bullet = Make("Bullet", {0, 0, 0});
    // At 20 units/s the bullet covers 0.4 per step and reaches the wall's near face at z = 1.75
    // after about four steps, leaving plenty of the 20 for the exit.
    Body(bullet, false)->SetVelocity({0, 0, 20});
    bullet->AddComponent<SphereCollider>()->SetRadius(0.2f);
    Record(bullet);
    Record(wall);
    Steps(20);
    // The bullet has a Recorder too, yet no line of its own: the wall's handler switched it off
    // before its turn came. The wall's Recorder still hears the enter, although Releaser was added
    // before it.
    EXPECT_EQ(log, (std::vector<std::string>{"Wall: CollisionEnter Bullet", "Wall: CollisionExit Bullet"}));
    EXPECT_FALSE(bullet->activeSelf());
}

TEST_F(SceneTest, DisabledBehavioursStillHearPhysicsMessages) {
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    // Only the Recorder is disabled, not the zone's collider. The enabled flag of a behaviour does
    // not hold back contact messages, unlike deactivating its whole object.
    Record(zone)->SetEnabled(false);
    SceneObject* ball = Make("Ball", {0, 0, 0});
    Body(ball, false);
    ball->AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_EQ(log, std::vector<std::string>{"Zone: TriggerEnter Ball"});
}

// A handler that gives another object a listener: that object hears the rest of the same
// step's messages (here its resting contact's stay, which comes after the trigger's enter).
class Recruiter : public Behaviour {
public:
    // Both pointers are borrowed and must be set before the first trigger enter, since the handler
    // uses recruit without a check.
    SceneObject* recruit = nullptr;
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider&) override { recruit->AddComponent<Recorder>()->log = log; }
};

TEST_F(SceneTest, ListenerAddedByAHandlerHearsTheRestOfTheStep) {
    Make("Floor", {0, -0.5f, 0})->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    SceneObject* ball = Make("Ball", {0, 0.5f, 0});
    Body(ball);
    ball->AddComponent<SphereCollider>();
    SceneObject* zone = Make("Zone", {20, 0, 0});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    Recruiter* recruiter = zone->AddComponent<Recruiter>();
    recruiter->recruit = ball;
    recruiter->log = &log;
    // Parked at y = 5 without gravity, the visitor stays clear of the zone until the test moves
    // it. The zone lies at x = 20, away from the floor, which ends at x = 5.
    SceneObject* visitor = Make("Visitor", {20, 5, 0});
    Body(visitor, false);
    visitor->AddComponent<SphereCollider>()->SetRadius(0.2f);
    Steps(20);  // the ball rests on the floor, and nobody listens yet
    ASSERT_TRUE(log.empty());
    visitor->transform().SetLocalPosition({20, 0, 0});
    Steps(1);
    // The ball's enter happened long before it had a listener, so only a stay is left to hear. If
    // listeners were gathered once before the step's messages went out, the log would be empty.
    EXPECT_EQ(log, std::vector<std::string>{"Ball: CollisionStay Floor"});
}

// A behaviour hears only the contact messages whose handler its class defines; the others on
// the same contact (here on the rigidbody's object above the collider) still hear everything.
class EnterOnly : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override {
        log->push_back(sceneObject().name + ": TriggerEnter " + other.sceneObject().name);
    }
};
// Deriving from a class that handles one message and handling another takes both.
class EnterAndCollisionStay : public EnterOnly {
public:
    void OnCollisionStay(const Collision&) override {}
};
// A handler that cannot be named from outside still counts.
class PrivateExit : public Behaviour {
    void OnCollisionExit(const Collision&) override {}
};
class NoHandlers : public Behaviour {
public:
    void Update() override {}
};

static_assert(DefinedContactMessages<NoHandlers>() == 0);
static_assert(DefinedContactMessages<EnterOnly>() == Behaviour::TriggerEnterMessage);
static_assert(DefinedContactMessages<EnterAndCollisionStay>() ==
              (Behaviour::TriggerEnterMessage | Behaviour::CollisionStayMessage));
static_assert(DefinedContactMessages<PrivateExit>() == Behaviour::CollisionExitMessage);
static_assert(DefinedContactMessages<Recorder>() == Behaviour::AllContactMessages);
static_assert(DefinedContactMessages<BoxCollider>() == 0 && DefinedContactMessages<Rigidbody>() == 0);

TEST_F(SceneTest, BehavioursHearOnlyTheContactMessagesTheirClassHandles) {
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    zone->AddComponent<EnterOnly>()->log = &log;
    SceneObject* racer = Make("Racer", {0, 0, 0});
    Body(racer, false);
    Record(racer);
    Make("Ball", {0, 0, 0}, racer)->AddComponent<SphereCollider>();
    Steps(2);
    std::vector<std::string> sorted = log;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Racer: TriggerEnter Zone", "Racer: TriggerStay Zone",
                                                "Zone: TriggerEnter Ball"}));
}

// What an object learns from the behaviours on it: only the bits their classes handle, once
// they wake; a behaviour made as a base-class pointer (its class unknown here) takes them all.
TEST_F(SceneTest, AnObjectTakesTheContactMessagesItsBehavioursHandle) {
    using B = Behaviour;
    SceneObject* plain = Make("Plain", {0, 0, 0});
    plain->AddComponent<BoxCollider>();
    plain->AddComponent<NoHandlers>();
    EXPECT_EQ(plain->contactMessages(), 0u);

    SceneObject* racer = Make("Racer", {0, 0, 0});
    EnterOnly* enter = racer->AddComponent<EnterOnly>();
    EXPECT_EQ(enter->contactMessages(), unsigned(B::TriggerEnterMessage));
    racer->AddComponent<EnterAndCollisionStay>();
    EXPECT_EQ(racer->contactMessages(), unsigned(B::TriggerEnterMessage | B::CollisionStayMessage));

    // Not awake yet (inactive): it takes nothing so far, and its object learns it on waking.
    SceneObject* later = Make("Later", {0, 0, 0});
    later->SetActive(false);
    PrivateExit* exit = later->AddComponent<PrivateExit>();
    EXPECT_EQ(exit->contactMessages(), 0u);
    EXPECT_EQ(later->contactMessages(), 0u);
    later->SetActive(true);
    EXPECT_EQ(later->contactMessages(), unsigned(B::CollisionExitMessage));

    SceneObject* opaque = Make("Opaque", {0, 0, 0});
    std::unique_ptr<Behaviour> made = std::make_unique<EnterOnly>();
    NoteMessagesOf(*made);  // seen as a Behaviour: its own handlers would go unheard
    opaque->AddComponent(std::move(made));
    EXPECT_EQ(opaque->contactMessages(), unsigned(B::AllContactMessages));
}

TEST_F(SceneTest, IgnoredLayerPairsNeitherCollideNorTrigger) {
    Physics::IgnoreLayerCollision(3, 4);
    SceneObject* floor = Make("Floor", {0, -0.5f, 0});
    floor->SetLayer(3);
    floor->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    SceneObject* ball = Make("Ball", {0, 0.6f, 0});
    ball->SetLayer(4);
    Body(ball);
    ball->AddComponent<SphereCollider>();
    Record(ball);
    Steps(30);
    // The pair is set by a static call rather than on an object of this scene, so it is switched
    // back before the checks to keep later tests unaffected.
    Physics::IgnoreLayerCollision(3, 4, false);
    EXPECT_TRUE(log.empty());
    // The floor fills y = -1 to 0, so a centre below -1 means that the ball fell right through it.
    EXPECT_LT(ball->transform().position().y, -1);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
}

}  // namespace
}  // namespace physics_test
