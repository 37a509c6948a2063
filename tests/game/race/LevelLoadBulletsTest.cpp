// Bullets belong to the scene, not to a level: a level load parks every bullet still in flight in
// its pool, while the loaded shot a weapon shows is the weapon's own and stays.
#include "RaceFixture.h"
#include "engine/physics/SphereCollider.h"
#include "game/common/PoolManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/Weapon.h"

namespace race_test {
namespace {

TEST_F(RaceTest, LevelLoadReturnsEveryBulletInFlightToItsPool) {
    AddLevel("Level 1");
    engine::Scene& scene = engine->scene();
    auto* pools = scene.CreateObject("PoolManager")->AddComponent<PoolManager>();
    auto bulletTemplate = std::make_unique<engine::SceneObject>("Bullet");
    bulletTemplate->AddComponent<engine::Rigidbody>()->useGravity = false;
    bulletTemplate->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    Bullet* bullet = bulletTemplate->AddComponent<Bullet>();
    auto* weapon = scene.CreateObject("Gun")->AddComponent<Weapon>();
    weapon->bullet = bullet;
    Started();
    gm->StartGame();

    Frame();
    ASSERT_TRUE(weapon->IsVisualVisible());
    // Apart from each other and from everything else, so that no impact parks them first.
    Bullet* first = pools->GetInstance<Bullet>(bullet);
    Bullet* second = pools->GetInstance<Bullet>(bullet);
    ASSERT_TRUE(first && second);
    first->transform().SetPosition({0, 20, 0});
    second->transform().SetPosition({0, 20, 10});
    Frame();
    ASSERT_TRUE(first->sceneObject().activeSelf() && second->sceneObject().activeSelf());

    gm->LoadLevel(1);
    for (Bullet* b : {first, second}) {
        EXPECT_FALSE(b->sceneObject().activeSelf());
        EXPECT_EQ(b->transform().parent(), &pools->transform());
    }
    EXPECT_TRUE(weapon->IsVisualVisible()) << "the weapon's loaded shot is not a bullet in flight";
    Bullet* reused = pools->GetInstance<Bullet>(bullet);
    EXPECT_TRUE(reused == first || reused == second) << "the parked copies are handed out again";
}

}  // namespace
}  // namespace race_test
