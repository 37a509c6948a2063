// The bullet's flight and impact (release to the pool, direct hit on the nearest listener up the
// hierarchy, an explosion that knows the shooter) and the weapon's dummy copy.
#include <algorithm>
#include <vector>

#include "ShootingFixture.h"
#include "engine/content/Instantiate.h"
#include "engine/math/Math.h"
#include "game/world/HitListener.h"

namespace shooting_test {
namespace {

/// Counts the hits a listener delivers, direct (with contacts) or from an explosion (without).
struct HitCounter : engine::Behaviour {
    // Both counters start at zero and only grow, so a test can tell a missing hit (0) from a
    // repeated one (2).
    int direct = 0;
    int explosion = 0;
    // The conditional yields the member itself, not a copy, so the increment lands in one of the
    // two counters.
    void OnHit(const engine::Collision& c) { ++(c.contactCount() > 0 ? direct : explosion); }
};

// The counter is added to the listener's own object, which owns it; the caller gets a plain
// pointer that must not outlive that object.
HitCounter* CountHits(HitListener* listener) {
    auto* counter = listener->sceneObject().AddComponent<HitCounter>();
    listener->onHit.AddListener(counter, &HitCounter::OnHit);
    return counter;
}

// --- Flight ----------------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    Vec3 velocity;
    bool turns;
};
// A failure names the row.
void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class BulletTurnTest : public ShootingTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(BulletTurnTest, FacesItsVelocityOnlyAboveTheThreshold) {
    SceneObject* o = engine::Instantiate(*bulletTemplate);
    const engine::Quat start = engine::Euler(30, 40, 0);
    o->transform().SetRotation(start);
    auto* body = o->GetComponent<engine::Rigidbody>();
    // With gravity on, one step would add 9.81 * 0.02, about 0.2 downwards, which is enough to
    // move the rows around 0.25 across the limit and tilt the expected direction.
    body->useGravity = false;
    body->SetVelocity(GetParam().velocity);
    Steps(1);
    // The start pose matches none of the rows' directions, so a wrong turn or a missing one shows
    // up as an angle. The zero velocity never reaches LookRotation, which has no direction to work
    // with there.
    const engine::Quat expected = GetParam().turns ? engine::LookRotation(GetParam().velocity) : start;
    EXPECT_LT(engine::Angle(o->transform().rotation(), expected), 1e-2f);
}

// The middle rows bracket the limit: a speed of exactly 0.25 must not turn the bullet, 0.26 must.
// 0.25 is exact in binary, so rounding cannot push that row over.
INSTANTIATE_TEST_SUITE_P(Speeds, BulletTurnTest,
                         ::testing::Values(TurnCase{"Resting", {0, 0, 0}, false},
                                           TurnCase{"AtTheThreshold", {0, 0.25f, 0}, false},
                                           TurnCase{"JustAbove", {0.26f, 0, 0}, true},
                                           TurnCase{"Fast", {-3, 4, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShootingTest, RadiusIsTheAuthoredOneWithoutScale) {
    // If scale were counted, the radius would come out as 0.3 instead of 0.1.
    bulletTemplate->transform().SetLocalScale(Vec3(3));
    EXPECT_FLOAT_EQ(bullet->radius(), BULLET_RADIUS);
    bullet->sphereCollider = nullptr;
    EXPECT_FLOAT_EQ(bullet->radius(), BULLET_RADIUS) << "the object's own sphere";
}

// --- Impact ----------------------------------------------------------------------------------

enum class Target { ListenerOnParent, OneHitAlreadyHit, NoListener };

struct ImpactCase {
    const char* name;
    Target target;
    int directHits;  // events the struck listener fires
};
// A failure names the row.
void PrintTo(const ImpactCase& c, std::ostream* out) {
    *out << c.name;
}

class BulletImpactTest : public ShootingTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(BulletImpactTest, ReleasesHitsTheListenerAndExplodes) {
    const ImpactCase& c = GetParam();
    SceneObject* target = engine.scene().CreateObject("Target");
    target->transform().SetPosition(Vec3(0, 1, 6));
    // The collider sits on a child and the listener on its parent, so a hit is counted only if the
    // search climbs from the plate. Its near face is at z = 5.9.
    Box("Plate", Vec3(0, 1, 6), Vec3(4, 4, 0.2f), SCENERY_LAYER, target);
    HitListener* listener = nullptr;
    HitCounter* counter = nullptr;
    if (c.target != Target::NoListener) {
        listener = target->AddComponent<HitListener>();
        counter = CountHits(listener);
        if (c.target == Target::OneHitAlreadyHit) {
            listener->oneHit = true;
            // Together with oneHit this puts the listener in the state it has after its single
            // hit, without firing a first bullet.
            listener->hitCount = 1;
        }
    }
    // Beside the impact, with no collider of its own: reached only by the explosion.
    auto* witness = engine.scene().CreateObject("Witness")->AddComponent<HitListener>();
    witness->transform().SetPosition(Vec3(1, 1, 5));
    witness->receiveNonBulletHit = true;
    HitCounter* witnessed = CountHits(witness);

    Character* racer = Racer(Vec3(0, 1, 0));
    bullet->shotForce = 1000;  // 20 units per second
    shots->ShotAt(*racer, Vec3(0, 1, 6));
    // Fetched while the bullet is in flight, because the pool's map no longer holds it after
    // release. The pointer stays usable afterwards since the copy is parked, not destroyed.
    SceneObject* copy = OnlyCopy();
    ASSERT_NE(copy, nullptr);
    // At 20 units per second a step covers 0.4, so the 5.8 or so to the plate takes about 15
    // steps. The cap of 100 ends the loop if the bullet misses, and the next check then fails.
    engine.StepUntil([&] { return !copy->activeSelf(); }, 100, STEP);

    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform().parent(), &pools->transform()) << "parked in the pool";
    EXPECT_TRUE(pools->prefabsByInstances.empty());
    EXPECT_TRUE(engine::Log::Contains("Bullet OnCollisionEnter: Plate"));
    if (counter) {
        EXPECT_EQ(counter->direct, c.directHits);
        // Holds for both listener rows: one counts from 0 to 1, the other stays at the 1 it was
        // given.
        EXPECT_EQ(listener->hitCount, 1);
    }
    EXPECT_EQ(witnessed->explosion, 1) << "the explosion went off";
    EXPECT_EQ(witnessed->direct, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, BulletImpactTest,
                         ::testing::Values(ImpactCase{"ChildColliderReportsToParent",
                                                      Target::ListenerOnParent, 1},
                                           ImpactCase{"OneHitListenerHitAgain", Target::OneHitAlreadyHit, 0},
                                           ImpactCase{"NoListener", Target::NoListener, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShootingTest, ExplosionStunsTheShootersRivalAndForgetsTheShooter) {
    Wall(6);
    Character* shooter = Racer(Vec3(0, 1, 0), "Shooter");
    shooter->jumpDistanceLimit = 100;  // close enough to the blast to be considered
    // Racers here have no collider, so the bullet flies past to the wall and only the blast can
    // reach the rival.
    Character* rival = Racer(Vec3(1, 1, 5), "Rival");
    bullet->shotForce = 1000;
    shots->ShotAt(*shooter, Vec3(0, 1, 6));
    SceneObject* copy = OnlyCopy();
    ASSERT_NE(copy, nullptr);
    // Has to be checked before the impact, as the owner is cleared by the time the copy is back in
    // the pool.
    EXPECT_EQ(copy->GetComponent<Bullet>()->owner.get(), shooter);
    engine.StepUntil([&] { return !copy->activeSelf(); }, 100, STEP);

    EXPECT_GT(rival->disableMoveUntil, 0) << "the rival is stunned";
    EXPECT_EQ(shooter->disableMoveUntil, 0) << "the shooter is not";
    // The copy will be fired again, so an owner left on it could credit a later shot to the wrong
    // racer.
    EXPECT_EQ(copy->GetComponent<Bullet>()->owner.get(), nullptr);
}

// A rival that always misses: its shots fly off into the sky. Each one used to stay in flight for
// good, so the bodies in the air, and the cost of every frame, grew for as long as it fired.
TEST_F(ShootingTest, ShotsThatHitNothingGoBackToThePoolAsMissesWithoutExploding) {
    auto* witness = engine.scene().CreateObject("Witness")->AddComponent<HitListener>();
    witness->receiveNonBulletHit = true;
    HitCounter* witnessed = CountHits(witness);
    Character* racer = Racer(Vec3(0, 1, 0));
    constexpr float INTERVAL = 0.5f;  // a shot every half second, as the racers fire
    constexpr int SECONDS = 120;
    size_t mostInFlight = 0;
    for (int shot = 0; shot < static_cast<int>(SECONDS / INTERVAL); ++shot) {
        shots->ShotAt(*racer, Vec3(0, 50, 30));  // up and away: nothing to hit
        Steps(static_cast<int>(INTERVAL / STEP));
        mostInFlight = std::max(mostInFlight, pools->prefabsByInstances.size());
    }

    // Ten seconds of flight each: at most 21 in the air at once, whatever the length of the race.
    constexpr size_t perMiss = 21;
    EXPECT_LE(mostInFlight, perMiss) << "copies in flight at once, out of " << SECONDS / INTERVAL << " shots";
    EXPECT_LE(static_cast<size_t>(pools->transform().childCount()), perMiss + 1) << "the pool reuses the missed copies";
    EXPECT_EQ(witnessed->explosion, 0) << "a miss does not explode";
    EXPECT_FALSE(engine::Log::Contains("Bullet OnCollisionEnter"));
    for (const auto& [copy, entry] : pools->prefabsByInstances)
        EXPECT_EQ(copy->GetComponent<Bullet>()->owner.get(), racer) << "in flight, still the racer's";
}

// --- Weapon dummy ------------------------------------------------------------------------------

TEST_F(ShootingTest, ChangeBulletVisualReplacesTheDummyAtItsLocalPose) {
    bullet->visualLocalOffset = Vec3(0.1f, 0.2f, 0.3f);
    bullet->visualLocalRotation = engine::Euler(0, 90, 0);
    SceneObject* gun = engine.scene().CreateObject("Gun");
    SceneObject* holder = gun->CreateChild("Holder");
    // The holder is moved, turned and scaled so that a dummy placed by world pose instead of local
    // pose would fail the checks below.
    holder->transform().SetLocalPosition(Vec3(1, 2, 3));
    holder->transform().SetLocalRotation(engine::Euler(0, 0, 45));
    holder->transform().SetLocalScale(Vec3(2));
    auto* weapon = gun->AddComponent<Weapon>();
    weapon->bullet = bullet;
    weapon->bulletVisualHolder = &holder->transform();
    EXPECT_FALSE(weapon->IsVisualVisible());
    Steps(1);  // first frame: the dummy is made and shown

    // A Ref turns false once its target is destroyed, so the old dummy can be tested later without
    // touching freed memory.
    const engine::Ref<Bullet> first = weapon->bulletVisual();
    ASSERT_TRUE(first);
    EXPECT_TRUE(weapon->IsVisualVisible());
    weapon->ChangeBulletVisual();
    Bullet* dummy = weapon->bulletVisual();
    ASSERT_NE(dummy, nullptr);
    EXPECT_NE(dummy, first.get());
    // The replacement is available at once, but the old dummy's removal is checked only after a
    // frame has run.
    Steps(1);
    EXPECT_FALSE(first) << "the old dummy is destroyed";

    const engine::Transform& t = dummy->transform();
    EXPECT_EQ(t.parent(), &holder->transform());
    EXPECT_EQ(t.localPosition(), Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_LT(engine::Angle(t.localRotation(), engine::Euler(0, 90, 0)), 1e-3f);
    // Under a holder scaled by 2 the dummy needs a local scale of 0.5 to stay at 1 in the world.
    EXPECT_NEAR(t.lossyScale().x, 1, 1e-5f) << "world scale kept";
    // The next three checks keep the dummy inert: its script is off, forces do not move its body
    // and its sphere strikes nothing.
    EXPECT_FALSE(dummy->IsEnabled());
    EXPECT_TRUE(dummy->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(dummy->GetComponent<engine::SphereCollider>()->IsEnabled());
    EXPECT_TRUE(pools->prefabsByInstances.empty()) << "a dummy is not pooled";

    weapon->HideBulletVisual();
    EXPECT_FALSE(weapon->IsVisualVisible());
    // Hiding keeps the same dummy alive, so showing it again needs no new copy.
    EXPECT_TRUE(dummy->IsAlive());
    weapon->ShowBulletVisual();
    EXPECT_TRUE(weapon->IsVisualVisible());
}

}  // namespace
}  // namespace shooting_test
