// Props that raise explosions from hits: bombs that go off once and chain through each other's
// listeners, and props that blow up and disappear a little later.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "game/world/Bomb.h"
#include "game/world/ExplosionOnHitAndDelayedDestroy.h"

namespace world_test {
namespace {

// Explosions are started through listeners or by direct calls, and their effects, hits and pushes
// are then counted. A blast runs inside the call that raised it, so hits and effects can be
// checked at once, while a push shows up as velocity only after a physics step. Bombs go off a
// single time, which is what ends a chain between two of them. The delayed prop explodes on each
// hit instead, and its disappearance follows the clock.
class BombTest : public EffectWorldTest {
protected:
    Bomb* MakeBomb(const std::string& name, Vec3 position, float range) {
        Bomb* bomb = Make(name, position)->AddComponent<Bomb>();
        bomb->range = range;
        bomb->force = 10;
        return bomb;
    }
    /// A listener on `on` (the bomb's object or a child of it) that accepts explosions and has
    /// Explode on its onHit, as the level templates wire it.
    HitListener* ArmedListener(Bomb* bomb, const std::string& name, SceneObject* on) {
        auto* l = on->AddComponent<HitListener>();
        l->receiveNonBulletHit = true;
        Watch(l, name);
        l->onHit.AddListener([bomb](const engine::Collision&) { bomb->Explode(); });
        return l;
    }
};

TEST_F(BombTest, TwoBombsInEachOthersRangeEachGoOffOnceWhenOneIsHit) {
    Bomb* a = MakeBomb("A", {0, 0, 0}, 3);
    Bomb* b = MakeBomb("B", {2, 0, 0}, 3);
    HitListener* la = ArmedListener(a, "A", &a->sceneObject());
    ArmedListener(b, "B", &b->sceneObject());

    // B is 2 away, inside A's range of 3, so A's blast hits B's listener and B explodes within
    // this same call. B's blast hits A's listener in turn, but that second Explode on A does
    // nothing, which ends the recursion.
    la->ReceiveDirectHit(engine::Collision{});

    EXPECT_TRUE(a->exploded);
    EXPECT_TRUE(b->exploded);
    EXPECT_EQ(Spawned(explosionPrefab), 2) << "one explosion each";
    EXPECT_EQ(Count("A onHit"), 2) << "the bullet, then B's explosion";
    EXPECT_EQ(Count("B onHit"), 1) << "A's explosion; B's own never hits B";
}

TEST_F(BombTest, ABombsOwnListenerIsSparedWhileAListenerOnAChildIsHitWithoutASecondBlast) {
    Bomb* bomb = MakeBomb("Bomb", {0, 0, 0}, 3);
    HitListener* own = ArmedListener(bomb, "own", &bomb->sceneObject());
    ArmedListener(bomb, "child", Make("Fuse", {0, 1, 0}, &bomb->sceneObject()));

    // The fuse is 1 from the bomb, inside its range of 3. Its handler calls Explode on a bomb that
    // has already gone off, so the effect count stays at 1.
    own->ReceiveDirectHit(engine::Collision{});

    EXPECT_EQ(Count("own onHit"), 1);
    EXPECT_EQ(Count("child onHit"), 1);
    EXPECT_EQ(Spawned(explosionPrefab), 1);
}

TEST_F(BombTest, ABombExplodesWithItsOwnEffectRangeAndForce) {
    Bomb* bomb = MakeBomb("Bomb", {0, 0, 0}, 4);
    bomb->effectType = EffectType::BigExplosion;
    PhysicsObject* near = Prop({2, 0, 0});
    PhysicsObject* far = Prop({0, 0, 4.5f});

    bomb->Explode();
    bomb->Explode();
    Steps(1);

    EXPECT_EQ(Spawned(bigExplosionPrefab), 1);
    EXPECT_EQ(Spawned(explosionPrefab), 0);
    // At 2 of a range of 4 the push is 10 * (1 - 2/4) = 5, tilted up by the 0.2 bias. A second
    // blast would double it.
    EXPECT_NEAR(near->rigidbody->velocity().x, engine::Normalize(Vec3(1, 0.2f, 0)).x * 5 * STEP, 1e-5f)
        << "one push of half the force: a bomb goes off once";
    EXPECT_EQ(far->rigidbody->velocity(), Vec3(0, 0, 0));
}

class DelayedDestroyTest : public EffectWorldTest {
protected:
    // The 0.45 delay ends halfway between two frames of this length, so float rounding cannot move
    // the disappearance to another frame.
    static constexpr float FRAME = 0.1f;
    ExplosionOnHitAndDelayedDestroy* prop = nullptr;

    void SetUp() override {
        EffectWorldTest::SetUp();
        prop = Make("Barrel", {0, 0, 0})->AddComponent<ExplosionOnHitAndDelayedDestroy>();
    }
    void Frames(int n) { engine.Step(n, FRAME); }
    // The prop is switched off, not destroyed, so it can still be queried after it disappears.
    bool Visible() const { return prop->sceneObject().activeSelf(); }
};

TEST_F(DelayedDestroyTest, ASecondHitExplodesAgainAndPutsTheDisappearanceOffUntilDelayAfterIt) {
    prop->destroyDelayTime = 0.45f;
    Listener("nearby", {0, 0.5f, 0});
    PhysicsObject* loose = Prop({0.5f, 0, 0});
    Frames(1);

    prop->OnHit();  // t 0.1: would disappear at 0.55
    EXPECT_EQ(Spawned(bigExplosionPrefab), 1);
    EXPECT_EQ(Spawned(explosionPrefab), 0) << "always the big effect";
    Frames(2);
    prop->OnHit();  // t 0.3: now at 0.75
    EXPECT_EQ(Spawned(bigExplosionPrefab), 2);

    // The first deadline of 0.55 has passed by now, so a visible prop proves that the second hit
    // replaced it.
    Frames(4);  // t 0.7
    EXPECT_TRUE(Visible());
    Frames(1);  // t 0.8
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(log.empty()) << "a range of 0 hits no listener";
    EXPECT_EQ(loose->rigidbody->velocity(), Vec3(0, 0, 0)) << "and pushes no prop";
}

TEST_F(DelayedDestroyTest, WithoutDelayThePropDisappearsInTheCallThatHitIt) {
    prop->destroyDelayTime = 0;
    // The listener sits below the prop, so the prop switches it off while its own onHit is still
    // being delivered.
    HitListener* l = Make("Barrel target", {0, 0, 0}, &prop->sceneObject())->AddComponent<HitListener>();
    l->onHit.AddListener([this](const engine::Collision&) { prop->OnHit(); });

    l->ReceiveDirectHit(engine::Collision{});

    EXPECT_FALSE(Visible());
    EXPECT_EQ(Spawned(bigExplosionPrefab), 1);
    EXPECT_FALSE(World::hitListeners.Contains(l)) << "its listeners leave with it";
    Frames(3);
    EXPECT_EQ(Spawned(bigExplosionPrefab), 1);
}

}  // namespace
}  // namespace world_test
