// Physics::Raycast and Physics::SphereCast against components.
#include "SceneFixture.h"
#include "engine/core/Layers.h"

namespace physics_test {
namespace {

struct GroundCase {
    const char* name;
    float topBelowOrigin;
    bool grounded;
};
// A failure names the row.
void PrintTo(const GroundCase& c, std::ostream* out) {
    *out << c.name;
}

class GroundingRay : public SceneTest, public ::testing::WithParamInterface<GroundCase> {};

// The racer's ground test: from 0.5 above its origin, straight down, 1.35 long.
TEST_P(GroundingRay, HitsGroundUpTo085BelowTheOrigin) {
    const Vec3 origin(3, 10, 7);
    SceneObject* ground = Make("Ground", origin - Vec3(0, GetParam().topBelowOrigin + 0.5f, 0));
    ground->SetLayer(6);
    ground->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    RaycastHit hit;
    bool grounded = Physics::Raycast(origin + Vec3(0, 0.5f, 0), {0, -1, 0}, hit, 1.35f, LayerMask::Of(6));
    ASSERT_EQ(grounded, GetParam().grounded);
    if (grounded) {
        EXPECT_EQ(hit.collider.get(), ground->GetComponent<BoxCollider>());
        EXPECT_NEAR(hit.point.y, origin.y - GetParam().topBelowOrigin, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, GroundingRay,
                         ::testing::Values(GroundCase{"TopAt084Below", 0.84f, true},
                                           GroundCase{"TopAt086Below", 0.86f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class LayeredQueries : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Layers::SetName(6, "Ground");
        Layers::SetName(9, "Props");
    }
    void TearDown() override { Layers::Reset(); }
};

TEST_F(LayeredQueries, SkipTriggersAndLayersOutsideTheMask) {
    SceneObject* trigger = Make("Trigger", {0, 0, 2});
    trigger->SetLayer(6);
    auto* t = trigger->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 4, 0.2f));
    t->SetTrigger(true);
    SceneObject* prop = Make("Prop", {0, 0, 4});
    prop->SetLayer(9);
    prop->AddComponent<SphereCollider>();
    SceneObject* wall = Make("Wall", {0, 0, 8});
    wall->SetLayer(6);
    wall->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 4, 0.2f));

    const LayerMask ground = LayerMask::GetMask({"Ground"});
    EXPECT_EQ(ground, LayerMask::Of(Layers::NameToLayer("Ground")));
    auto ray = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, ground);
    ASSERT_TRUE(ray);
    EXPECT_EQ(&ray->collider->sceneObject(), wall);
    auto sweep = Physics::SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, 100, ground);
    ASSERT_TRUE(sweep);
    EXPECT_EQ(&sweep->collider->sceneObject(), wall);
    EXPECT_NEAR(sweep->distance, 7.6f, 1e-3f);

    auto everything = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerMask::GetMask({"Ground", "Props"}));
    ASSERT_TRUE(everything);
    EXPECT_EQ(&everything->collider->sceneObject(), prop);
    auto withTriggers = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, ground, QueryTriggerInteraction::Collide);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(&withTriggers->collider->sceneObject(), trigger);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 7.8f, ground));  // short of the wall
}

TEST_F(SceneTest, SphereCastReportsThePointOnTheSurfaceHit) {
    // A bullet's predicted path meeting a slope: the end marker goes where the sphere touches.
    SceneObject* slope = Make("Slope", {0, 0, 10});
    slope->transform().SetLocalRotation(Euler(-30, 0, 0));
    slope->AddComponent<BoxCollider>()->SetSize({10, 0.5f, 10});
    auto hit = Physics::SphereCast({0, 1.5f, 0}, 0.2f, {0, 0, 1}, 30);
    ASSERT_TRUE(hit);
    const Vec3 n = slope->transform().up();
    EXPECT_NEAR(Distance(hit->normal, n), 0, 1e-3f);
    // The point lies on the slope's top face, one radius from the sphere's centre at impact.
    const Vec3 top = slope->transform().position() + n * 0.25f;
    EXPECT_NEAR(Dot(hit->point - top, n), 0, 2e-3f);
    const Vec3 centre = Vec3(0, 1.5f, 0) + Vec3(0, 0, 1) * hit->distance;
    EXPECT_NEAR(Distance(hit->point, centre), 0.2f, 2e-3f);
}

TEST_F(SceneTest, QueriesFindNothingWithoutColliders) {
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 1, {0, 0, 1}));
    Make("Box", {0, 0, 5})->AddComponent<BoxCollider>();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 10));  // no direction
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 3}));       // any length of direction
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A static collider follows its parent, its own scale and its shape's fields however often
// the world is queried between moves (only changed colliders are described again).
TEST_F(SceneTest, StaticColliderFollowsAncestorMovesAndFieldChanges) {
    SceneObject* holder = Make("Holder", {0, 0, 0});
    SceneObject* box = holder->CreateChild("Box");
    auto* collider = box->AddComponent<BoxCollider>();
    collider->SetSize({1, 1, 1});
    auto topAt = [this](float x) {
        Steps(1);  // queries sync once per frame
        RaycastHit hit;
        return Physics::Raycast({x, 10, 0}, {0, -1, 0}, hit, 20.0f) ? hit.point.y : -100.0f;
    };
    EXPECT_NEAR(topAt(0), 0.5f, 1e-4f);
    holder->transform().SetLocalPosition({5, 1, 0});  // the parent moves, the box's locals do not
    EXPECT_NEAR(topAt(0), -100.0f, 1e-4f);
    EXPECT_NEAR(topAt(5), 1.5f, 1e-4f);
    holder->transform().SetLocalScale({1, 2, 1});
    EXPECT_NEAR(topAt(5), 2.0f, 1e-4f);
    collider->SetCenter({0, 1, 0});  // only a field of the shape changes
    EXPECT_NEAR(topAt(5), 4.0f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
