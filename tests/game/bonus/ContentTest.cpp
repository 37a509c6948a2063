// A finale as designers author it: a wheel over a point template whose own listener calls Hit,
// and a disc whose listener swaps it for its pieces.
#include <cmath>

#include "BonusFixture.h"
#include "engine/content/AssetDatabase.h"
#include "game/bonus/BonusDisc.h"
#include "game/world/HitListener.h"

namespace bonus_test {
namespace {

// Loads a finale template from the fixtures folder, instantiates it and checks that the references
// written in the content work in the copy. Hits go in through each HitListener instead of a direct
// call to Hit, so the authored link from listener to point or disc is tested too. The asset
// database is shared, so the fixture points it at its own root for the test and puts the previous
// root back afterwards.
class AuthoredFinale : public BonusTest {
protected:
    std::string previousRoot;
    void SetUp() override {
        BonusTest::SetUp();
        previousRoot = engine::AssetDatabase::Get().root();
        engine::AssetDatabase::Get().SetRoot(std::string(GR_FIXTURES_DIR) + "/bonus");
        // Drops errors left by earlier loads, since the test turns each recorded error into a
        // failure.
        engine::AssetDatabase::Get().ClearErrors();
    }
    void TearDown() override {
        engine::AssetDatabase::Get().SetRoot(previousRoot);
        BonusTest::TearDown();
    }
};

TEST_F(AuthoredFinale, PointsAreHitThroughTheirListenerAndTheDiscBreaksIntoFlyingPieces) {
    const SceneObject* tmpl = engine::AssetDatabase::Get().LoadTemplate("templates/finale.json");
    // Comes before the null check so that a template that fails to load also reports why.
    for (auto& e : engine::AssetDatabase::Get().errors()) ADD_FAILURE() << e;
    ASSERT_NE(tmpl, nullptr);
    SceneObject* finale = engine::Instantiate(*tmpl);
    Frames(1);

    auto* circle = finale->GetComponentInChildren<BonusCircle>();
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->bonusPoints.size(), 4u);
    for (const auto& p : circle->bonusPoints) {
        ASSERT_NE(p->renderer.get(), nullptr);
        EXPECT_EQ(p->renderer->material->name, p->value == 2 ? "materials/red.json" : "materials/blue.json");
        EXPECT_EQ(p->sceneObject().GetComponentInChildren<engine::TextLabel>()->text,
                  std::to_string(p->value));
    }
    circle->ShowInstant();
    BonusPoint* point = circle->bonusPoints[1].get();
    point->GetComponent<HitListener>()->ReceiveDirectHit(engine::Collision{});
    Frames(20);
    EXPECT_FALSE(point->sceneObject().activeSelf()) << "hit, shrunk and gone";
    // The neighbour must stay: a listener wired to the wrong point would hide another one.
    EXPECT_TRUE(circle->bonusPoints[0]->sceneObject().activeSelf());

    auto* disc = finale->GetComponentInChildren<BonusDisc>();
    ASSERT_NE(disc, nullptr);
    EXPECT_LE(engine::Distance(disc->target->position(), Vec3(0, 2, 20)), 1.5f + 1e-5f);
    disc->GetComponent<HitListener>()->ReceiveDirectHit(engine::Collision{});
    Frames(1);
    EXPECT_TRUE(disc->wasHit());
    EXPECT_FALSE(disc->sceneObject().activeSelf());
    engine::Transform* right = finale->transform().FindPath("Broken Disc/Piece Right");
    ASSERT_NE(right, nullptr);
    const Vec3 v = right->sceneObject().GetComponent<engine::Rigidbody>()->velocity();
    // The piece flies at speed 4 along the diagonal between x and z, about (2.83, 0, 2.83).
    EXPECT_NEAR(engine::Distance(v, Vec3(1, 0, 1) / std::sqrt(2.0f) * 4.0f), 0, 1e-4f);
}

}  // namespace
}  // namespace bonus_test
