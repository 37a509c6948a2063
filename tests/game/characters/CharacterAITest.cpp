// The AI opponent's shot routine: entering an AI-shot trigger, the begin delay, the draws per shot
// in their fixed order with offsets inside their range, the end when every target is switched,
// polling while the unswitched targets are all inactive, and a restart on a second entry.
// Bullets pass through the AI's own racer (its layer ignores theirs) and fly on past the targets,
// which have no colliders, so each shot shows as a new pooled copy whose flight gives its aim.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ShooterFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/characters/CharacterAI.h"
#include "game/world/HitListener.h"
#include "game/world/MultiTargetDoor.h"
#include "game/world/Obstacle.h"
#include "game/world/ObstacleAIShot.h"

namespace racer_test {
namespace {

constexpr int BULLET_LAYER = 10;
constexpr float TARGET_Z = 10;

struct FiredShot {
    float time;        // game time of the frame that fired it
    engine::Vec3 aim;  // where its line crosses the targets' plane (z = TARGET_Z)
};

class CharacterAITest : public ShooterTest {
protected:
    Character* racer = nullptr;
    CharacterAI* ai = nullptr;
    Obstacle* obstacle = nullptr;
    std::vector<HitListener*> targets;
    std::vector<FiredShot> fired;
    std::set<const engine::SceneObject*> seen;
    std::vector<std::pair<engine::SceneObject*, float>> inFlight;

    void SetUp() override {
        ShooterTest::SetUp();
        engine::Physics::IgnoreLayerCollision(CHARACTER_LAYER, BULLET_LAYER);
        bulletTemplate->SetLayer(BULLET_LAYER);
        // 40 units/s: clear of the muzzle before the next shot, at the targets in a quarter second.
        bulletTemplate->GetComponent<Bullet>()->shotForce = 2000;
        engine::Physics::SetGravity({0, -9.81f, 0});
        racer = ArmedRacer(GROUNDED_Y, "Untagged");
        ai = racer->sceneObject().AddComponent<CharacterAI>();
    }
    void TearDown() override { engine::Physics::IgnoreLayerCollision(CHARACTER_LAYER, BULLET_LAYER, false); }

    /// An obstacle whose door lists targets at these x (y = 3, z = TARGET_Z), with its AI-shot
    /// trigger around the racer.
    void MakeObstacle(std::vector<float> xs) {
        engine::SceneObject* gate = engine.scene().CreateObject("Gate");
        gate->SetActive(false);
        obstacle = gate->AddComponent<::Obstacle>();
        auto* door = gate->AddComponent<MultiTargetDoor>();
        for (float x : xs) {
            engine::SceneObject* t = engine.scene().CreateObject("Target");
            t->transform().SetPosition({x, 3, TARGET_Z});
            targets.push_back(t->AddComponent<HitListener>());
            door->targetList.emplace_back(targets.back());
        }
        engine::SceneObject* area = gate->CreateChild("AI Shot Area");
        area->transform().SetLocalPosition({0, 1, 0});
        auto* box = area->AddComponent<engine::BoxCollider>();
        box->SetSize({4, 2, 2});
        box->SetTrigger(true);
        area->AddComponent<ObstacleAIShot>();
        gate->SetActive(true);
    }

    void Ranges(float delayMin, float delayMax, float offsetMin, float offsetMax, float pauseMin,
                float pauseMax) {
        ai->randomBeginDelayMin = delayMin;
        ai->randomBeginDelayMax = delayMax;
        ai->randomMinAimOffset = offsetMin;
        ai->randomMaxAimOffset = offsetMax;
        ai->shotIntervalRandomMin = pauseMin;
        ai->shotIntervalRandomMax = pauseMax;
    }

