// The trigger volumes of a gate with racers running into them: the stop area holds a racer only
// while the obstacle is closed, and the fail area stops a racer along the course, shows it fallen
// for the respawn delay and puts it back at the respawn point.
#include <gtest/gtest.h>

#include "GateFixture.h"
#include "engine/math/Math.h"
#include "game/world/ObstacleFailArea.h"
#include "game/world/ObstacleStop.h"

namespace world_test {
namespace {

TEST_F(GateTest, TheStopAreaHoldsARacerOnlyWhileItsObstacleIsClosed) {
    struct Lane {
        float x;
        bool open;
    };
    const Lane lanes[] = {{-6, false}, {6, true}};
    Obstacle* gates[2];
    Character* racers[2];
    for (int i = 0; i < 2; ++i) {
        gates[i] = Gate(i ? "Open gate" : "Closed gate", {}, MultiTargetDoor::DoorType::AllSwitch,
                        {lanes[i].x, 0, 5});
        if (lanes[i].open) gates[i]->Open();
        Volume<ObstacleStop>(&gates[i]->sceneObject(), "Stop", {0, 1, 0}, {4, 2, 1});
        racers[i] = Racer("Racer", {lanes[i].x, 0, 3});
        racers[i]->moving = true;  // no force: it keeps the speed it is given until held
        racers[i]->maxMoveSpeed = 10;
        racers[i]->rigidbody()->SetVelocity({0, 0, 5});
    }
    Steps(40);  // 0.8 s at 5 units/s: well into the area (its near face at z = 4.5)
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(racers[i]->obstacleStop, !lanes[i].open);
        EXPECT_EQ(gates[i]->holdedCharacter.get(), lanes[i].open ? nullptr : racers[i]);
    }
    gates[0]->Open();
    EXPECT_FALSE(racers[0]->obstacleStop);
}

TEST_F(GateTest, TheFailAreaRespawnsARacerAtTheRespawnPointAfterTheDelay) {
    constexpr float DELAY = 0.5f;
    // The respawn offset is authored (zero here; the content test turns one): the racer comes
    // back at the gate's own position, past the pit.
    Obstacle* gate = Gate("Gate", {}, MultiTargetDoor::DoorType::AllSwitch, {0, 5, 10});
    gate->respawnDelay = DELAY;
    Volume<ObstacleFailArea>(&gate->sceneObject(), "Fail", {0, 0, -3}, {3, 3, 1});
    SceneObject* bare = Make("Bare pit", {10, 5, 10});
    auto* bareBox = bare->AddComponent<engine::BoxCollider>();
    bareBox->SetSize({6, 6, 2});
    bareBox->SetTrigger(true);
    bare->AddComponent<ObstacleFailArea>();

    // In the air (no ground below y = 5), so nothing else touches their speed.
    Character* racer = Racer("Racer", {0, 5, 5});
    Character* other = Racer("Other", {10, 5, 5});
    for (Character* c : {racer, other}) {
        c->moving = true;
        c->maxMoveSpeed = 20;
        c->rigidbody()->SetVelocity({0.5f, 0, 8});
    }

    float fellAt = -1;
    for (int i = 0; i < 100 && fellAt < 0; ++i) {
        Steps(1);
        if (racer->falled) fellAt = engine::Time::time();
    }
    ASSERT_GE(fellAt, 0) << "never reached the fail area";
    EXPECT_FALSE(racer->moving);
    EXPECT_EQ(racer->rigidbody()->velocity(), Vec3(0.5f, 0, 0)) << "stopped along the course only";

    while (!(other->rigidbody()->velocity().z == 0) && engine::Time::time() < 3) Steps(1);
    EXPECT_EQ(other->rigidbody()->velocity(), Vec3(0.5f, 0, 0)) << "a pit without an obstacle only stops it";
    EXPECT_TRUE(other->moving);
    EXPECT_FALSE(other->falled);

    while (racer->falled && engine::Time::time() < fellAt + 2) {
        EXPECT_FALSE(racer->moving);
        Steps(1);
    }
    EXPECT_GE(engine::Time::time(), fellAt + DELAY - 1e-4f);
    EXPECT_LE(engine::Time::time(), fellAt + DELAY + STEP + 1e-4f);
    EXPECT_TRUE(racer->moving);
    EXPECT_EQ(racer->transform().position(), gate->respawnPoint());
    EXPECT_EQ(racer->rigidbody()->velocity(), Vec3(0));
}

}  // namespace
}  // namespace world_test
