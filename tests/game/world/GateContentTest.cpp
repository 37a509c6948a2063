// A gate as designers author it (tests/fixtures/gates/gate.json): obstacle and target door on the
// root, stop, fail and AI-shot areas, the door's animator and two targets. It loads, holds a racer
// that runs into its stop area, and opens on hits of both targets, which releases the racer and
// opens the door through the obstacle's authored onOpened.
#include <gtest/gtest.h>

#include "GateFixture.h"
#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "game/world/DoorAnimatorController.h"

namespace world_test {
namespace {

class AuthoredGate : public GateTest {
protected:
    std::string previousRoot;

    void SetUp() override {
        GateTest::SetUp();
        previousRoot = engine::AssetDatabase::Get().root();
        engine::AssetDatabase::Get().SetRoot(GR_FIXTURES_DIR);
        engine::AssetDatabase::Get().ClearErrors();
    }
    void TearDown() override { engine::AssetDatabase::Get().SetRoot(previousRoot); }
};

TEST_F(AuthoredGate, LoadsHoldsARacerAndOpensOnItsTargets) {
    const SceneObject* tmpl = engine::AssetDatabase::Get().LoadTemplate("gates/gate.json");
    for (const auto& e : engine::AssetDatabase::Get().errors()) ADD_FAILURE() << e;
    ASSERT_NE(tmpl, nullptr);
    SceneObject* root = engine::Instantiate(*tmpl, Vec3(0, 0, 5), engine::Euler(0, 90, 0));
    ASSERT_NE(root, nullptr);
    auto* gate = root->GetComponent<Obstacle>();
    auto* door = root->GetComponent<MultiTargetDoor>();
    auto* animator = root->transform().FindChild("Door")->sceneObject().GetComponent<engine::Animator>();
    ASSERT_TRUE(gate && door && animator);
    EXPECT_EQ(door->doorType, MultiTargetDoor::DoorType::AllHit);
    EXPECT_FLOAT_EQ(gate->respawnDelay, 1.5f);
    ASSERT_NE(gate->targets(), nullptr) << "what the AI opponent shoots at";
    ASSERT_EQ(gate->targets()->size(), 2u);
    HitListener* a = (*gate->targets())[0].get();
    HitListener* b = (*gate->targets())[1].get();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->sceneObject().name, "Target A");
    // Turned a quarter to the right: the offset's -z is world -x.
    const Vec3 respawn = gate->respawnPoint();
    EXPECT_NEAR(respawn.x, -2, 1e-5f);
    EXPECT_NEAR(respawn.y, 0, 1e-5f);
    EXPECT_NEAR(respawn.z, 5, 1e-5f);
    // The turn would carry the stop area across the lane; this test wants it square to +z.
    root->transform().SetRotation(engine::QuatIdentity());

    Character* racer = Racer("Racer", {0, 0, 2});
    racer->moving = true;
    racer->moveForce = 30;
    racer->maxMoveSpeed = 6;
    Steps(100);
    EXPECT_TRUE(racer->obstacleStop) << "held at the stop area";
    EXPECT_EQ(gate->holdedCharacter.get(), racer);
    EXPECT_LT(racer->transform().position().z, 7) << "it did not run through";

    Hit(a);
    EXPECT_TRUE(racer->obstacleStop) << "AllHit needs both";
    EXPECT_FALSE(animator->GetBool(DoorAnimatorController::OPENED));
    Hit(b);
    EXPECT_TRUE(gate->opened());
    EXPECT_TRUE(animator->GetBool(DoorAnimatorController::OPENED));
    EXPECT_FALSE(racer->obstacleStop);
    EXPECT_EQ(DoorLogLines("Gate"), 1);
    Steps(50);
    EXPECT_GT(racer->transform().position().z, 8) << "it runs on";
}

}  // namespace
}  // namespace world_test