    /// One frame; notes the bullets it fired and, once they have flown a step, where they aim.
    void Frame() {
        Steps(1);
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            const engine::Vec3 v = it->first->GetComponent<engine::Rigidbody>()->velocity();
            if (v.z <= 0) {
                ++it;
                continue;
            }
            const engine::Vec3 muzzle = racer->shotOffset();
            fired.push_back({it->second, muzzle + v * ((TARGET_Z - muzzle.z) / v.z)});
            it = inFlight.erase(it);
        }
        for (const auto& [copy, entry] : pools->prefabsByInstances)
            if (seen.insert(copy).second) inFlight.emplace_back(entry.copy.get(), engine::Time::time());
    }
    void FramesUntil(float t) {
        while (engine::Time::time() < t - 1e-4f) Frame();
    }
    size_t Fired() const { return fired.size() + inFlight.size(); }

    /// Out of the AI-shot trigger for a frame and back in: a second entry.
    void ReEnter() {
        const engine::Vec3 at = racer->transform().position();
        racer->transform().SetPosition(at + engine::Vec3(20, 0, 0));
        Frame();
        racer->transform().SetPosition(at);
        Frame();
    }
};

TEST_F(CharacterAITest, DrawsInItsOrderAndAimsWithinTheOffsetRangeInAllFourSignCombinations) {
    MakeObstacle({-5, 0, 5});
    Ranges(0.3f, 0.6f, 0.5f, 1, 0.1f, 0.3f);
    // The draws the routine should make, replayed from the seed it will run with: begin delay,
    // then per shot index, ox, oy, sign x, sign y, pause.
    engine::Random::InitState(20240611);
    const float delay = engine::Random::Range(0.3f, 0.6f);
    struct Expected {
        int index;
        float ox, oy, pause;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < 16; ++i) {
        Expected e;
        e.index = engine::Random::Range(0, 3);
        e.ox = engine::Random::Range(0.5f, 1.0f);
        e.oy = engine::Random::Range(0.5f, 1.0f);
        if (engine::Random::Range(0, 2) == 1) e.ox = -e.ox;
        if (engine::Random::Range(0, 2) == 1) e.oy = -e.oy;
        e.pause = engine::Random::Range(0.1f, 0.3f);
        expected.push_back(e);
    }
    engine::Random::InitState(20240611);

    while (fired.size() < expected.size() && engine::Time::time() < 10) Frame();
    ASSERT_EQ(fired.size(), expected.size());

    std::set<std::pair<bool, bool>> signs;
    float shotAt = STEP, pause = delay;  // entered on the first physics step
    for (size_t i = 0; i < fired.size(); ++i) {
        SCOPED_TRACE("shot " + std::to_string(i + 1));
        const Expected& e = expected[i];
        const engine::Vec3 centre = targets[static_cast<size_t>(e.index)]->transform().position();
        const engine::Vec3 offset = fired[i].aim - centre;
        EXPECT_NEAR(offset.x, e.ox, 1e-3f);
        EXPECT_NEAR(offset.y, e.oy, 1e-3f);
        EXPECT_GE(std::abs(offset.x), 0.5f - 1e-3f);
        EXPECT_LE(std::abs(offset.x), 1 + 1e-3f);
        EXPECT_GE(std::abs(offset.y), 0.5f - 1e-3f);
        EXPECT_LE(std::abs(offset.y), 1 + 1e-3f);
        // Fired on the first frame whose time reaches the end of the wait before it.
        EXPECT_GE(fired[i].time, shotAt + pause - 1e-4f);
        EXPECT_LE(fired[i].time, shotAt + pause + STEP + 1e-4f);
        shotAt = fired[i].time;
        pause = e.pause;
        signs.insert({offset.x > 0, offset.y > 0});
    }
    EXPECT_EQ(signs.size(), 4u) << "every sign combination occurs";
}

TEST_F(CharacterAITest, WithDefaultRangesItShootsATargetCentreEveryFrame) {
    MakeObstacle({0});
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(Fired(), 5u) << "entry frame: the zero begin delay ends next frame, then one shot a frame";
    for (const FiredShot& s : fired) {
        EXPECT_NEAR(s.aim.x, 0, 1e-3f);
        EXPECT_NEAR(s.aim.y, 3, 1e-3f);
    }
}

TEST_F(CharacterAITest, WaitsItsBeginDelayAndEndsOnceEveryTargetIsSwitched) {
    MakeObstacle({-1, 1});
    // Entered on the first step (0.02 s): the wait ends at 0.53 s, so the shot comes at 0.54 s.
    Ranges(0.51f, 0.51f, 0, 0, 0.2f, 0.2f);
    FramesUntil(0.52f);
    EXPECT_EQ(Fired(), 0u) << "still in its begin delay";
    Frame();
    EXPECT_EQ(Fired(), 1u);
    EXPECT_TRUE(ai->isShooting());

    targets[0]->switchValue = true;
    targets[1]->switchValue = true;
    FramesUntil(1.5f);
    EXPECT_EQ(Fired(), 1u);
    EXPECT_FALSE(ai->isShooting());
}

TEST_F(CharacterAITest, AnAlreadySwitchedObstacleEndsAfterTheBeginDelayWithoutAShot) {
    MakeObstacle({0});
    targets[0]->switchValue = true;
    Ranges(0.4f, 0.4f, 0, 0, 0, 0);
    FramesUntil(0.3f);
    EXPECT_TRUE(ai->isShooting()) << "the switches are read only after the wait";
    FramesUntil(0.5f);
    EXPECT_FALSE(ai->isShooting());
    EXPECT_EQ(Fired(), 0u);
}

TEST_F(CharacterAITest, PollsWhileEveryUnswitchedTargetIsInactive) {
    MakeObstacle({-2, 2});
    targets[0]->switchValue = true;
    targets[1]->sceneObject().SetActive(false);
    Ranges(0, 0, 0, 0, 1, 1);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Fired(), 0u) << "the switched target is never chosen, the inactive one not while inactive";
    EXPECT_TRUE(ai->isShooting());

