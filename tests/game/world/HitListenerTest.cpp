// The three rules that decide what a hit does to a listener: direct hits counted (once for a
// one-hit listener), non-bullet hits from explosions that pass every test, and the switch flip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/core/Scene.h"

namespace world_test {
namespace {

using Strings = std::vector<std::string>;

// Both listeners take the same three hits. The plain one accepts each of them; the one-hit
// listener accepts the first and refuses the rest, so its calls return true, false, false, its
// count stays at 1 and the refused hits fire neither event.
TEST_F(WorldTest, DirectHitsAreCountedAndReportedOnceForAOneHitListener) {
    HitListener* plain = Listener("plain", {0, 0, 0}, false);
    HitListener* once = Listener("once", {5, 0, 0}, false);
    once->oneHit = true;

    std::vector<bool> fired;
    for (int i = 0; i < 3; ++i) {
        plain->ReceiveDirectHit(engine::Collision{});
        fired.push_back(once->ReceiveDirectHit(engine::Collision{}));
    }

    EXPECT_EQ(plain->hitCount, 3);
    EXPECT_EQ(Count("plain onHit"), 3);
    EXPECT_EQ(Count("plain onListenerHit"), 3);
    EXPECT_EQ(once->hitCount, 1);
    EXPECT_EQ(fired, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Count("once onHit"), 1);
    EXPECT_EQ(Count("once onListenerHit"), 1);
    // The log is shared by both listeners, but the plain one is hit first in the loop, so entries
    // 0 and 1 both belong to its first hit.
    EXPECT_EQ(log[0], "plain onHit") << "onHit comes before onListenerHit";
    EXPECT_EQ(log[1], "plain onListenerHit");
}

// Disabling a listener takes it out of World::hitListeners, which is how explosions find their
// listeners. ReceiveDirectHit is called on the listener itself and does not depend on that
// registration.
TEST_F(WorldTest, ADisabledListenerStillTakesDirectHitsButExplosionsSkipIt) {
    HitListener* l = Listener("target");
    l->SetEnabled(false);
    EXPECT_FALSE(World::hitListeners.Contains(l));

    Explode({0, 0, 0}, 5);
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(l->ReceiveDirectHit(engine::Collision{}));
    EXPECT_EQ(l->hitCount, 1);
    EXPECT_EQ(log, (Strings{"target onHit", "target onListenerHit"}));

    l->SetEnabled(true);
    Explode({0, 0, 0}, 5);
    // One of the two is the direct hit taken while disabled, the other the second explosion. The
    // first explosion added nothing.
    EXPECT_EQ(Count("target onHit"), 2) << "enabled again, it is back in the registry";
}

// One row is one blast at one listener: the listener sits `distance` above the centre, and
// `isCreator` passes that same listener as the blast's creator.
struct NonBulletCase {
    const char* what;
    float distance;
    float range;
    bool receiveNonBulletHit;
    bool isCreator;
    bool delivered;
};

TEST_F(WorldTest, NonBulletHitsReachOnlyAcceptingListenersStrictlyInRangeOtherThanTheCreator) {
    const NonBulletCase cases[] = {
        {"inside the range", 2.9f, 3, true, false, true},
        {"at the centre", 0, 3, true, false, true},
        {"exactly at the range", 3, 3, true, false, false},
        {"beyond the range", 4, 3, true, false, false},
        {"range 0, at the centre", 0, 0, true, false, false},
        {"not accepting non-bullet hits", 1, 3, false, false, false},
        {"the explosion's creator", 1, 3, true, true, false},
    };
    // The loop variable has to stay a reference, because `&c - cases` yields the row's index: the
    // fourth row, for example, is set up at z = 300.
    for (const NonBulletCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Far from every other case's listener.
        const Vec3 centre(0, 0, 100.0f * static_cast<float>(&c - cases));
        HitListener* l = Listener("target", centre + Vec3(0, c.distance, 0), c.receiveNonBulletHit);
        // Starting from 4 instead of 0 makes a reset of the count show up as well as an increment.
        l->hitCount = 4;
        World::CreateExplosion(centre, c.range, 0, EffectType::Explosion, c.isCreator ? l : nullptr, nullptr);
        EXPECT_EQ(log, c.delivered ? (Strings{"target onHit", "target onListenerHit"}) : Strings{});
        EXPECT_EQ(l->hitCount, 4) << "non-bullet hits are never counted";
        l->sceneObject().SetActive(false);
    }
}

// The one-hit limit applies to direct hits only. One direct hit and three explosions give four of
// each event, while the count stays at the single direct hit.
TEST_F(WorldTest, AOneHitListenerReceivesEveryNonBulletHit) {
    HitListener* l = Listener("target", {1, 0, 0});
    l->oneHit = true;
    l->ReceiveDirectHit(engine::Collision{});
    for (int i = 0; i < 3; ++i) Explode({0, 0, 0}, 2);
    EXPECT_EQ(l->hitCount, 1);
    EXPECT_EQ(Count("target onHit"), 4);
    EXPECT_EQ(Count("target onListenerHit"), 4);
}

// The first listener's callback changes the registry in the middle of the pass. The listeners it
// disables or destroys must be skipped although they were registered when the pass began, and the
// one it enables must not be visited in that pass.
TEST_F(WorldTest, TheListenerPassWalksTheRegistryAsItWasWhenThePassBegan) {
    HitListener* first = Listener("first");
    HitListener* disabledAhead = Listener("disabled ahead", {0, 1, 0});
    HitListener* destroyedAhead = Listener("destroyed ahead", {0, -1, 0});
    HitListener* joining = Listener("joining", {1, 0, 0});
    joining->SetEnabled(false);
    first->onHit.AddListener([&](const engine::Collision&) {
        disabledAhead->SetEnabled(false);
        engine::DestroyImmediate(&destroyedAhead->sceneObject());
        joining->SetEnabled(true);
    });

    Explode({0, 0, 0}, 5);

    EXPECT_EQ(log, (Strings{"first onHit", "first onListenerHit"}));
    Explode({0, 0, 0}, 5);
    EXPECT_EQ(Count("joining onHit"), 1) << "a listener enabled during a pass joins the next one";
}

// FlipSwitch inverts the value in both cases; its argument decides only whether an event goes out.
// The recorded "on 1" and "off 0" also show that the value has already changed when the event
// fires, so a handler may read it.
TEST_F(WorldTest, FlippingTheSwitchFiresTheSwitchedEventsOnlyForAnAllSwitchDoor) {
    for (bool allSwitch : {true, false}) {
        SCOPED_TRACE(allSwitch ? "all-switch door" : "other door");
        HitListener* l = Make("target")->AddComponent<HitListener>();
        Strings events;
        l->onSwitchedOn.AddListener([&] { events.push_back("on " + std::to_string(l->switchValue)); });
        l->onSwitchedOff.AddListener([&] { events.push_back("off " + std::to_string(l->switchValue)); });

        l->FlipSwitch(allSwitch);
        EXPECT_TRUE(l->switchValue);
        l->FlipSwitch(allSwitch);
        EXPECT_FALSE(l->switchValue);
        EXPECT_EQ(events, allSwitch ? (Strings{"on 1", "off 0"}) : Strings{});
    }
}

}  // namespace
}  // namespace world_test
