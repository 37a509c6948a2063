// The race spine: progress along either lane direction, the once-per-run decision with its tie
// rule, the fail and finish sequences and what each saves.
#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "game/world/World.h"

namespace race_test {
namespace {

using engine::ProgressionStatus;

// One row: `begin` and `end` are the z of the lane markers, `z` is where the player is put, and
// `expected` is the fraction of the lane covered, from 0 to 1.
struct ProgressCase {
    const char* name;
    float begin, end, z, expected;
};
// Failures name the row, not the bytes of the struct.
inline void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name << ": markers " << c.begin << ".." << c.end << ", z " << c.z;
}

class Progress : public RaceTest, public ::testing::WithParamInterface<ProgressCase> {};

// Expects (z - begin) / (end - begin), clamped to 0..1. From 100 to 0 at z 25 that is -75 / -100 =
// 0.75, so the sign of the lane direction cancels out.
TEST_P(Progress, IsTheClampedInverseInterpolationOfWorldZ) {
    const ProgressCase& p = GetParam();
    // Both lanes get the row's markers, in the order of the fields of Lanes: player begin and end,
    // then AI begin and end.
    AddLevel("Level 1", {p.begin, p.end, p.begin, p.end});
    Started();
    // Comes after the first frame because gm->player is only looked up once the manager has loaded
    // its level. GetProgress is then called directly, so no further frame is needed.
    PlaceAt(gm->player.get(), p.z);
    EXPECT_FLOAT_EQ(
        gm->GetProgress(gm->player.get(), gm->playerBeginPosition.get(), gm->playerEndPosition.get()),
        p.expected);
}

// The rows cover both directions, both clamps and a lane of zero length, where the division has no
// meaning and the result must be 0 even for a racer beyond the markers. The row name becomes part
// of the test name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(GameManager, Progress,
                         ::testing::Values(ProgressCase{"AlongPlusZ", 0, 100, 25, 0.25f},
                                           ProgressCase{"AlongMinusZ", 100, 0, 25, 0.75f},
                                           ProgressCase{"BehindTheStart", 0, 100, -5, 0},
                                           ProgressCase{"PastTheEnd", 0, 100, 140, 1},
                                           ProgressCase{"MinusZOnNegativeValues", -20, -60, -50, 0.75f},
                                           ProgressCase{"EqualMarkers", 30, 30, 30, 0},
                                           ProgressCase{"EqualMarkersPastThem", 30, 30, 45, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceTest, MissingRacerHasNoProgress) {
    AddLevel("Level 1");
    Started();
    EXPECT_EQ(gm->GetProgress(nullptr, gm->playerBeginPosition.get(), gm->playerEndPosition.get()), 0);
}

// With the default lanes of 0 to 100, z 40 and 50 give 0.4 and 0.5. StartGame is not called: the
// manager refreshes progress, sliders and place text every frame, even before the race starts.
TEST_F(RaceTest, PlaceTextAndProgressFollowTheRacers) {
    AddLevel("Level 1");
    Started();
    PlaceAt(gm->player.get(), 40);
    PlaceAt(gm->ai.get(), 50);
    Frame();
    EXPECT_FLOAT_EQ(gm->playerProgress, 0.4f);
    EXPECT_FLOAT_EQ(gm->aiProgress, 0.5f);
    EXPECT_FLOAT_EQ(playerSlider->value, 0.4f);
    EXPECT_FLOAT_EQ(aiSlider->value, 0.5f);
    EXPECT_EQ(placeText->text, "2");
    PlaceAt(gm->player.get(), 50);
    Frame();
    EXPECT_EQ(placeText->text, "1") << "a tie shows 1";
    EXPECT_FALSE(gm->raceFinished);
}

// Both progress values come out as exactly 1 (120 / 100 is clamped), so this is the tie case of
// the decision, which must not count as a fail.
TEST_F(RaceTest, BothAtTheirEndsInTheSameFramePlayerWins) {
    AddLevel("Level 1");
    Started();
    gm->StartGame();
    PlaceAt(gm->player.get(), 100);
    PlaceAt(gm->ai.get(), 120);  // further, but progress is clamped to 1
    Frame();
    EXPECT_TRUE(gm->raceFinished);
    EXPECT_EQ(Count(ProgressionStatus::Fail), 0);
    EXPECT_FALSE(gm->ai->win);
    // The bonus keeps both racers running and the input on.
    EXPECT_TRUE(gm->player->moving);
    EXPECT_TRUE(gm->ai->moving);
    EXPECT_TRUE(input->IsEnabled());

    // Puts the player back at 0.1 while the opponent is still at its end. Evaluated afresh, this
    // would be a lost race, so a fail here would mean the decision was taken twice.
    PlaceAt(gm->player.get(), 10);
    Frame();
    EXPECT_EQ(Count(ProgressionStatus::Fail), 0) << "decided once per run";
}

// The player stands at 0.8 and the opponent at 1. The decision is made inside the frame, which
// must run the whole fail sequence: stop both racers, put the opponent in its win pose, switch the
// input off and send one Fail event.
TEST_F(RaceTest, OpponentAheadAtItsEndFailsTheRunAndSavesNothing) {
    AddLevel("Level 1");
    Started();
    gm->StartGame();
    gm->AddPickedUpCoin(2);
    PlaceAt(gm->player.get(), 80);
    PlaceAt(gm->ai.get(), 100);
    // Set beforehand so that the check below proves the fail sequence clears it, rather than
    // finding it false by default.
    gm->ai->falled = true;
    Frame();
    EXPECT_TRUE(gm->raceFinished);
    EXPECT_TRUE(HasProgression(ProgressionStatus::Fail, "Level 1"));
    EXPECT_FALSE(gm->player->moving);
    EXPECT_FALSE(gm->ai->moving);
    EXPECT_TRUE(gm->ai->win);
    EXPECT_FALSE(gm->ai->falled);
    EXPECT_EQ(gm->ai->animator->GetInteger("State"), static_cast<int>(Character::State::Win));
    EXPECT_TRUE(gm->ai->animator->GetBool("Win"));
    EXPECT_FALSE(input->IsEnabled());
    // StoredOnDisk reloads the store first, so the two coins held only in memory do not show up
    // here.
    EXPECT_EQ(StoredOnDisk(), "<none>");

    // The player reaching its end later changes nothing.
    PlaceAt(gm->player.get(), 100);
    Frame();
    EXPECT_EQ(Count(ProgressionStatus::Fail), 1);

    // The coins of the failed run reach storage at the next save.
    gm->Quit();
    // The level is still 1: a failed run keeps its coins but does not advance.
    EXPECT_EQ(StoredOnDisk(), R"({"coins":2,"currentLevel":1})");
    EXPECT_TRUE(engine::Application::quitRequested());
}

// Finished takes the character that arrived and acts only for the player. The second level gives a
// wrong advance somewhere to go, so it would show in currentLevelIdx.
TEST_F(RaceTest, FinishedByTheOpponentIsIgnored) {
    AddLevel("Level 1");
    AddLevel("Level 2");
    Started();
    gm->StartGame();
    gm->Finished(gm->ai.get());
    EXPECT_EQ(Count(ProgressionStatus::Complete), 0);
    EXPECT_EQ(gm->currentLevelIdx, 1);
    EXPECT_TRUE(gm->ai->moving);
    EXPECT_FALSE(gm->ai->win);
    EXPECT_EQ(StoredOnDisk(), "<none>");
}

TEST_F(RaceTest, FinishedByThePlayerWinsAdvancesAndSaves) {
    AddLevel("Level 1");
    AddLevel("Level 2");
    Started();
    gm->StartGame();
    // Seven separate pickups of one coin, so the text and the saved record must show the sum and
    // not the last amount.
    for (int i = 0; i < 7; ++i) gm->AddPickedUpCoin(1);
    gm->Finished(gm->player.get());
    EXPECT_TRUE(HasProgression(ProgressionStatus::Complete, "Level 1"));
    EXPECT_EQ(finishText->text, "You get 7 coins");
    EXPECT_FALSE(gm->player->moving);
    EXPECT_FALSE(gm->ai->moving);
    EXPECT_TRUE(gm->player->win);
    EXPECT_FALSE(input->IsEnabled());
    // The index counts from 1 and moves on in Finished itself, before NextLevel is called, so the
    // record saved at the finish already names level 2.
    EXPECT_EQ(gm->currentLevelIdx, 2);
    EXPECT_EQ(StoredOnDisk(), R"({"coins":7,"currentLevel":2})");

    // From here gm->player is the racer of the new level, which is why `moving` is true and `win`
    // is false again. The frame is needed before the last check, as the old level is destroyed
    // only at the frame's end.
    gm->NextLevel();
    Frame();
    EXPECT_TRUE(engine::Log::Contains("Level 'Level 2' loaded!"));
    EXPECT_TRUE(HasProgression(ProgressionStatus::Start, "Level 2"));
    EXPECT_EQ(gm->pickedUpCoins, 0);
    EXPECT_TRUE(gm->player->moving) << "the next level starts at once";
    EXPECT_EQ(follower->target.get(), &gm->player->transform());
    EXPECT_FALSE(gm->player->win);
    EXPECT_EQ(engine->scene().Find("Level 1"), nullptr) << "the old level is destroyed";
}

TEST_F(RaceTest, StartGameSetsEverythingMovingAndInvokesTheEvent) {
    AddLevel("Level 1");
    Started();
    // Loading a level leaves the input off and the racers still; StartGame is what releases both.
    EXPECT_FALSE(input->IsEnabled());
    EXPECT_FALSE(gm->player->moving);
    int started = 0;
    gm->onGameStarted.AddListener([&] { ++started; });
    // Written directly to give the counter a leftover value that StartGame has to reset.
    gm->pickedUpCoins = 4;
    gm->StartGame();
    EXPECT_TRUE(HasProgression(ProgressionStatus::Start, "Level 1"));
    EXPECT_TRUE(input->IsEnabled());
    EXPECT_EQ(input->controlledCharacter.get(), gm->player.get());
    EXPECT_TRUE(gm->player->moving);
    EXPECT_TRUE(gm->ai->moving);
    EXPECT_EQ(gm->pickedUpCoins, 0);
    EXPECT_EQ(started, 1);
}

// A level that lacks a piece of its contract is an authoring error: it is reported when loaded
// and the start control leaves everything as it was.
struct IncompleteLevelCase {
    const char* name;
    // Breaks one part of the level template. It is a plain function pointer, so the lambdas in the
    // rows cannot capture anything.
    void (*spoil)(engine::SceneObject& root);
    // The exact words the error message uses for the missing piece, including any quotation marks.
    const char* lacks;
};
// Failures name the row, not the bytes of the struct.
inline void PrintTo(const IncompleteLevelCase& c, std::ostream* out) {
    *out << c.name;
}

class IncompleteLevel : public RaceTest, public ::testing::WithParamInterface<IncompleteLevelCase> {};

TEST_P(IncompleteLevel, IsReportedAndDoesNotStart) {
    // The template must be spoiled before Started, since the manager loads and checks its level
    // during the first frame.
    GetParam().spoil(*AddLevel("Level 1"));
    Started();
    EXPECT_TRUE(engine::Log::Contains(
        engine::LogLevel::Error,
        std::string("GameManager: level 'Level 1' lacks ") + GetParam().lacks + "; it does not start"));
    int started = 0;
    gm->onGameStarted.AddListener([&] { ++started; });
    gm->StartGame();
    EXPECT_EQ(Count(ProgressionStatus::Start), 0);
    EXPECT_FALSE(input->IsEnabled());
    EXPECT_EQ(started, 0);
    // Walks the characters of the level itself instead of gm->player and gm->ai, which an
    // incomplete level cannot be relied on to fill.
    for (Character* c : gm->currentLevel->GetComponentsInChildren<Character>(true)) EXPECT_FALSE(c->moving);
}

// Renames the marker instead of removing it, so only the lookup by name fails. `child` must be a
// direct child of the root, as the result is used without a null check.
void RenameChild(engine::SceneObject& root, const char* child) {
    root.transform().FindChild(child)->sceneObject().name = "Marker";
}
// The racers sit one level deeper than the markers, under "Course", hence a path here and a plain
// child name above.
engine::SceneObject& Racer(engine::SceneObject& root, const char* name) {
    return root.transform().FindPath(std::string("Course/") + name)->sceneObject();
}

INSTANTIATE_TEST_SUITE_P(
    GameManager, IncompleteLevel,
    ::testing::Values(
        IncompleteLevelCase{"NoPlayerTag", [](engine::SceneObject& r) { Racer(r, "Racer").tag = "Untagged"; },
                            R"(a racer tagged "Player")"},
        IncompleteLevelCase{"InactiveOpponent",
                            [](engine::SceneObject& r) { Racer(r, "Opponent").SetActive(false); },
                            "an opponent"},
        IncompleteLevelCase{"NoBeginPlayer", [](engine::SceneObject& r) { RenameChild(r, "Begin Player"); },
                            R"("Begin Player")"},
        IncompleteLevelCase{"NoEndPlayer", [](engine::SceneObject& r) { RenameChild(r, "End Player"); },
                            R"("End Player")"},
        IncompleteLevelCase{"NoBeginAI", [](engine::SceneObject& r) { RenameChild(r, "Begin AI"); },
                            R"("Begin AI")"},
        IncompleteLevelCase{"NoEndAI", [](engine::SceneObject& r) { RenameChild(r, "End AI"); },
                            R"("End AI")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceTest, RestartSavesAndReloadsKeepingTheRecord) {
    AddLevel("Level 1");
    Started();
    gm->AddPickedUpCoin(3);
    int loads = 0;
    // Stands in for the real scene load: it counts the calls and reports success without building
    // anything.
    engine->SetSceneLoader([&](engine::Scene&, int index) {
        EXPECT_EQ(index, 0);
        ++loads;
        return true;
    });
    gm->Restart();
    EXPECT_TRUE(HasProgression(ProgressionStatus::Undefined, "Restart Level 1"));
    // Checked before the next frame, so the save has to happen within Restart and not as part of
    // the reload.
    EXPECT_EQ(StoredOnDisk(), R"({"coins":3,"currentLevel":1})");
    Frame();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(User::instance().coins, 3) << "the record lives across reloads";
}

// A tool's level choice (the simulator's --level-file) survives RESTART's scene reload: the
// manager of the reloaded scene plays the chosen level, not the scene's own.
TEST_F(RaceTest, ALevelOverrideIsKeptByTheManagerOfTheReloadedScene) {
    engine::SceneObject* shipped = AddLevel("Shipped");
    engine::SceneObject* chosen = AddLevel("Chosen");
    Started();
    // Called after the first manager has loaded its level, so only the manager made by the reload
    // can pick it up. The override outlives the scene, which is why TearDown clears it.
    GameManager::OverrideLevels({engine::Ref<engine::SceneObject>(chosen)}, 1);
    engine->SetSceneLoader([&](engine::Scene& scene, int) {
        GameManager* fresh = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        // The new manager is given only the shipped level, so playing "Chosen" can come from
        // nothing but the override.
        fresh->levels = {engine::Ref<engine::SceneObject>(shipped)};
        fresh->forceLevel = 1;
        return true;
    });
    gm->Restart();
    Frame(2);
    // The reload replaces the manager, so the test goes through the static instance and leaves
    // `gm` alone.
    const GameManager* reloaded = GameManager::instance.get();
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->currentLevel.get(), nullptr);
    EXPECT_NE(reloaded->currentLevel->name.find("Chosen"), std::string::npos) << reloaded->currentLevel->name;
    ASSERT_EQ(reloaded->levels.size(), 1u);
    EXPECT_EQ(reloaded->levels[0].get(), chosen);
}

// NEXT LEVEL is a click, run before the frame's physics steps, and destruction waits for the
// frame's end: the old level must already be out of the world for those steps.
TEST_F(RaceTest, ALoadedLevelLeavesOnlyItsOwnRacersInTheWorldAtOnce) {
    AddLevel("Level 1");
    Started();
    // Kept before NextLevel replaces currentLevel. No frame runs after that, so the old object
    // still exists and can be asked whether it is active.
    engine::SceneObject* old = gm->currentLevel.get();
    ASSERT_EQ(World::characters.size(), 2u);
    gm->NextLevel();
    EXPECT_FALSE(old->activeSelf());
    EXPECT_EQ(World::characters.size(), 2u);
    // The count alone would also be 2 if the old racers had stayed and the new ones were missing,
    // so each entry is compared with the manager's current pair.
    for (Character* c : World::characters)
        EXPECT_TRUE(c == gm->player.get() || c == gm->ai.get())
            << c->sceneObject().name << " of the old level";
}

TEST_F(RaceTest, StopCharactersStopsBoth) {
    AddLevel("Level 1");
    Started();
    gm->StartGame();
    gm->StopCharacters();
    EXPECT_FALSE(gm->player->moving);
    EXPECT_FALSE(gm->ai->moving);
}

}  // namespace
}  // namespace race_test
