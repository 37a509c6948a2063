// The bonus phase of a race: the player who reaches its end first runs on into the finale under
// the bonus view, the wheel shows for it, and the "Finish" or "BonusFail" trigger past the wheel
// ends the run as won, with the same record as a plain win whatever points were hit.
#include "RaceFixture.h"
#include "engine/core/Curve.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/bonus/BonusCircle.h"
#include "game/bonus/BonusPoint.h"
#include "game/camera/CameraManager.h"

namespace race_test {
namespace {

using engine::ProgressionStatus;

// Both lie past z = 100, where the test places the player to win the race, so the player meets the
// end marker, the wheel and the end trigger in that order.
constexpr float CIRCLE_Z = 110;
constexpr float END_Z = 130;

// The parameter is the tag of the trigger that ends the run; everything else is the same for both
// values.
class BonusPhase : public RaceTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Kept by the fixture and not created in the scene; AddFinale gives its BonusPoint to the
    // wheel as the prefab.
    std::unique_ptr<engine::SceneObject> pointTemplate = std::make_unique<engine::SceneObject>("Bonus Point");
    engine::Transform* cam = nullptr;
    engine::Transform* bonusAnchor = nullptr;

    void SetUp() override {
        RaceTest::SetUp();
        auto* point = pointTemplate->AddComponent<BonusPoint>();
        point->scaleCurve = engine::Curve::Linear();
        point->renderer = pointTemplate->AddComponent<engine::MeshRenderer>();
    }

    /// The finale past the player's end marker: the wheel, then the trigger that ends the run.
    void AddFinale(engine::SceneObject& level, const char* endTag) {
        engine::SceneObject* wheel = level.CreateChild("Bonus Circle");
        wheel->transform().SetLocalPosition({-2, 1, CIRCLE_Z});
        auto* volume = wheel->AddComponent<engine::BoxCollider>();
        volume->SetTrigger(true);
        volume->SetSize({6, 6, 1});
        auto* circle = wheel->AddComponent<BonusCircle>();
        circle->bonusPointPrefab = pointTemplate->GetComponent<BonusPoint>();
        // Four entries, from which the test expects eight points on the wheel.
        circle->bonusDatas = {{2, nullptr}, {3, nullptr}, {5, nullptr}, {10, nullptr}};

        engine::SceneObject* end = level.CreateChild(endTag);
        end->tag = endTag;
        end->transform().SetLocalPosition({-2, 1, END_Z});
        auto* box = end->AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize({6, 6, 1});
    }

    // The camera and both anchors are children of one rig, which is what lets the test compare
    // their local positions directly.
    void AddCamera() {
        engine::SceneObject* rig = engine->scene().CreateObject("Rig");
        cam = &rig->CreateChild("Camera")->transform();
        engine::Transform* gameplay = &rig->CreateChild("GamePlay Anchor")->transform();
        bonusAnchor = &rig->CreateChild("Bonus Anchor")->transform();
        gameplay->SetLocalPosition({0, 8, -16});
        bonusAnchor->SetLocalPosition({16, 4, 0});
        auto* manager = engine->scene().CreateObject("Camera Manager")->AddComponent<CameraManager>();
        manager->curve = engine::Curve::Linear();
        manager->camera = cam;
        manager->viewChangeSpeed = 4;
        manager->viewDatas = {{ViewType::GamePlayView, gameplay}, {ViewType::BonusView, bonusAnchor}};
    }
};

// Walks the player through the finale by placing it at each stage and running frames. Level 2 is
// there for the game to advance to.
TEST_P(BonusPhase, PlayerWinsRunsIntoTheFinaleAndItsEndTriggerWinsTheLevel) {
    AddFinale(*AddLevel("Level 1"), GetParam());
    AddBodies(false);
    AddLevel("Level 2");
    AddCamera();
    Started();
    gm->StartGame();
    gm->AddPickedUpCoin(3);

    PlaceAt(gm->player.get(), 100);
    Frame();
    EXPECT_TRUE(gm->raceFinished);
    Frame(30);
    EXPECT_EQ(cam->localPosition(), bonusAnchor->localPosition()) << "the bonus view";
    EXPECT_TRUE(gm->player->moving) << "runs on into the finale";
    EXPECT_TRUE(gm->ai->moving);
    EXPECT_TRUE(input->IsEnabled());
    // Reaching the end marker sets raceFinished but must not yet report the level as complete;
    // that waits for the end trigger.
    EXPECT_EQ(Count(ProgressionStatus::Complete), 0);
    EXPECT_EQ(Count(ProgressionStatus::Fail), 0);

    // Looked up through currentLevel, so the wheel checked is the one in the level being played.
    auto* circle = gm->currentLevel->GetComponentInChildren<BonusCircle>();
    ASSERT_NE(circle, nullptr);
    // Asserted, because the next line indexes the first point.
    ASSERT_EQ(circle->bonusPoints.size(), 8u);
    // The points stay hidden until the player reaches the wheel, even though the race is already
    // won.
    EXPECT_EQ(circle->bonusPoints[0]->transform().localScale(), BonusPoint::HIDE_SCALE);
    PlaceAt(gm->player.get(), CIRCLE_Z);
    // Forty frames leave time for the points to grow; the comparison is exact, so the animation
    // has to end on NORMAL_SCALE itself.
    Frame(40);
    for (const auto& p : circle->bonusPoints) EXPECT_EQ(p->transform().localScale(), BonusPoint::NORMAL_SCALE);
    for (const auto& p : circle->bonusPoints)
        if (p->value == 10) p->Hit();  // the number is only shown; it earns nothing

    PlaceAt(gm->player.get(), END_Z);
    Frame(3);
    EXPECT_TRUE(HasProgression(ProgressionStatus::Complete, "Level 1"));
    // Still one after three frames at the trigger: the end of the run is reported once.
    EXPECT_EQ(Count(ProgressionStatus::Complete), 1);
    EXPECT_FALSE(gm->player->moving);
    EXPECT_FALSE(gm->ai->moving);
    EXPECT_TRUE(gm->player->win);
    // Either tag counts as a win, and only "BonusFail" also marks the player as fallen. The
    // parameter is made a string because comparing two const char* values would compare addresses.
    EXPECT_EQ(gm->player->falled, std::string(GetParam()) == "BonusFail");
    EXPECT_FALSE(input->IsEnabled());
    // The 3 coins picked up before the finish. Had the hit on the 10 multiplied them, this would
    // say 30.
    EXPECT_EQ(finishText->text, "You get 3 coins");
    EXPECT_EQ(gm->currentLevelIdx, 2);
    // Compared as raw text, so key order and spacing count as well as the values.
    EXPECT_EQ(StoredOnDisk(), R"({"coins":3,"currentLevel":2})") << "as after a plain win";
}

// The name generator ends each test's name with its tag instead of an index. GoogleTest accepts
// only letters, digits and underscores there, which a new tag would have to respect.
INSTANTIATE_TEST_SUITE_P(GameManager, BonusPhase, ::testing::Values("Finish", "BonusFail"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace race_test
