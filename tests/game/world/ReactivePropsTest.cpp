// The small components that react to their listener: breakable walls and the controllers that
// switch objects on and off.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "game/world/HitListenerController.h"
#include "game/world/Wall.h"

namespace world_test {
namespace {

// The wall sits on a root object with its intact and broken parts as children, and the tests tell
// its state from which of the two is active.
class WallTest : public WorldTest {
protected:
    Wall* wall = nullptr;
    SceneObject* full = nullptr;
    SceneObject* broken = nullptr;
    HitListener* listener = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        SceneObject* root = Make("Wall");
        full = Make("Full", {0, 0, 0}, root);
        broken = Make("Broken", {0, 0, 0}, root);
        broken->SetActive(false);
        // The listener sits below the wall object, on the intact part.
        listener = full->AddComponent<HitListener>();
        // Without this flag explosions would pass the listener by, and only direct hits could
        // break the wall.
        listener->receiveNonBulletHit = true;
        // Both parts are assigned before the component joins the object, so whatever set-up it
        // does on being added already sees them.
        auto w = std::make_unique<Wall>();
        w->fullWall = full;
        w->breakedWall = broken;
        wall = static_cast<Wall*>(root->AddComponent(std::move(w)));
    }
    // Both checks look at both parts, so a half-finished swap counts as neither intact nor broken.
    bool Intact() const { return full->activeSelf() && !broken->activeSelf(); }
    bool Broken() const { return !full->activeSelf() && broken->activeSelf(); }
};

// The second hit guards against a toggle: it must not bring the intact part back.
TEST_F(WallTest, TheFirstHitBreaksTheWallForGood) {
    ASSERT_TRUE(Intact());
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(Broken());
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(Broken());
}

// The blast centre is 1 unit from the listener, inside the range of 2.
TEST_F(WallTest, AnExplosionBreaksItToo) {
    Explode({0, 1, 0}, 2);
    EXPECT_TRUE(Broken());
}

TEST_F(WallTest, ADisabledWallIgnoresHitsAndReactsAgainOnceEnabled) {
    wall->SetEnabled(false);
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(Intact());
    wall->SetEnabled(true);
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(Broken());
}

// Listener and controller share one object. `hidden` starts active and the other two inactive, so
// a hit has to change the first two in opposite directions.
class ControllerTest : public WorldTest {
protected:
    SceneObject* shown = nullptr;
    SceneObject* hidden = nullptr;
    SceneObject* both = nullptr;
    HitListener* listener = nullptr;
    HitListenerController* controller = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        shown = Make("Shown");
        shown->SetActive(false);
        hidden = Make("Hidden");
        both = Make("Both");
        both->SetActive(false);
        SceneObject* target = Make("Target");
        listener = target->AddComponent<HitListener>();
        auto c = std::make_unique<HitListenerController>();
        c->enableOnHit = {shown, both};
        c->disableOnHit = {hidden, both};
        controller = static_cast<HitListenerController*>(target->AddComponent(std::move(c)));
    }
};

// The order of the lists matters for `both`: activating and then deactivating leaves it inactive,
// while the reverse order would leave it active.
TEST_F(ControllerTest, AHitActivatesTheFirstListThenDeactivatesTheSecond) {
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_FALSE(both->activeSelf()) << "listed in both, it ends inactive";
}

// The listener still counts the hit, so it is the controller that declines to act when its
// listener is disabled.
TEST_F(ControllerTest, HitsOnADisabledListenerAreIgnored) {
    listener->SetEnabled(false);
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_EQ(listener->hitCount, 1);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
}

// Here the listener stays enabled and the controller is off. Enabling the controller subscribes it
// again, and the next hit takes effect.
TEST_F(ControllerTest, ADisabledControllerIsNotSubscribed) {
    controller->SetEnabled(false);
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_FALSE(shown->activeSelf());
    controller->SetEnabled(true);
    listener->ReceiveDirectHit(engine::Collision{});
    EXPECT_TRUE(shown->activeSelf());
}

}  // namespace
}  // namespace world_test
