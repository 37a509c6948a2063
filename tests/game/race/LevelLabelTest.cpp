// The race HUD's level label follows the level loaded (numbers past the last replay the last),
// and the win window's every-level line shows only when the level won is the last one listed.
#include "RaceFixture.h"

namespace race_test {
namespace {

class LevelLabel : public RaceTest {
protected:
    engine::TextLabel* levelText = nullptr;
    engine::TextLabel* everyLevel = nullptr;

    /// Three levels, both labels wired, the first frame run with `forceLevel`.
    void Run(int forceLevel) {
        AddLevel("Level A");
        AddLevel("Level B");
        AddLevel("Level C");
        MakeManager(forceLevel);
        levelText = engine->scene().CreateObject("Level")->AddComponent<engine::TextLabel>();
        everyLevel = engine->scene().CreateObject("Every level")->AddComponent<engine::TextLabel>();
        everyLevel->sceneObject().SetActive(false);
        gm->levelText = levelText;
        gm->everyLevelText = everyLevel;
        Frame();
    }
    bool EveryLevelShown() const { return everyLevel->sceneObject().activeSelf(); }
    void Win() {
        gm->StartGame();
        gm->Finished(gm->player.get());
    }
};

TEST_F(LevelLabel, NamesTheLevelLoaded) {
    struct {
        int load;
        const char* text;
    } const cases[] = {{1, "LEVEL 1"}, {2, "LEVEL 2"}, {3, "LEVEL 3"}, {7, "LEVEL 3"}, {0, "LEVEL 1"}, {-2, "LEVEL 1"}};
    Run(2);
    EXPECT_EQ(levelText->text, "LEVEL 2") << "the first frame's level";
    for (const auto& c : cases) {
        gm->LoadLevel(c.load);
        EXPECT_EQ(levelText->text, c.text) << c.load;
        Frame();
    }
}

TEST_F(LevelLabel, StoredLevelPastTheLastShowsTheLastLevel) {
    Store(R"({"coins":0,"currentLevel":12})");
    Run(0);
    EXPECT_EQ(levelText->text, "LEVEL 3");
}

// Win the next-to-last level, then the last, then the last again as the rules replay it.
TEST_F(LevelLabel, EveryLevelLineShowsOnlyForAWinOfTheLastLevel) {
    Run(2);
    Win();
    EXPECT_FALSE(EveryLevelShown()) << "level 2 of 3 won";
    gm->NextLevel();
    Frame();
    EXPECT_EQ(levelText->text, "LEVEL 3");
    Win();
    EXPECT_TRUE(EveryLevelShown()) << "the last level won";
    EXPECT_EQ(finishText->text, "You get 0 coins") << "the coin line stays as it is";
    gm->NextLevel();
    Frame();
    EXPECT_EQ(levelText->text, "LEVEL 3") << "past the last, the last is replayed";
    EXPECT_EQ(gm->currentLevelIdx, 3);
    Win();
    EXPECT_TRUE(EveryLevelShown()) << "and winning it again says so again";
    gm->LoadLevel(1);
    Frame();
    Win();
    EXPECT_FALSE(EveryLevelShown()) << "a win of an earlier level hides the line again";
}

TEST_F(LevelLabel, ALevelListOfOneIsItsOwnLast) {
    AddLevel("Only");
    MakeManager(1);
    everyLevel = engine->scene().CreateObject("Every level")->AddComponent<engine::TextLabel>();
    everyLevel->sceneObject().SetActive(false);
    gm->everyLevelText = everyLevel;
    Frame();
    Win();
    EXPECT_TRUE(EveryLevelShown());
}

}  // namespace
}  // namespace race_test
