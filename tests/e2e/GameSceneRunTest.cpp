// Whole runs of the shipped game scene, headless: it loads with the first level, a player who
// does nothing loses to the faster opponent, and a player whose opponent is held wins through
// the bonus run-out to the "Finish" trigger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ShippedContent.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Analytics.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "game/bonus/BonusCircle.h"
#include "game/bonus/BonusPoint.h"
#include "game/camera/CameraManager.h"
#include "game/camera/TransformSmoothFollower.h"
#include "game/ui/FinaleHint.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/race/User.h"
#include "game/ui/NumberText.h"
#include "game/ui/RivalLeadHint.h"
#include "game/ui/tovra/TovraWindow.h"
#include "support/GameDataFolder.h"

namespace e2e {
namespace {

// Gives each test its own engine and data folder, with the game scene loaded and advanced by one
// frame. Tests start from the main menu state and drive the race through `gm`.
class GameSceneRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = std::make_unique<test::GameDataFolder>();
        // The asset database outlives a single test, so assets and errors left by an earlier one
        // are dropped before this scene loads.
        engine::AssetDatabase::Get().Clear();
        engine::AssetDatabase::Get().ClearErrors();
        m_engine = std::make_unique<engine::Engine>();
        ASSERT_TRUE(engine::LoadSceneFile(m_engine->scene(), "scenes/game.json"));
        // The manager and its racers are looked up only after this first frame has run.
        m_engine->Step(1);
        gm = GameManager::instance.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->player && gm->ai) << "the first level did not load";
    }
    void TearDown() override {
        // The engine goes first, so the data folder is still there while the scene is torn down.
        m_engine.reset();
        m_data.reset();
    }

    // Counts simulated time, not real time: `seconds` becomes a cap in fixed 1/60 s frames, so 90
    // allows 5400 frames.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return m_engine->StepUntil(done, static_cast<int>(seconds * 60), 1.0f / 60.0f);
    }
    // The text must match whole: "Level 1" does not accept an event for "Level 10".
    static bool Has(engine::ProgressionStatus status, const std::string& text) {
        for (auto& e : engine::Analytics::Events())
            if (e.kind == engine::AnalyticsEvent::Kind::Progression && e.status == status && e.text == text)
                return true;
        return false;
    }

    GameManager* gm = nullptr;
    std::unique_ptr<engine::Engine> m_engine;

private:
    std::unique_ptr<test::GameDataFolder> m_data;
};

TEST_F(GameSceneRun, LoadsTheFirstLevelWaitingForTheStart) {
    EXPECT_TRUE(engine::Log::Contains("Level 'Level 01' loaded!"));
    EXPECT_EQ(gm->currentLevelIdx, 1);
    EXPECT_FALSE(gm->player->moving);
    EXPECT_FALSE(gm->inputEnabled());
    for (const std::string& e : engine::AssetDatabase::Get().errors()) ADD_FAILURE() << e;
    // These stop the test on a null, because the checks below dereference several of them.
    ASSERT_TRUE(gm->windowMainMenu && gm->windowGameplay && gm->subWindowProgress && gm->failWindow &&
                gm->winWindow);
    ASSERT_TRUE(gm->coinText && gm->playerProgressSlider && gm->aiProgressSlider &&
                gm->playerProgressPlaceText && gm->finishWindowText && gm->cameraFollower);
    EXPECT_EQ(gm->windowMainMenu->state(), Tovra::TovraWindowState::Opened);
    EXPECT_EQ(gm->failWindow->state(), Tovra::TovraWindowState::Closed);
    EXPECT_EQ(gm->cameraFollower->target.get(), &gm->player->transform());
}

