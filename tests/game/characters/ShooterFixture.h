// The racer fixture plus what firing needs: the pool, shot and time managers, a bullet template
// and a weapon that fires it. Armed racers are kinematic and their jump force is zero, so a
// bullet striking the racer that fired it (the muzzle sits at the racer's origin) neither moves
// it nor lifts it out of its grounded or airborne state.
#pragma once

#include <memory>
#include <string>

#include "RacerFixture.h"
#include "game/common/PoolManager.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/ShotManager.h"
#include "game/shooting/TimeManager.h"
#include "game/shooting/Weapon.h"

namespace racer_test {

/// Heights of a racer's origin over the ground: the grounding ray reaches it, or it does not.
constexpr float GROUNDED_Y = 0.5f;
constexpr float AIRBORNE_Y = 3;

class ShooterTest : public RacerTest {
protected:
    std::unique_ptr<engine::SceneObject> bulletTemplate;
    PoolManager* pools = nullptr;
    ShotManager* shots = nullptr;
    TimeManager* timeManager = nullptr;

    void SetUp() override {
        RacerTest::SetUp();
        engine::Scene& scene = engine.scene();
        pools = scene.CreateObject("PoolManager")->AddComponent<PoolManager>();
        shots = scene.CreateObject("ShotManager")->AddComponent<ShotManager>();
        timeManager = scene.CreateObject("TimeManager")->AddComponent<TimeManager>();
        timeManager->fixedDeltaTime = STEP;

        bulletTemplate = test::MakeBulletTemplate();
    }

    Weapon* MakeWeapon(const std::string& name = "Gun") {
        auto* weapon = engine.scene().CreateObject(name)->AddComponent<Weapon>();
        weapon->bullet = bulletTemplate->GetComponent<Bullet>();
        return weapon;
    }

    /// A racer holding a weapon; grounded or airborne once a physics step has run.
    Character* ArmedRacer(float y, const std::string& tag = "Player") {
        Character* c = MakeRacer({0, y, 0});
        c->sceneObject().tag = tag;
        c->rigidbody()->isKinematic = true;
        c->jumpForceVector = {0, 0, 0};
        c->SetWeapon(MakeWeapon());
        return c;
    }
};

}  // namespace racer_test
