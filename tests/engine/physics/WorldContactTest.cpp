// Enter / stay / exit records of the world wrapper for trigger and collision pairs.
#include <array>
#include <functional>
#include <set>
#include <utility>

#include "WorldFixture.h"

namespace physics_test {
namespace {

std::string Pair(const char* phase, bool trigger, ColliderId a, ColliderId b) {
    if (a > b) std::swap(a, b);
    return std::string(phase) + (trigger ? " T " : " C ") + std::to_string(a) + "-" + std::to_string(b);
}

/// Collapses runs of the same line: {"Enter", "Stay" x3, "Exit"} -> {"Enter", "Stay*", "Exit"}.
std::vector<std::string> Squash(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (!out.empty() && (out.back() == l || out.back() == l + "*"))
            out.back() = l + "*";
        else
            out.push_back(l);
    }
    return out;
}

struct PassCase {
    const char* name;
    BodyType type;
    bool colliderOnOffset;  // the moving collider sits away from its body's origin
    bool movingIsTrigger;   // the body carries the trigger, the gate is solid
};
// A failure names the row.
void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name;
}

class TriggerPass : public WorldTest, public ::testing::WithParamInterface<PassCase> {};

// A body passes through a 1-deep gate at 5 units/s: enter once, stay on every touching step,
// exit once, then silence.
TEST_P(TriggerPass, EntersStaysEveryStepAndExits) {
    const PassCase& c = GetParam();
    ColliderId gate = Static(Box({4, 4, 1}), {0, 0, 3}, !c.movingIsTrigger);
    Vec3 offset = c.colliderOnOffset ? Vec3(0, 1, -2) : Vec3(0);
    BodyId body = Body(-offset, Weightless(c.type));
    ColliderId mover = Attach(body, Sphere(0.25f), offset, c.movingIsTrigger);
    if (c.type == BodyType::Dynamic) world.SetVelocity(body, {0, 0, 5});

    std::vector<std::string> log;
    int stays = 0;
    for (int i = 0; i < 60; ++i) {
        if (c.type == BodyType::Kinematic) {
            Pose p = world.GetPose(body);
            p.position.z += 0.1f;
            world.MoveKinematic(body, p);
        }
        for (const std::string& line : StepLog()) {
            log.push_back(line);
            stays += line.starts_with("Stay");
        }
    }
    std::vector<std::string> expected = {Pair("Enter", true, gate, mover),
                                         Pair("Stay", true, gate, mover) + "*",
                                         Pair("Exit", true, gate, mover)};
    EXPECT_EQ(Squash(log), expected);
    // Touching while the sphere's 0.5 span overlaps the 1-deep gate: about 1.5 units at 0.1 per step.
    EXPECT_NEAR(stays, 14, 2);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, TriggerPass,
                         ::testing::Values(PassCase{"Dynamic", BodyType::Dynamic, false, false},
                                           PassCase{"Kinematic", BodyType::Kinematic, false, false},
                                           PassCase{"ChildOfBody", BodyType::Dynamic, true, false},
                                           PassCase{"TriggerOnBody", BodyType::Dynamic, true, true},
                                           PassCase{"KinematicTriggerOnBody", BodyType::Kinematic, false,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, TwoTriggersSendNothing) {
    Static(Box({2, 2, 2}), {0, 0, 0}, true);
    BodyId body = Body({0, 0, 0}, Weightless(BodyType::Kinematic));
    Attach(body, Sphere(0.5f), Vec3(0), true);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(StepLog().empty());
}

TEST_F(WorldTest, StaticAndKinematicSolidsSendNothing) {
    Static(Box({2, 2, 2}), {0, 0, 0});
    BodyId body = Body({0, 0, 0}, Weightless(BodyType::Kinematic));
    Attach(body, Sphere(0.5f));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(StepLog().empty());
}

TEST_F(WorldTest, BallDroppedOnBoxEntersWithItsContactPoint) {
    ColliderId box = Static(Box({4, 1, 4}), {1, -0.5f, 0});
    BodySettings s;
    BodyId ballBody = Body({0, 2, 0}, s);
    ColliderId ball = Attach(ballBody, Sphere(0.5f));
    const ContactEvent* enter = nullptr;
    std::vector<ContactEvent> kept;
    for (int i = 0; i < 100 && !enter; ++i)
        for (const ContactEvent& e : world.Step(0.02f))
            if (e.phase == ContactPhase::Enter) {
                kept.push_back(e);
                enter = &kept.back();
            }
    ASSERT_TRUE(enter);
    EXPECT_FALSE(enter->trigger);
    ASSERT_FALSE(enter->contacts.empty());
    // a = the lower id (the box), so the normal points from the ball into the box.
    EXPECT_EQ(enter->a, box);
    EXPECT_EQ(enter->b, ball);
    const ContactPoint& p = enter->contacts.front();
    EXPECT_NEAR(p.point.x, 0, 1e-3f);
    EXPECT_LE(std::abs(p.point.y), std::abs(p.separation) + 1e-3f);  // midway through the overlap
    EXPECT_NEAR(p.point.z, 0, 1e-3f);
    EXPECT_NEAR(p.normal.y, -1, 1e-3f);
    EXPECT_LE(p.separation, 0);
    // Falling from 1.5 above the top: about 5.4 units/s downward just before the impact.
    EXPECT_NEAR(enter->relativeVelocity.y, -5.4f, 0.3f);
    // Resting afterwards is a stay on every step.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StepLog(), std::vector<std::string>{Pair("Stay", false, box, ball)});
}

TEST_F(WorldTest, RemovedColliderSendsItsExitOnTheNextStep) {
    ColliderId gate = Static(Box({4, 4, 4}), {0, 0, 0}, true);
    BodyId body = Body({0, 0, 0}, Weightless());
    ColliderId inside = Attach(body, Sphere(0.5f));
    ColliderId second = Attach(body, Sphere(0.5f), {0, 0.5f, 0});
    EXPECT_EQ(StepLog(), (std::vector<std::string>{Pair("Enter", true, gate, inside),
                                                   Pair("Enter", true, gate, second)}));
    world.RemoveCollider(inside);
    EXPECT_EQ(StepLog(),
              (std::vector<std::string>{Pair("Exit", true, gate, inside), Pair("Stay", true, gate, second)}));
    world.DestroyBody(body);
    EXPECT_EQ(StepLog(), std::vector<std::string>{Pair("Exit", true, gate, second)});
    EXPECT_TRUE(StepLog().empty());
}

// Static colliders live in the broadphase only (not in Bullet's list of objects it walks each
// step): they must still pair, be hit by queries, wake what rests on them when they go, take
// a new layer matrix, and leave nothing behind when removed over and over.
TEST_F(WorldTest, StaticCollidersComeAndGoWhileBodiesRestOnThem) {
    constexpr uint32_t ALL = 0xffffffffu;
    ColliderId floor = Static(Box({10, 1, 10}), {0, -0.5f, 0});
    BodyId body = Body({0, 0.5f, 0});
    ColliderId ball = Attach(body, Sphere(0.5f));
    for (int i = 0; i < 200; ++i) world.Step(0.02f);
    EXPECT_NEAR(world.GetPose(body).position.y, 0.5f, 0.02f) << "rests on the floor";
    EXPECT_TRUE(world.IsSleeping(body));

    // A wall added and removed many times: present exactly while it exists, no leftover pairs.
    QueryHit hit;
    for (int round = 0; round < 50; ++round) {
        ColliderId wall = Static(Box({1, 4, 4}), {3, 1, 0}, round % 2 == 1);
        ASSERT_TRUE(world.Raycast({0, 1, 0}, {1, 0, 0}, 10, ALL, QueryTriggerInteraction::Collide, hit));
        EXPECT_EQ(hit.collider, wall);
        EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
        world.Step(0.02f);
        world.RemoveCollider(wall);
        EXPECT_FALSE(world.Raycast({0, 1, 0}, {1, 0, 0}, 10, ALL, QueryTriggerInteraction::Collide, hit));
    }

    // Layers that no longer meet let the ball through; meeting again, a new floor holds it.
    std::array<uint32_t, 32> rows;
    rows.fill(0xffffffffu);
    rows[0] = 0;
    world.SetLayerMatrix(rows);
    world.WakeUp(body);
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    EXPECT_LT(world.GetPose(body).position.y, 0.3f) << "falls through a floor it no longer meets";
    rows.fill(0xffffffffu);
    world.SetLayerMatrix(rows);
    world.RemoveCollider(floor);
    ColliderId low = Static(Box({10, 1, 10}), {0, -10.5f, 0});
    for (int i = 0; i < 200; ++i) world.Step(0.02f);
    EXPECT_NEAR(world.GetPose(body).position.y, -9.5f, 0.05f) << "caught by the new floor";

    // Removing the floor it sleeps on wakes it: it falls and the pair exits.
    for (int i = 0; i < 200; ++i) world.Step(0.02f);
    EXPECT_TRUE(world.IsSleeping(body));
    world.RemoveCollider(low);
    EXPECT_FALSE(world.IsSleeping(body));
    EXPECT_EQ(StepLog(), std::vector<std::string>{Pair("Exit", false, low, ball)});
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    EXPECT_LT(world.GetPose(body).position.y, -9.6f);
}

TEST_F(WorldTest, EventsComeTriggersFirstThenCollisions) {
    ColliderId floor = Static(Box({10, 1, 10}), {0, -0.5f, 0});
    ColliderId zone = Static(Box({10, 4, 10}), {0, 0, 0}, true);
    BodyId body = Body({0, 0.45f, 0});
    ColliderId ball = Attach(body, Sphere(0.5f));
    EXPECT_EQ(StepLog(),
              (std::vector<std::string>{Pair("Enter", true, zone, ball), Pair("Enter", false, floor, ball)}));
    world.Teleport(body, {{0, 30, 0}, Quat(1, 0, 0, 0)});
    EXPECT_EQ(StepLog(),
              (std::vector<std::string>{Pair("Exit", true, zone, ball), Pair("Exit", false, floor, ball)}));
}

TEST_F(WorldTest, LayersThatDoNotCollideLetBodiesPass) {
    Static(Box({4, 1, 4}), {0, -0.5f, 0}, false, 8);
    BodyId body = Body({0, 1, 0});
    Attach(body, Sphere(0.5f), Vec3(0), false, 9);
    world.SetLayerCollision(9, 8, false);
    EXPECT_FALSE(world.LayersCollide(8, 9));
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(StepLog().empty());
    EXPECT_LT(world.GetPose(body).position.y, -1);
    world.SetLayerCollision(8, 9, true);
    world.Teleport(body, {{0, 0.45f, 0}, Quat(1, 0, 0, 0)});
    world.SetVelocity(body, Vec3(0));
    EXPECT_EQ(StepLog().size(), 1u);
}

// A crowd that lands at different steps, loses and gains bodies on the way and partly stands
// in a trigger zone, with compound bodies among them: Bullet's manifolds appear, vanish and move
// around, yet every step's events keep their documented order and tell one consistent story.
TEST_F(WorldTest, EventOrderAndPairHistoryHoldWhilePairsComeAndGo) {
    Static(Box({40, 1, 40}), {0, -0.5f, 0});
    Static(Box({6, 3, 40}), {-3, 0.5f, 0}, true);
    std::vector<BodyId> bodies;
    auto drop = [&](int i) {
        BodyId b = Body({float(i % 8) * 1.2f - 4.2f, 0.6f + float(i % 5) * 0.7f, float(i / 8) * 1.2f - 3});
        if (i % 4 == 3) {  // a compound: two boxes side by side
            Attach(b, Box({0.4f, 0.4f, 0.4f}), {-0.25f, 0, 0});
            Attach(b, Box({0.4f, 0.4f, 0.4f}), {0.25f, 0, 0});
        } else {
            Attach(b, i % 2 ? Sphere(0.3f) : Box({0.5f, 0.5f, 0.5f}));
        }
        bodies.push_back(b);
    };
    for (int i = 0; i < 40; ++i) drop(i);

    using Key = std::pair<ColliderId, ColliderId>;
    std::set<std::pair<bool, Key>> touching;  // (trigger, pair), as the events told it
    int next = 40;
    for (int step = 0; step < 150; ++step) {
        if (step % 17 == 5 && bodies.size() > 4) {
            // One body goes and another lands at once: as many manifolds, other pairs.
            world.DestroyBody(bodies[size_t(step) % bodies.size()]);
            bodies.erase(bodies.begin() + std::ptrdiff_t(size_t(step) % bodies.size()));
            BodyId b = Body({float(step % 7) - 3.f, 0.25f, 9});
            Attach(b, Box({0.5f, 0.5f, 0.5f}));
            bodies.push_back(b);
        }
        if (step % 13 == 7) drop(next++);
        const std::set<std::pair<bool, Key>> before = touching;
        std::set<std::pair<bool, Key>> heard;  // pairs this step says something about
        int lastRun = -1;
        Key lastKey{0, 0};
        for (const ContactEvent& e : world.Step(0.02f)) {
            const int run = (e.trigger ? 0 : 3) + int(e.phase);  // Enter 0, Stay 1, Exit 2
            const int order[6] = {1, 2, 0, 4, 5, 3};           // exits first in each half
            ASSERT_GE(order[run], lastRun) << "step " << step;
            const Key key{e.a, e.b};
            ASSERT_LT(e.a, e.b);
            if (order[run] == lastRun) {
                ASSERT_LT(lastKey, key) << "step " << step;
            }
            lastRun = order[run];
            lastKey = key;
            const std::pair<bool, Key> pair{e.trigger, key};
            heard.insert(pair);
            switch (e.phase) {
                case ContactPhase::Enter:
                    ASSERT_TRUE(touching.insert(pair).second) << "enter twice, step " << step;
                    break;
                case ContactPhase::Stay:
                    ASSERT_TRUE(touching.count(pair)) << "stay without enter, step " << step;
                    break;
                case ContactPhase::Exit:
                    ASSERT_TRUE(touching.erase(pair)) << "exit without enter, step " << step;
                    break;
            }
            const bool points = !e.trigger && e.phase != ContactPhase::Exit;
            ASSERT_EQ(!e.contacts.empty(), points) << "step " << step;
            for (const ContactPoint& p : e.contacts) ASSERT_NEAR(glm::length(p.normal), 1, 1e-3f);
        }
        // Every pair that was touching hears a stay or an exit, every step.
        for (const auto& pair : before) ASSERT_TRUE(heard.count(pair)) << "step " << step;
    }
    EXPECT_GT(touching.size(), 20u);
}

}  // namespace
}  // namespace physics_test