// The level label sits in the race HUD (the gameplay window) and names the level; the win
// window's every-level line is wired and hidden until the last level is won.
TEST_F(GameSceneRun, TheHudNamesTheLevelAndTheWinWindowHoldsTheEveryLevelLine) {
    ASSERT_TRUE(gm->levelText && gm->everyLevelText);
    EXPECT_EQ(gm->levelText->text, "LEVEL 1");
    EXPECT_EQ(gm->levelText->GetComponentInParent<Tovra::TovraWindow>(), gm->windowGameplay.get());
    EXPECT_EQ(gm->everyLevelText->text, "You finished every level!");
    EXPECT_EQ(gm->everyLevelText->GetComponentInParent<Tovra::TovraWindow>(), gm->winWindow.get());
    EXPECT_FALSE(gm->everyLevelText->sceneObject().activeSelf());
    const int last = static_cast<int>(gm->levels.size());
    gm->LoadLevel(last);
    EXPECT_EQ(gm->levelText->text, "LEVEL " + std::to_string(last));
    gm->StartGame();
    gm->Finished(gm->player.get());
    EXPECT_TRUE(gm->everyLevelText->sceneObject().activeSelf());
}

// The scene lists every level, but a level is built when it is first played: start-up pays for
// one. A level file that is broken is reported, with its own position, when it is played.
TEST_F(GameSceneRun, OnlyTheLevelsPlayedAreBuilt) {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    ASSERT_GE(gm->levels.size(), 3u);
    EXPECT_NE(db.TemplateJson("levels/level01.json"), nullptr);
    for (size_t i = 1; i < gm->levels.size(); ++i) {
        EXPECT_FALSE(gm->levels[i].IsBuilt()) << gm->levels[i].path();
        EXPECT_EQ(db.TemplateJson(gm->levels[i].path()), nullptr) << gm->levels[i].path();
    }
    gm->LoadLevel(3);
    EXPECT_TRUE(engine::Log::Contains("Level 'Level 03' loaded!"));
    EXPECT_NE(db.TemplateJson("levels/level03.json"), nullptr);
    EXPECT_EQ(db.TemplateJson("levels/level02.json"), nullptr);
    for (const std::string& e : db.errors()) ADD_FAILURE() << e;

    const std::filesystem::path broken =
        std::filesystem::temp_directory_path() / ("gr-broken-level-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream(broken) << R"({"name": "Broken", "position": [1, 2]})";
    }
    db.MountFile("levels/broken.json", broken.string());
    gm->levels = {engine::TemplateRef::FromFile("levels/broken.json")};
    gm->LoadLevel(1);
    std::filesystem::remove(broken);
    EXPECT_EQ(gm->currentLevel.get(), nullptr);
    EXPECT_FALSE(gm->player || gm->ai);
    ASSERT_FALSE(db.errors().empty());
    EXPECT_EQ(db.errors()[0], "levels/broken.json: /position: expected [x, y, z], got [1,2]");
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "GameManager: level 1 has no template"));
    m_engine->Step(5, 1.0f / 60.0f);  // and the game carries on without a level
}

// A level holding a race manager of its own: made, that manager loaded the level again on its
// first frame, and so on for ever (437 loads a minute, memory climbing).
TEST_F(GameSceneRun, ALevelHoldingARaceManagerIsNotMadeAndLoadsNothingMore) {
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    db.MountFile("levels/hostile_manager.json", GR_FIXTURES_DIR "/hostile/game-manager-in-level.json");
    const engine::SceneObject* level = db.LoadTemplate("levels/hostile_manager.json");
    ASSERT_NE(level, nullptr);
    gm->levels = {engine::Ref<engine::SceneObject>(const_cast<engine::SceneObject*>(level))};
    engine::Log::Clear();
    gm->LoadLevel(1);
    m_engine->Step(30, 1.0f / 60.0f);

    EXPECT_EQ(m_engine->scene().FindObjectsOfType<GameManager>().size(), 1u) << "only the scene's own";
    EXPECT_EQ(gm->currentLevel.get(), nullptr);
    EXPECT_FALSE(engine::Log::Contains("Level 'Example' loaded!"));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error,
                                      "GameManager: level 'Example' holds parts of the game scene (above); it is "
                                      "not loaded"));
}

