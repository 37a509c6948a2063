// A pooled object (a shot) leaves the world when disabled and joins it again when enabled. What
// it takes back from its last life must not show: each flight from the same start runs bit for
// bit like its first, and every object on it gets the same messages in the same order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "SceneFixture.h"

namespace physics_test {
namespace {

struct Flight {
    std::vector<Vec3> path;  // the body's position after every step
    std::vector<std::string> messages;
};

class PooledRejoinTest : public SceneTest {
protected:
    SceneObject* shot = nullptr;
    Rigidbody* body = nullptr;

    void SetUp() override {
        SceneTest::SetUp();
        SceneObject* ground = Make("Ground", {0, -0.5f, 0});
        ground->AddComponent<BoxCollider>(Vec3(0), Vec3(20, 1, 20));
        Record(ground);
        SceneObject* gate = Make("Gate", {0, 1, 2});
        gate->AddComponent<BoxCollider>(Vec3(0), Vec3(2, 2, 0.5f))->SetTrigger(true);
        Record(gate);
        shot = Make("Shot", {0, 0, 0});
        body = Body(shot);
        body->collisionDetection = CollisionDetectionMode::Continuous;
        shot->AddComponent<SphereCollider>(Vec3(0), 0.15f);
        Record(shot);
        // A sensor riding on the shot: a trigger of its own that follows the body.
        SceneObject* sensor = Make("Sensor", {0, 0, 0}, shot);
        sensor->AddComponent<SphereCollider>(Vec3(0), 0.3f)->SetTrigger(true);
        Record(sensor);
        shot->SetActive(false);
    }

    /// Fired from the same start every time: through the gate, down onto the ground, resting
    /// there; then parked (disabled) for a step.
    Flight Fire() {
        log.clear();
        shot->transform().SetLocalPosition({0, 1, 0});
        shot->transform().SetLocalRotation(Quat(1, 0, 0, 0));
        shot->SetActive(true);
        body->SetVelocity({0, 0, 6});
        body->SetAngularVelocity({0, 0, 0});
        Flight f;
        for (int i = 0; i < 60; ++i) {
            Steps(1);
            f.path.push_back(body->position());
        }
        shot->SetActive(false);
        Steps(1);
        // Each object's messages in the order it got them. The two sides of a pair are told in
        // the order their colliders joined, which changes once the shot has joined again.
        for (const std::string& m : log)
            if (m.find("Crate") == std::string::npos) f.messages.push_back(m);
        std::stable_sort(f.messages.begin(), f.messages.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find(':')) < b.substr(0, b.find(':'));
        });
        return f;
    }
};

void ExpectSameFlight(const Flight& a, const Flight& b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(a.path.size(), b.path.size());
    for (size_t i = 0; i < a.path.size(); ++i)
        ASSERT_EQ(std::memcmp(&a.path[i], &b.path[i], sizeof(Vec3)), 0)
            << "step " << i << ": (" << a.path[i].x << ", " << a.path[i].y << ", " << a.path[i].z << ") vs ("
            << b.path[i].x << ", " << b.path[i].y << ", " << b.path[i].z << ")";
    EXPECT_EQ(a.messages, b.messages);
}

TEST_F(PooledRejoinTest, EveryFlightRunsLikeTheFirst) {
    const Flight first = Fire();
    // The flight meets everything once: the gate on the way, the ground at the end; parking
    // the shot while it rests ends its contacts.
    auto has = [&](const std::string& m) {
        return std::find(first.messages.begin(), first.messages.end(), m) != first.messages.end();
    };
    for (const char* m : {"Shot: TriggerEnter Gate", "Gate: TriggerExit Shot", "Shot: CollisionEnter Ground",
                          "Ground: CollisionStay Shot", "Ground: CollisionExit Shot", "Ground: TriggerEnter Sensor"})
        EXPECT_TRUE(has(m)) << m;
    EXPECT_LT(first.path.back().y, 0.2f);

    ExpectSameFlight(first, Fire(), "second flight");
    ExpectSameFlight(first, Fire(), "third flight");

    // Other colliders and bodies come and go in between, taking what the shot left.
    SceneObject* crate = Make("Crate", {5, 0.5f, 5});
    Body(crate);
    crate->AddComponent<BoxCollider>(Vec3(0), Vec3(1));
    crate->AddComponent<SphereCollider>(Vec3(0), 0.2f)->SetTrigger(true);
    Steps(2);
    crate->SetActive(false);
    Steps(1);
    ExpectSameFlight(first, Fire(), "after a crate came and went");
    crate->SetActive(true);
    Steps(1);
    ExpectSameFlight(first, Fire(), "beside the crate");
}

TEST_F(PooledRejoinTest, ParkedShotKeepsItsMotionAndTakesItsNewPose) {
    body->useGravity = false;
    shot->transform().SetLocalPosition({0, 3, 0});
    shot->SetActive(true);
    body->SetVelocity({1, 0, 2});
    Steps(3);
    shot->SetActive(false);
    // Moved while parked: it comes back there, still moving as it was.
    shot->transform().SetLocalPosition({4, 3, -1});
    shot->SetActive(true);
    EXPECT_EQ(body->position(), Vec3(4, 3, -1));
    EXPECT_EQ(body->velocity(), Vec3(1, 0, 2));
    Steps(1);
    EXPECT_NEAR(body->position().x, 4.02f, 1e-5f);
    EXPECT_NEAR(body->position().z, -0.96f, 1e-5f);

    // A velocity set while parked is the one it comes back with.
    shot->SetActive(false);
    body->SetVelocity({0, 0, 0});
    shot->SetActive(true);
    EXPECT_EQ(body->velocity(), Vec3(0, 0, 0));
    const Vec3 at = body->position();
    Steps(2);
    EXPECT_EQ(body->position(), at);
}

// What one collider or body leaves behind is taken by the next to join, whatever it is: a
// solid floor after a trigger, a body of two boxes after one of two far-apart spheres.
TEST_F(SceneTest, PartsLeftBehindCarryNothingOver) {
    SceneObject* zone = Make("Zone", {0, 0, 0});
    zone->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 1, 4))->SetTrigger(true);
    SceneObject* wide = Make("Wide", {10, 5, 0});
    Body(wide, false, true);  // kinematic
    wide->AddComponent<SphereCollider>(Vec3(-3, 0, 0), 0.5f);
    wide->AddComponent<SphereCollider>(Vec3(3, 0, 0), 0.5f);
    Steps(1);
    zone->SetActive(false);
    wide->SetActive(false);
    Steps(1);

    SceneObject* floor = Make("Floor", {0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 1, 4));
    Record(floor);
    SceneObject* pair = Make("Pair", {0, 2, 0});
    Rigidbody* body = Body(pair);
    pair->AddComponent<BoxCollider>(Vec3(-0.25f, 0, 0), Vec3(0.5f));
    pair->AddComponent<BoxCollider>(Vec3(0.25f, 0, 0), Vec3(0.5f));
    Steps(100);
    // Resting on the floor, flat, its boxes' bottoms on the top face.
    EXPECT_NEAR(body->position().y, 0.25f, 0.02f);
    EXPECT_NEAR(body->position().x, 0, 1e-3f);
    EXPECT_NEAR(std::abs(body->rotation().w), 1, 1e-3f);
    EXPECT_NE(std::find(log.begin(), log.end(), "Floor: CollisionEnter Pair"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "Floor: TriggerEnter Pair"), log.end());
}

}  // namespace
}  // namespace physics_test
