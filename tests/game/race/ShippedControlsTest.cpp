// The shipped game scene's win window control: it takes the player on to the next level, and the
// window it sits on goes away instead of staying over the new race.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/ui/tovra/TovraWindow.h"
#include "support/GameDataFolder.h"

namespace {

using Tovra::TovraWindowState;

TEST(ShippedControls, NextLevelControlClosesTheWinWindowAndStartsTheRace) {
    test::GameDataFolder data;
    engine::AssetDatabase::Get().Clear();
    engine::AssetDatabase::Get().ClearErrors();
    auto engine = std::make_unique<engine::Engine>();
    ASSERT_TRUE(engine::LoadSceneFile(engine->scene(), "scenes/game.json"));
    engine->Step(1);
    GameManager* gm = GameManager::instance.get();
    ASSERT_TRUE(gm && gm->player && gm->winWindow);

    gm->StartGame();
    gm->Finished(gm->player.get());
    engine->Step(3 * 60, 1.0f / 60);
    ASSERT_EQ(gm->winWindow->state(), TovraWindowState::Opened);

    engine::Button* next = nullptr;
    for (auto* b : engine->scene().FindObjectsOfType<engine::Button>())
        if (b->sceneObject().name == "Next Button") next = b;
    ASSERT_NE(next, nullptr);
    next->Click();
    EXPECT_EQ(gm->currentLevelIdx, std::min(2, static_cast<int>(gm->levels.size())));
    EXPECT_TRUE(gm->player->moving);
    engine->Step(3 * 60, 1.0f / 60);
    EXPECT_EQ(gm->winWindow->state(), TovraWindowState::Closed);
    EXPECT_TRUE(gm->windowGameplay->isOpenedOrOpening());
    engine.reset();
}

}  // namespace
