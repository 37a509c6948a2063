// The two course triggers of this folder with racers running into them: a jump-shot trigger makes
// only the AI opponent fire at the ground just ahead of it, by chance; a slow-down area brakes a
// racer above its limit and leaves one below it alone.
#include <gtest/gtest.h>

#include <vector>

#include "ShootingFixture.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/characters/CharacterAI.h"
#include "game/shooting/JumpShotTrigger.h"
#include "game/shooting/SlowDownArea.h"

namespace shooting_test {
namespace {

constexpr int RACER_LAYER = 9;
constexpr int BULLET_LAYER = 10;

class CourseTriggersTest : public ShootingTest {
protected:
    void SetUp() override {
        ShootingTest::SetUp();
        // The muzzle is the racer's origin: its own bullets must not strike it.
        bulletTemplate->SetLayer(BULLET_LAYER);
        engine::Physics::IgnoreLayerCollision(RACER_LAYER, BULLET_LAYER);
    }
    void TearDown() override {
        engine::Physics::IgnoreLayerCollision(RACER_LAYER, BULLET_LAYER, false);
        ShootingTest::TearDown();
    }

    /// An armed racer with a gravity-free body and a capsule, so it can enter triggers; its
    /// muzzle is its origin.
    Character* Runner(Vec3 position, bool ai, bool kinematic) {
        SceneObject* o = engine.scene().CreateObject(ai ? "Opponent" : "Player");
        o->SetLayer(RACER_LAYER);
        o->transform().SetPosition(position);
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->isKinematic = kinematic;
        body->constraints = engine::RigidbodyConstraints::FreezeRotation;
        auto* capsule = o->AddComponent<engine::CapsuleCollider>();
        capsule->SetCenter({0, 0.8f, 0});
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.6f);
        auto* c = o->AddComponent<Character>();
        auto* weapon = engine.scene().CreateObject("Gun")->AddComponent<Weapon>();
        weapon->bullet = bullet;
        c->SetWeapon(weapon);
        if (ai) o->AddComponent<CharacterAI>();
        return c;
    }
    template <class Area>
    Area* Trigger(Vec3 center, Vec3 size) {
        SceneObject* o = engine.scene().CreateObject("Trigger");
        o->transform().SetPosition(center);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        return o->AddComponent<Area>();
    }
};

TEST_F(CourseTriggersTest, AJumpShotTriggerFiresAtTheOpponentsFeetByChance) {
    struct Lane {
        float x;
        float chance;
        bool ai;
        bool fires;
    };
    const Lane lanes[] = {{-6, 0, true, false}, {0, 1, true, true}, {6, 1, false, false}};
    std::vector<Character*> racers;
    for (const Lane& lane : lanes) {
        racers.push_back(Runner({lane.x, 1, 0}, lane.ai, true));
        Trigger<JumpShotTrigger>({lane.x, 1, 0}, {2, 2, 2})->chance = lane.chance;
    }
    Steps(2);  // the entries, then the bullet's first step of flight
    for (size_t i = 0; i < racers.size(); ++i) {
        const Lane& lane = lanes[i];
        SCOPED_TRACE(testing::Message() << "chance " << lane.chance << (lane.ai ? " opponent" : " player"));
        std::vector<Vec3> velocities;  // of the bullets flying in this lane (straight down the lane)
        for (const auto& [copy, entry] : pools->prefabsByInstances)
            if (std::abs(copy->transform().position().x - lane.x) < 1)
                velocities.push_back(copy->GetComponent<engine::Rigidbody>()->velocity());
        ASSERT_EQ(velocities.size(), lane.fires ? 1u : 0u);
        if (lane.fires) {
            const Vec3 expected = engine::Normalize(Vec3(0, -2, 0.5f));
            EXPECT_NEAR(engine::Distance(engine::Normalize(velocities[0]), expected), 0, 1e-4f)
                << "at 2 below the racer and 0.5 ahead";
        }
        EXPECT_FALSE(racers[i]->obstacleStop || racers[i]->falled) << "the trigger itself changes nothing";
    }
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(CourseTriggersTest, ASlowDownAreaBrakesARacerAboveItsLimitOnly) {
    struct Lane {
        float x;
        float speed;
    };
    const Lane lanes[] = {{-5, 5}, {5, 1.5f}};
    Trigger<SlowDownArea>({0, 1, 20}, {20, 4, 40});  // the defaults: limit 2, braking 1 per second
    std::vector<Character*> racers;
    for (const Lane& lane : lanes) {
        racers.push_back(Runner({lane.x, 0.5f, 1}, false, false));
        racers.back()->rigidbody()->SetVelocity({0.5f, 0, lane.speed});
    }
    Steps(1);  // the entry: braking starts with the first stay
    for (int step = 1; step <= 200; ++step) {
        Steps(1);
        const float brakedTo = std::max(2.0f, 5 - STEP * static_cast<float>(step));
        EXPECT_NEAR(racers[0]->rigidbody()->velocity().z, brakedTo, 1e-4f) << "step " << step;
        EXPECT_EQ(racers[1]->rigidbody()->velocity().z, 1.5f) << "step " << step;
        if (::testing::Test::HasFailure()) break;
    }
    for (Character* c : racers) EXPECT_EQ(c->rigidbody()->velocity().x, 0.5f) << "sideways speed untouched";
}

}  // namespace
}  // namespace shooting_test
