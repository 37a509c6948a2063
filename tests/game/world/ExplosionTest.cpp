// One explosion, pass by pass: the effect it raises, the push of the loose props around it and
// the racers that jump (and are stunned when a rival caused it).
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "engine/core/Transform.h"
#include "game/world/Bomb.h"

namespace world_test {
namespace {

// Each test raises an explosion or an effect and reads the outcome from prop velocities, racer
// states or the effect pool. Props start at rest with mass 1, so after one step their velocity is
// simply force times STEP. Racers are settled before the blast and stepped once after it. Effects
// are taken from the pool during the call itself, so they can be checked without a step, except
// for warm copies, which are made when the managers start.
constexpr float VELOCITY_TOLERANCE = 1e-5f;

struct PushCase {
    const char* what;
    Vec3 offset;  // of the prop from the centre
    float range;
    float force;
    Vec3 velocity;  // after one step, mass 1: force * step
};

// The expected push is force * (1 - distance / range), along the unit offset plus 0.2 upwards,
// normalised again.
TEST_F(WorldTest, PropsArePushedAwayAndUpWithForceFallingLinearlyToZeroAtTheRange) {
    const Vec3 sideways = engine::Normalize(Vec3(1, 0.2f, 0));
    const Vec3 backwards = engine::Normalize(Vec3(0, 0.2f, -1));
    // Behind the centre, 8 * (1 - 1/4) gives 6; directly above, 10 * (1 - 1/4) gives 7.5 and the
    // bias vanishes in the normalisation. At the centre there is no offset to normalise, so the
    // bias alone sets the direction. With range 0 even a prop at the centre stays still, so that
    // case must not end in a division by zero.
    const PushCase cases[] = {
        {"level, at half the range", {2, 0, 0}, 4, 10, sideways * (5 * STEP)},
        {"level, behind, a quarter of the range away", {0, 0, -1}, 4, 8, backwards * (6 * STEP)},
        {"diagonal, the bias added after the first normalisation",
         {1, 0, 1},
         10,
         10,
         engine::Normalize(engine::Normalize(Vec3(1, 0, 1)) + Vec3(0, 0.2f, 0)) *
             ((1 - std::sqrt(2.0f) / 10) * 10 * STEP)},
        {"directly above", {0, 1, 0}, 4, 10, Vec3(0, 7.5f * STEP, 0)},
        {"at the centre: straight up, full force", {0, 0, 0}, 4, 10, Vec3(0, 10 * STEP, 0)},
        {"exactly at the range", {4, 0, 0}, 4, 10, Vec3(0, 0, 0)},
        {"beyond the range", {0, 0, 5}, 4, 10, Vec3(0, 0, 0)},
        {"range 0, at the centre", {0, 0, 0}, 0, 10, Vec3(0, 0, 0)},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer difference is the index of the case, which works because c is a reference
        // into the array. Centres 100 apart keep each blast, of range 10 at most, away from the
        // other cases.
        const Vec3 centre(100.0f * static_cast<float>(&c - cases), 0, 0);
        PhysicsObject* prop = Prop(centre + c.offset);
        Explode(centre, c.range, c.force);
        Steps(1);
        const Vec3 v = prop->rigidbody->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, VELOCITY_TOLERANCE);
        EXPECT_NEAR(v.y, c.velocity.y, VELOCITY_TOLERANCE);
        EXPECT_NEAR(v.z, c.velocity.z, VELOCITY_TOLERANCE);
        prop->sceneObject().SetActive(false);
    }
}

TEST_F(WorldTest, ADisabledPropIsNotPushed) {
    PhysicsObject* prop = Prop({1, 0, 0});
    // At 1 of a range of 4 an enabled prop would be pushed with 7.5, so zero velocity can only
    // come from it being disabled.
    prop->SetEnabled(false);
    Explode({0, 0, 0}, 4, 10);
    Steps(1);
    EXPECT_EQ(prop->rigidbody->velocity(), Vec3(0, 0, 0));
}

TEST_F(RacerWorldTest, TheOwnersRivalJumpsAndIsStunnedWhileTheOwnerOnlyJumps) {
    Character* player = Racer("Player", {-1, 0, 0});
    Character* rival = Racer("Rival", {1, 0, 0});
    Character* farOff = Racer("Far off", {0, 0, 3});
    farOff->jumpDistanceLimit = 4;  // its own limit decides, not the explosion's range
    Character* shortLimit = Racer("Short limit", {0, 0, -1.5f});
    shortLimit->jumpDistanceLimit = 1.5f;
    Settle();

    // Range and force are 0, so jumping depends on neither. Each racer compares its distance with
    // its own limit, and the limit itself is outside: 3 is below 4 and jumps, 1.5 against 1.5 does
    // not. The last argument is the racer who caused the blast and is spared the stun.
    World::CreateExplosion({0, 0, 0}, 0, 0, EffectType::Explosion, nullptr, player);
    Steps(1);

    EXPECT_TRUE(Jumped(player));
    EXPECT_FALSE(Stunned(player));
    EXPECT_TRUE(Jumped(rival));
    EXPECT_TRUE(Stunned(rival));
    EXPECT_TRUE(Jumped(farOff));
    EXPECT_TRUE(Stunned(farOff));
    EXPECT_FALSE(Jumped(shortLimit)) << "exactly at its limit";
    EXPECT_FALSE(Stunned(shortLimit));
}

TEST_F(RacerWorldTest, ABombMakesRacersJumpAndStunsNoOne) {
    Character* player = Racer("Player", {-1, 0, 0});
    Character* rival = Racer("Rival", {1, 0, 0});
    Bomb* bomb = Make("Bomb", {0, 0, 0.5f})->AddComponent<Bomb>();
    bomb->range = 3;
    bomb->force = 10;
    Settle();

    // Both racers are about 1.12 from the bomb. A stun needs a racer who caused the blast, and
    // nothing here ties the bomb to one.
    bomb->Explode();
    Steps(1);

    for (Character* c : {player, rival}) {
        EXPECT_TRUE(Jumped(c)) << c->GetName();
        EXPECT_FALSE(Stunned(c)) << c->GetName();
    }
}

TEST_F(EffectWorldTest, TheEffectOfTheTypeIsTakenFromThePoolAtThePointWithTheFirstEntryWinning) {
    auto shadowed = std::make_unique<SceneObject>("Shadowed");
    // This is a second entry for a type that already has one. It is appended, so a lookup that let
    // the last entry win would spawn it.
    effects->effectPrefabs.push_back({EffectType::Explosion, shadowed.get()});

    World::CreateExplosion({1, 2, 3}, 0, 0, EffectType::BigExplosion, nullptr, nullptr);
    ASSERT_EQ(Spawned(bigExplosionPrefab), 1);
    EXPECT_EQ(Spawned(explosionPrefab), 0);

    const engine::Quat turned = engine::Euler(0, 90, 0);
    SceneObject* effect = effects->CreateEffect(EffectType::Explosion, {4, 5, 6}, turned);
    ASSERT_NE(effect, nullptr);
    // Searching backwards from position 0 makes this a prefix test, so the instance's name may
    // carry a suffix.
    EXPECT_EQ(effect->name.rfind("Explosion Effect", 0), 0u) << effect->name;
    EXPECT_TRUE(effect->activeInHierarchy());
    EXPECT_EQ(effect->transform().position(), Vec3(4, 5, 6));
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // matters.
    EXPECT_NEAR(std::abs(glm::dot(effect->transform().rotation(), turned)), 1, 1e-5);
    EXPECT_EQ(Spawned(shadowed), 0);
}

TEST_F(EffectWorldTest, AnEffectTypeWithoutEntrySpawnsNothingButStillPushesAndHits) {
    // Replacing the whole list leaves the Explosion type without an entry. The prop and the
    // listener, both 1 away and inside the range of 2, must still be reached.
    effects->effectPrefabs = {{EffectType::BigExplosion, bigExplosionPrefab.get()}};
    PhysicsObject* prop = Prop({1, 0, 0});
    Listener("target", {0, 1, 0});

    EXPECT_EQ(effects->CreateEffect(EffectType::Explosion, {0, 0, 0}), nullptr);
    Explode({0, 0, 0}, 2, 10);
    Steps(1);

    EXPECT_EQ(Spawned(bigExplosionPrefab), 0);
    EXPECT_GT(prop->rigidbody->velocity().x, 0);
    EXPECT_EQ(Count("target onHit"), 1);
}

TEST_F(EffectWorldTest, AnEffectIsSizedByTheRangeOnlyWhenItsEntryHasARadiusAndTheRangeIsPositive) {
    // An uneven scale tells an untouched template apart from a sized effect, whose scale is
    // uniform.
    explosionPrefab->transform().SetLocalScale(Vec3(2, 3, 2));
    struct Case {
        float radius;
        float range;
        Vec3 scale;
    };
    // A sized effect gets range / radius on all axes: 3 / 2 = 1.5 and 1 / 0.5 = 2. Zero or
    // negative values on either side keep the template's scale, and so does a NaN range, which
    // fails every ordered comparison.
    const Case cases[] = {
        {0, 3, Vec3(2, 3, 2)},    {2, 3, Vec3(1.5f)},    {0.5f, 1, Vec3(2)},
        {2, 0, Vec3(2, 3, 2)},    {2, -1, Vec3(2, 3, 2)}, {2, std::nanf(""), Vec3(2, 3, 2)},
        {-1, 3, Vec3(2, 3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", range " + std::to_string(c.range));
        effects->effectPrefabs[0].radius = c.radius;
        SceneObject* effect = effects->CreateSizedEffect(EffectType::Explosion, {0, 0, 0}, c.range);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->transform().localScale(), c.scale);
        // The next case gets this same instance with the scale it was left with. The fourth case,
        // for example, must bring it back from 2 to the template's scale.
        PoolManager::instance->ReleaseInstance(effect);  // handed out again, as it was left
    }
    effects->effectPrefabs[0].radius = 2;
    // This leaves the instance at 8 / 2 = 4 times unit scale, so the unsized call below has
    // something to undo.
    SceneObject* wide = effects->CreateSizedEffect(EffectType::Explosion, {0, 0, 0}, 8);
    PoolManager::instance->ReleaseInstance(wide);
    SceneObject* again = effects->CreateEffect(EffectType::Explosion, {0, 0, 0});
    EXPECT_EQ(again, wide);
    EXPECT_EQ(again->transform().localScale(), Vec3(2, 3, 2)) << "the unsized form restores the template's scale";
}

TEST_F(EffectWorldTest, PrewarmedEntriesStartTheSceneWithFreeCopiesUpToACap) {
    // The counts have to be set before the first step, because the warm copies are made when the
    // managers start. The request for 1000 is cut to 16.
    effects->effectPrefabs[0].prewarm = 3;
    effects->effectPrefabs[1].prewarm = 1000;
    Steps(1);  // the managers' start
    auto& pools = PoolManager::instance->poolsByPrefabs;
    EXPECT_TRUE(PoolManager::instance->prefabsByInstances.empty()) << "every warm copy is parked";
    EXPECT_EQ(pools.at(explosionPrefab.get()).instances.size(), 3u);
    EXPECT_EQ(pools.at(bigExplosionPrefab.get()).instances.size(), 16u);
    // Each blast takes one of the three parked copies, and nothing returns them before the check,
    // so one is left.
    Explode({0, 0, 0}, 1);
    Explode({0, 0, 0}, 1);
    EXPECT_EQ(pools.at(explosionPrefab.get()).instances.size(), 1u) << "warm copies handed out, none made";
}

}  // namespace
}  // namespace world_test
