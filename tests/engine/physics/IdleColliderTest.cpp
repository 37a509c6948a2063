// A collider nothing touched for a while is passed over by the physics sync; whatever then
// changes one of its inputs (its transform, its parent's, a field) must still reach the world:
// for a query in the same step and for the next step's contacts.
#include <algorithm>

#include "SceneFixture.h"
#include "engine/core/TransformChanges.h"

namespace physics_test {
namespace {

constexpr int WALL_LAYER = 6;
constexpr int BALL_LAYER = 3;

bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

/// A static box "Wall" (1 x 1 x 1 at the origin, under a parent "Course" like the levels'
/// props), a resting ball on another layer, and a probe whose FixedUpdate casts a ray straight
/// down at `probeX` every step, so that both the query-time sync and the step's sync run.
class IdleCollider : public SceneTest {
protected:
    SceneObject* course = nullptr;
    SceneObject* wall = nullptr;
    BoxCollider* box = nullptr;
    SceneObject* ball = nullptr;
    float probeX = 0;
    int step = 0;
    int changeStep = -1;
    std::function<void()> change;
    std::vector<bool> probeHits;  // per step

    void Build(Vec3 ballAt, bool wallIsTrigger = false) {
        course = Make("Course", {0, 0, 0});
        wall = Make("Wall", {0, 0, 0}, course);
        wall->SetLayer(WALL_LAYER);
        box = wall->AddComponent<BoxCollider>();
        box->SetTrigger(wallIsTrigger);
        ball = Make("Ball", ballAt);
        ball->SetLayer(BALL_LAYER);
        ball->AddComponent<SphereCollider>();
        Body(ball, /*gravity=*/false);
        Record(ball);
        Recorder* probe = Record(Make("Probe", {0, 50, 0}));
        probe->onFixedUpdate = [this] {
            if (step == changeStep && change) change();
            RaycastHit hit;
            probeHits.push_back(Physics::Raycast({probeX, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Of(WALL_LAYER),
                                                 QueryTriggerInteraction::Ignore) &&
                                hit.collider.get() == box);
            ++step;
        };
    }

    /// Idle steps, then `what` at the start of the next step's FixedUpdate (before its query).
    void ChangeAfterIdleSteps(int idle, std::function<void()> what) {
        Steps(idle);
        log.clear();
        changeStep = step;
        change = std::move(what);
        Steps(1);
    }
};

struct MoveCase {
    const char* name;
    void (*move)(SceneObject& course, SceneObject& wall);
    bool leavesTheOldPlace = true;
};
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

class IdleColliderMoved : public IdleCollider, public ::testing::WithParamInterface<MoveCase> {};

// The ball sits 10 to the right; the wall is teleported onto it by writing a transform.
TEST_P(IdleColliderMoved, IsFoundAndCollidesAtItsNewPlaceInTheNextStep) {
    Build({10, 0, 0});
    probeX = 10;
    ChangeAfterIdleSteps(5, [this] { GetParam().move(*course, *wall); });
    ASSERT_EQ(probeHits.size(), 6u);
    EXPECT_FALSE(probeHits[4]) << "nothing at the new place before the move";
    EXPECT_TRUE(probeHits[5]) << "a query right after the move finds the wall there";
    EXPECT_TRUE(Logged(log, "Ball: CollisionEnter Wall"));
    RaycastHit hit;
    if (GetParam().leavesTheOldPlace) {
        EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Of(WALL_LAYER)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, IdleColliderMoved,
    ::testing::Values(
        MoveCase{"OwnLocalPosition", [](SceneObject&, SceneObject& w) { w.transform().SetLocalPosition({10, 0, 0}); }},
        MoveCase{"ParentPosition", [](SceneObject& c, SceneObject&) { c.transform().SetLocalPosition({10, 0, 0}); }},
        MoveCase{"ParentRotation",
                 [](SceneObject& c, SceneObject& w) {
                     // The wall sits 10 along the course's z axis; a quarter turn puts it at x = 10.
                     w.transform().SetLocalPosition({0, 0, 10});
                     c.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
                 }},
        // Grown to reach the ball (and still over the old place).
        MoveCase{"OwnScale", [](SceneObject&, SceneObject& w) { w.transform().SetLocalScale({21, 1, 1}); }, false},
        // No local value is written: only what is above the wall changes.
        MoveCase{"NewParentKeepingLocalValues",
                 [](SceneObject& c, SceneObject& w) {
                     SceneObject* shelf = c.scene()->CreateObject("Shelf");
                     shelf->transform().SetLocalPosition({10, 0, 0});
                     w.transform().SetParent(&shelf->transform(), /*worldPositionStays=*/false);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An object with no children and no collider is not listed when it is written (nothing in the
// world depends on it). A collider that joins it afterwards must still see the writes that
// follow in the same step.
TEST_F(IdleCollider, AColliderJoiningAnObjectWrittenThisStepSeesItsLaterWrites) {
    Build({20, 0, 0});
    SceneObject* late = nullptr;
    ChangeAfterIdleSteps(5, [this, &late] {
        late = Make("Late", {0, 5, 0});
        late->transform().SetLocalPosition({0, 6, 0});  // written while nothing watches it
        late->SetLayer(WALL_LAYER);
        late->AddComponent<BoxCollider>();
        late->transform().SetLocalPosition({10, 0, 0});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Of(WALL_LAYER)));
        EXPECT_EQ(&hit.collider->sceneObject(), late);
    });
    ASSERT_NE(late, nullptr);
    late->transform().SetLocalPosition({0, 0, 0});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Of(WALL_LAYER)));
    EXPECT_TRUE(&hit.collider->sceneObject() == late || hit.collider.get() == box);
    EXPECT_FALSE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Of(WALL_LAYER)))
        << "moved away between steps";
}

// Another consumer of the feed of changed transforms (a renderer) reading it right after the
// write, before the physics sync: the sync must still find the moved wall.
TEST_F(IdleCollider, AnotherConsumerOfTheChangeFeedTakesNothingFromTheSync) {
    Build({10, 0, 0});
    probeX = 10;
    TransformChanges::Cursor other;
    std::vector<Transform*> read;
    TransformChanges::Read(other, read);
    ChangeAfterIdleSteps(5, [&] {
        course->transform().SetLocalPosition({10, 0, 0});
        ASSERT_TRUE(TransformChanges::Read(other, read));
        // The ball is there too: the step's write-back writes its transform.
        EXPECT_NE(std::find(read.begin(), read.end(), &course->transform()), read.end());
    });
    EXPECT_FALSE(probeHits[4]);
    EXPECT_TRUE(probeHits[5]);
    EXPECT_TRUE(Logged(log, "Ball: CollisionEnter Wall"));
}

// ParentRotation writes the wall's own position in the same step as the turn, so it tests the
// pair; this one turns only the parent of an already placed wall.
TEST_F(IdleCollider, TurningOnlyTheParentMovesAnIdleChild) {
    Build({10, 0, 0});
    wall->transform().SetLocalPosition({0, 0, 10});
    probeX = 10;
    ChangeAfterIdleSteps(5, [this] {
        course->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    });
    EXPECT_FALSE(probeHits[4]);
    EXPECT_TRUE(probeHits[5]);
    EXPECT_TRUE(Logged(log, "Ball: CollisionEnter Wall"));
}

// A moving object with a deep subtree and nothing of the world in it (a racer's animated
// bones) is marked alone; a collider that later joins deep in that subtree must be carried
// along by the next move of the top object.
TEST_F(IdleCollider, AColliderJoiningDeepBelowAMovingObjectMovesWithIt) {
    Build({10, 0, 0});
    SceneObject* racer = Make("Racer", {0, 20, 0});
    SceneObject* hand = Make("Hand", {0, 0, 0}, Make("Arm", {0, 0, 0}, Make("Body", {0, 0, 0}, racer)));
    Make("Other Hand", {0, 0, 0}, hand->parentObject());
    for (int i = 0; i < 5; ++i) {
        racer->transform().SetLocalPosition({0, 20.0f + float(i), 0});
        hand->transform().SetLocalRotation(glm::angleAxis(float(i), Vec3(1, 0, 0)));
        Steps(1);
    }
    SceneObject* held = Make("Held", {0, 0, 0}, hand);
    held->SetLayer(WALL_LAYER);
    auto* heldBox = held->AddComponent<BoxCollider>();
    Steps(1);
    probeX = 10;
    ChangeAfterIdleSteps(2, [racer] { racer->transform().SetLocalPosition({10, 0, 0}); });
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Of(WALL_LAYER)));
    EXPECT_EQ(hit.collider.get(), heldBox);
    EXPECT_TRUE(Logged(log, "Ball: CollisionEnter Held"));
}

struct FieldCase {
    const char* name;
    Vec3 ballAt;
    bool wallIsTrigger;
    float probeX;
    void (*change)(SceneObject& wall, BoxCollider& box);
    bool hitAfter;             // the probe's query in the step of the change
    const char* nextStepLine;  // logged by that step's contacts, or nullptr: none with the wall
};
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class IdleColliderField : public IdleCollider, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(IdleColliderField, TakesEffectForAQueryInTheSameStepAndInTheNextStep) {
    const FieldCase& p = GetParam();
    Build(p.ballAt, p.wallIsTrigger);
    probeX = p.probeX;
    ChangeAfterIdleSteps(5, [this, &p] { p.change(*wall, *box); });
    ASSERT_EQ(probeHits.size(), 6u);
    EXPECT_NE(probeHits[4], p.hitAfter) << "the change must make a difference to the query";
    EXPECT_EQ(probeHits[5], p.hitAfter);
    if (p.nextStepLine) {
        EXPECT_TRUE(Logged(log, p.nextStepLine)) << ::testing::PrintToString(log);
    } else {
        for (const std::string& line : log) EXPECT_EQ(line.find("Wall"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, IdleColliderField,
    ::testing::Values(
        // The ball rests 2.5 to the right (its left side at x = 2); the probe looks down at 2.2.
        FieldCase{"Size", {2.5f, 0, 0}, false, 2.2f, [](SceneObject&, BoxCollider& b) { b.SetSize({6, 1, 1}); },
                  true, "Ball: CollisionEnter Wall"},
        FieldCase{"Center", {2.5f, 0, 0}, false, 2.2f, [](SceneObject&, BoxCollider& b) { b.SetCenter({2, 0, 0}); },
                  true, "Ball: CollisionEnter Wall"},
        // A trigger around the ball turns solid: queries that skip triggers now see it.
        FieldCase{"TriggerToSolid", {0, 0, 0}, true, 0, [](SceneObject&, BoxCollider& b) { b.SetTrigger(false); },
                  true, "Ball: CollisionEnter Wall"},
        FieldCase{"SolidToTrigger", {2.5f, 0, 0}, false, 0,
                  [](SceneObject&, BoxCollider& b) {
                      b.SetTrigger(true);
                      b.SetSize({6, 1, 1});  // now around the ball
                  },
                  false, "Ball: TriggerEnter Wall"},
        FieldCase{"Disabled", {2.5f, 0, 0}, false, 0, [](SceneObject&, BoxCollider& b) { b.SetEnabled(false); },
                  false, nullptr},
        FieldCase{"Layer", {2.5f, 0, 0}, false, 0, [](SceneObject& w, BoxCollider&) { w.SetLayer(WALL_LAYER + 1); },
                  false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A body that fell asleep keeps its bounds in the broadphase until something moves it; a
// teleport by writing its transform must refresh them for the query that follows.
TEST_F(SceneTest, ASleepingBodyTeleportedIsFoundAtItsNewPlaceAtOnce) {
    Make("Ground", {0, -0.5f, 0})->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    SceneObject* crate = Make("Crate", {0, 0.5f, 0});
    crate->AddComponent<BoxCollider>();
    Rigidbody* rb = Body(crate);
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    crate->transform().SetLocalPosition({20, 0.5f, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({20, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.collider.get(), crate->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