    targets[1]->sceneObject().SetActive(true);
    Frame();
    Frame();
    ASSERT_EQ(fired.size(), 1u) << "the next frame's pass finds it";
    EXPECT_NEAR(fired[0].aim.x, 2, 1e-3f);
}

TEST_F(CharacterAITest, ASecondEntryRestartsTheRoutineWithItsBeginDelay) {
    MakeObstacle({0});
    Ranges(0.4f, 0.4f, 0, 0, 10, 10);
    FramesUntil(0.3f);
    ReEnter();
    const float enteredAgain = engine::Time::time();
    FramesUntil(enteredAgain + 0.4f - STEP);
    EXPECT_EQ(Fired(), 0u) << "the first routine's delay ended at 0.4 s, but it was replaced";
    FramesUntil(enteredAgain + 0.4f + STEP);
    EXPECT_EQ(Fired(), 1u);

    ReEnter();
    FramesUntil(engine::Time::time() + 0.4f + STEP);
    EXPECT_EQ(Fired(), 2u) << "the long pause of the first routine did not hold up the new one";
}

TEST_F(CharacterAITest, AShotAtATargetThatAlsoTakesExplosionsFlipsItTwice) {
    MakeObstacle({0});
    HitListener* target = targets[0];
    target->receiveNonBulletHit = true;
    target->sceneObject().AddComponent<engine::BoxCollider>()->SetSize({1, 1, 0.2f});
    std::vector<std::string> events;
    target->onSwitchedOn.AddListener([&] { events.push_back("on"); });
    target->onSwitchedOff.AddListener([&] { events.push_back("off"); });
    Ranges(0, 0, 0, 0, 10, 10);
    for (int i = 0; i < 40 && target->hitCount == 0; ++i) Frame();
    ASSERT_EQ(target->hitCount, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"on", "off"})) << "the direct hit, then its own explosion";
    EXPECT_FALSE(target->switchValue);
    EXPECT_TRUE(ai->isShooting()) << "still unswitched: the AI keeps at it";
}

}  // namespace
}  // namespace racer_test
