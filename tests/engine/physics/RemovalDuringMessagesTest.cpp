// Collision handlers that take objects out of the world while the step's messages are being
// delivered: a bullet that parks itself on impact and breaks the wall it hit, as the game's
// bullets do.
#include "SceneFixture.h"
#include "engine/core/Scene.h"

namespace physics_test {
namespace {

/// On its first collision: deactivates its own object, then the object it hit.
class Breaker : public Behaviour {
public:
    int hits = 0;
    void OnCollisionEnter(const Collision& c) override {
        ++hits;
        sceneObject().SetActive(false);
        if (SceneObject* other = c.gameObject.get()) other->SetActive(false);
    }
};

// A fast continuous sphere leaves contacts predicted for its step behind; taking it and what it
// hit out of the world from the handler must not touch the freed body (the sanitizer build
// reports such a read).
TEST_F(SceneTest, AHandlerMayRemoveBothSidesOfAFastContact) {
    for (CollisionDetectionMode mode :
         {CollisionDetectionMode::Continuous, CollisionDetectionMode::Discrete}) {
        SCOPED_TRACE(mode == CollisionDetectionMode::Continuous ? "continuous" : "discrete");
        SceneObject* wall = Make("Wall", {0, 0, 3});
        wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.4f});
        SceneObject* bystander = Make("Bystander", {0, 0, 6});
        Body(bystander, false)->collisionDetection = mode;
        bystander->AddComponent<SphereCollider>()->SetRadius(0.3f);
        SceneObject* bullet = Make("Bullet", {0, 0, 0});
        Rigidbody* rb = Body(bullet, false);
        rb->collisionDetection = mode;
        bullet->AddComponent<SphereCollider>()->SetRadius(0.15f);
        Breaker* breaker = bullet->AddComponent<Breaker>();
        rb->SetVelocity({0, 0, 40});
        Steps(20);
        EXPECT_EQ(breaker->hits, 1);
        EXPECT_FALSE(bullet->activeSelf());
        EXPECT_FALSE(wall->activeSelf());
        EXPECT_TRUE(bystander->activeInHierarchy());
        DestroyImmediate(bullet);
        DestroyImmediate(wall);
        DestroyImmediate(bystander);
    }
}

}  // namespace
}  // namespace physics_test