TEST_F(GameSceneRun, MainMenuStartControlStartsTheRace) {
    // Clicking the scene's own button, instead of calling StartGame, also tests how the button is
    // wired to the manager.
    engine::SceneObject* start = nullptr;
    for (auto* b : engine::Engine::Get().scene().FindObjectsOfType<engine::Button>())
        if (b->sceneObject().name == "Start Button") start = &b->sceneObject();
    ASSERT_NE(start, nullptr);
    start->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(gm->player->moving);
    EXPECT_TRUE(gm->inputEnabled());
    EXPECT_TRUE(gm->windowMainMenu->isClosedOrClosing());
    EXPECT_TRUE(gm->windowGameplay->isOpenedOrOpening());
    EXPECT_TRUE(gm->subWindowProgress->isOpenedOrOpening());
}

// The progress window is closed once the player is past its end, also when the race was decided
// while the window was still opening.
TEST_F(GameSceneRun, ProgressWindowStillOpeningClosesOnceFullyOpen) {
    gm->StartGame();
    ASSERT_EQ(gm->subWindowProgress->state(), Tovra::TovraWindowState::Opening);
    // Placing the player one unit past its end decides the race within two frames, while the
    // window is still opening. The +1 relies on the lane running towards positive z.
    engine::Vec3 p = gm->player->transform().position();
    gm->player->transform().SetPosition({p.x, p.y, gm->playerEndPosition->position().z + 1});
    m_engine->Step(2);
    EXPECT_TRUE(gm->raceFinished);
    EXPECT_EQ(gm->subWindowProgress->state(), Tovra::TovraWindowState::Opening);
    ASSERT_TRUE(
        RunUntil([&] { return gm->subWindowProgress->state() != Tovra::TovraWindowState::Opening; }, 5));
    m_engine->Step(1);  // the race manager sees it fully open on its next update
    EXPECT_TRUE(gm->subWindowProgress->isClosedOrClosing());
}

// The shipped hint: the first lead of the rival opens its window with the authored text; the
// player's first shot closes it, and the store remembers it under its own key.
TEST_F(GameSceneRun, TheRivalsFirstLeadShowsTheHintUntilThePlayerFires) {
    RivalLeadHint* hint = nullptr;
    for (auto* h : engine::Engine::Get().scene().FindObjectsOfType<RivalLeadHint>()) hint = h;
    ASSERT_TRUE(hint && hint->window && hint->label);
    EXPECT_EQ(hint->text, "Shoot near your rival to stop it!");
    gm->StartGame();
    ASSERT_TRUE(RunUntil([&] { return hint->showing(); }, 30)) << "the idle player's rival never led";
    EXPECT_TRUE(hint->window->isOpenedOrOpening());
    EXPECT_EQ(hint->label->text, hint->text);
    EXPECT_EQ(engine::KeyValueStore::GetString(RivalLeadHint::STORE_KEY), RivalLeadHint::SHOWN);
    EXPECT_FALSE(engine::KeyValueStore::HasKey("UserData")) << "the player record is not written by it";
    m_engine->Step(30);
    ASSERT_TRUE(hint->showing());
    const int shots = gm->player->shotsFired();
    gm->player->Shot();
    ASSERT_EQ(gm->player->shotsFired(), shots + 1);
    m_engine->Step(1);
    EXPECT_FALSE(hint->showing());
    EXPECT_TRUE(hint->window->isClosedOrClosing());
}

TEST_F(GameSceneRun, IdlePlayerLosesToTheFasterOpponent) {
    gm->StartGame();
    ASSERT_TRUE(RunUntil([&] { return gm->raceFinished; }, 90)) << "the race was never decided";
    EXPECT_TRUE(Has(engine::ProgressionStatus::Fail, "Level 1"));
    EXPECT_TRUE(gm->ai->win);
    // Below 1, the player had not yet reached its end marker when the race was decided.
    EXPECT_LT(gm->playerProgress, 1);
    EXPECT_FALSE(engine::KeyValueStore::HasKey("UserData")) << "a fail saves nothing";
    EXPECT_TRUE(gm->failWindow->isOpenedOrOpening());
}

// The finale as a player sees it: a level camera facing the wheel, numbers that read upright
// while the wheel turns, and a prompt that comes and goes.
TEST_F(GameSceneRun, TheFinaleFacesTheWheelWithUprightNumbersAndAsksToShootThem) {
    gm->StartGame();
    gm->ai->moving = false;
    ASSERT_TRUE(RunUntil([&] { return gm->raceFinished; }, 90)) << "the player never reached its end";
    const std::vector<FinaleHint*> hints = m_engine->scene().FindObjectsOfType<FinaleHint>();
    ASSERT_EQ(hints.size(), 1u);
    FinaleHint* hint = hints[0];
    ASSERT_TRUE(RunUntil([&] { return hint->showing(); }, 1)) << "no prompt";
    ASSERT_TRUE(hint->label);
    EXPECT_EQ(hint->label->text, "Shoot the numbers!");
    EXPECT_TRUE(hint->window->isOpenedOrOpening());

    ASSERT_TRUE(RunUntil([] { return !CameraManager::instance->IsChangingView(); }, 3));
    const engine::Vec3 look = CameraManager::instance->camera->forward();
    EXPECT_GT(look.z, 0.98f) << "looks down the course, level: " << look.x << " " << look.y << " " << look.z;

    const std::vector<BonusCircle*> wheels = m_engine->scene().FindObjectsOfType<BonusCircle>();
    ASSERT_EQ(wheels.size(), 1u);
    const engine::Vec3 wheelUp = wheels[0]->transform().up();
    int labels = 0;
    for (const engine::Ref<BonusPoint>& point : wheels[0]->bonusPoints) {
        ASSERT_TRUE(point);
        const engine::TextLabel* label = point->GetComponentInChildren<engine::TextLabel>(true);
        ASSERT_NE(label, nullptr);
        ++labels;
        EXPECT_GT(glm::dot(label->transform().up(), wheelUp), 0.999f) << "the " << point->value << " is tilted";
        // Still on its segment: away from the hub, turned with the point.
        const engine::Vec3 offset = label->transform().position() - wheels[0]->transform().position();
        const engine::Vec3 along = point->transform().rotation() * engine::Vec3(1, 0, 0);
        EXPECT_GT(glm::dot(glm::normalize(engine::Vec3(offset.x, offset.y, 0)), along), 0.9f);
    }
    EXPECT_EQ(labels, wheels[0]->partCount);

    ASSERT_TRUE(RunUntil([&] { return gm->player->win; }, 20));
    m_engine->Step(1);
    EXPECT_FALSE(hint->showing()) << "gone once the race is over";
}

TEST_F(GameSceneRun, PlayerAheadRunsIntoTheFinishAndWins) {
    gm->StartGame();
    gm->ai->moving = false;
    ASSERT_TRUE(RunUntil([&] { return gm->player->win; }, 90)) << "the player never reached Finish";
    EXPECT_TRUE(Has(engine::ProgressionStatus::Complete, "Level 1"));
    EXPECT_GE(gm->playerProgress, 1);
    EXPECT_GT(gm->pickedUpCoins, 0) << "the coins on the player's lane";
    EXPECT_EQ(gm->finishWindowText->text, "You get 0 coins") << "counted up once the window is up";
    EXPECT_EQ(gm->coinText->value(), gm->pickedUpCoins);
    EXPECT_FALSE(gm->subWindowProgress->isOpenedOrOpening()) << "closed once the player passed its end";
    EXPECT_EQ(gm->winWindow->state(), Tovra::TovraWindowState::Closed) << "opens after its delay";
    RunUntil([] { return false; }, 2.5f);
    EXPECT_EQ(gm->winWindow->state(), Tovra::TovraWindowState::Opened);
    EXPECT_EQ(gm->finishWindowText->text, "You get " + std::to_string(gm->pickedUpCoins) + " coins");
    engine::KeyValueStore::Reload();
    EXPECT_EQ(engine::KeyValueStore::GetString("UserData"),
              R"({"coins":)" + std::to_string(gm->pickedUpCoins) + R"(,"currentLevel":2})");
}

}  // namespace
}  // namespace e2e
