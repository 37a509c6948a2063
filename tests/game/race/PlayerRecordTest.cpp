// The player record: its stored text, reading back with missing, extra and wrong members, and
// the texts that give a new record; which level the first frame loads.
#include "RaceFixture.h"

namespace race_test {
namespace {

// Seeds the store with text, reads it through User and compares the values in memory, the log and
// the text left behind, then checks which level template GameManager loads from that record. Two
// tables drive parameterised tests, and single tests cover saving, logging and clamping. Text has
// to be stored before the first User::instance() or User::Load(), because a record already in
// memory is not read again. Level tests also add their templates before Started.
struct StoredCase {
    const char* name;
    const char* text;  // nullptr: no key at all
    int coins;
    int level;
    bool newUser;
};
// Failures name the row, not the bytes of the struct.
inline void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface is mixed in rather than TestWithParam, because RaceTest already brings the
// gtest Test base and a second one would make it ambiguous.
class StoredRecord : public RaceTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredRecord, LoadsOrStartsANewRecord) {
    const StoredCase& c = GetParam();
    // A null text leaves the key absent, which differs from the emptyText row, where the key
    // exists and holds nothing. Both must end as a new user.
    if (c.text) Store(c.text);
    const User& user = User::instance();
    EXPECT_EQ(user.coins, c.coins);
    EXPECT_EQ(user.currentLevel, c.level);
    // The values alone cannot tell a defaulted record from a replaced one: "{}" and "{coins:5"
    // both give 0 coins and level 1, but only the second logs a new user.
    EXPECT_EQ(engine::Log::Contains("UserData: new user"), c.newUser);
    EXPECT_EQ(Stored(), c.text ? c.text : "<none>") << "nothing is written before a save";
}

// A member of the wrong kind falls back by itself: "many" gives 0 coins and 2.5 gives level 1, and
// the record still counts as existing. Text that is valid JSON but not an object, such as null or
// [5,2], starts a new record just like text that does not parse.
INSTANTIATE_TEST_SUITE_P(
    User, StoredRecord,
    ::testing::Values(StoredCase{"both", R"({"coins":12,"currentLevel":4})", 12, 4, false},
                      StoredCase{"onlyCoins", R"({"coins":5})", 5, 1, false},
                      StoredCase{"extraMembers", R"({"name":"x","coins":3,"currentLevel":2,"skin":[1]})", 3,
                                 2, false},
                      StoredCase{"wrongKind", R"({"coins":"many","currentLevel":2.5})", 0, 1, false},
                      StoredCase{"emptyObject", "{}", 0, 1, false}, StoredCase{"null", "null", 0, 1, true},
                      StoredCase{"garbage", "{coins:5", 0, 1, true}, StoredCase{"array", "[5,2]", 0, 1, true},
                      StoredCase{"emptyText", "", 0, 1, true}, StoredCase{"absent", nullptr, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceTest, RecordIsWrittenCompactInMemberOrder) {
    User& user = User::instance();
    user.coins = 41;
    user.currentLevel = 3;
    User::SoftSave();
    EXPECT_EQ(Stored(), R"({"coins":41,"currentLevel":3})");
    EXPECT_EQ(StoredOnDisk(), "<none>") << "a soft save does not flush";
    user.coins = -2;
    User::HardSave();
    // The hard save both writes the changed record and flushes it, and the negative count goes out
    // unclamped.
    EXPECT_EQ(StoredOnDisk(), R"({"coins":-2,"currentLevel":3})");
}

TEST_F(RaceTest, GarbageIsOverwrittenAtTheNextSave) {
    Store("not json at all");
    EXPECT_EQ(User::instance().currentLevel, 1);
    // Loading left the bad text in place, so this save is what replaces it, with the defaults of
    // the new record.
    User::HardSave();
    EXPECT_EQ(StoredOnDisk(), R"({"coins":0,"currentLevel":1})");
}

TEST_F(RaceTest, EditorLogsTheStoredText) {
    engine::Application::SetIsEditor(true);
    Store(R"({"coins":1,"currentLevel":1})");
    User::Load();
    EXPECT_TRUE(engine::Log::Contains(R"(UserData:{"coins":1,"currentLevel":1})"));
    User::Load();  // already in memory: nothing read or logged again
    int lines = 0;
    // rfind with position 0 is a prefix test, and its bool adds 0 or 1. The new-user line has the
    // same prefix, so the count of 1 holds only because the stored text above is valid.
    for (auto& l : engine::Log::Lines()) lines += l.text.rfind("UserData:", 0) == 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(RaceTest, ReleaseBuildDoesNotLogTheStoredText) {
    Store(R"({"coins":1,"currentLevel":1})");
    User::Load();
    EXPECT_FALSE(engine::Log::Contains(R"(UserData:{"coins":1,"currentLevel":1})"));
}

TEST_F(RaceTest, FirstFrameWithAnEmptyStore) {
    AddLevel("Level 1");
    AddLevel("Level 2");
    Started(0);
    EXPECT_EQ(coinText->value(), 0);
    EXPECT_EQ(follower->target.get(), &gm->player->transform());
    EXPECT_EQ(gm->currentLevelIdx, 1);
    EXPECT_TRUE(engine::Log::Contains("UserData: new user"));
    EXPECT_TRUE(engine::Log::Contains("Current level: 1"));
    EXPECT_TRUE(engine::Log::Contains("Level 'Level 1' loaded!"));
    EXPECT_TRUE(engine::Analytics::IsInitialized());
    EXPECT_FALSE(input->IsEnabled());
    EXPECT_EQ(gm->player->sceneObject().name, "Racer") << "the racer tagged Player, not the first one";
    EXPECT_EQ(gm->ai->sceneObject().name, "Opponent");
}

// Level numbers count from 1 here, both in the record and in GameManager, so loaded is one more
// than the index into a list of names.
struct LevelCase {
    const char* name;
    int forceLevel;
    int storedLevel;
    int loaded;
};
// Failures name the row, not the bytes of the struct.
inline void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << c.name;
}

class FirstLevel : public RaceTest, public ::testing::WithParamInterface<LevelCase> {};

// forceLevel 1 or more wins over the record; 0 or less loads the stored level, clamped to the
// templates there are (no wrap-around).
TEST_P(FirstLevel, FollowsForceLevelAndTheRecord) {
    const LevelCase& c = GetParam();
    Store(R"({"coins":0,"currentLevel":)" + std::to_string(c.storedLevel) + "}");
    AddLevel("Level A");
    AddLevel("Level B");
    AddLevel("Level C");
    Started(c.forceLevel);
    EXPECT_EQ(gm->currentLevelIdx, c.loaded);
    // The log shows the number in the record, not the level chosen: the storedPastTheLast row logs
    // 9 while template 3 is loaded.
    EXPECT_TRUE(engine::Log::Contains("Current level: " + std::to_string(c.storedLevel)));
    const std::string names[] = {"Level A", "Level B", "Level C"};
    EXPECT_TRUE(engine::Log::Contains("Level '" + names[c.loaded - 1] + "' loaded!"));
}

// With three templates, a forced 7 and a stored 9 both clamp to 3, and a stored 0 clamps to 1.
INSTANTIATE_TEST_SUITE_P(
    GameManager, FirstLevel,
    ::testing::Values(LevelCase{"forcedOverStored", 1, 3, 1}, LevelCase{"forcedTwo", 2, 1, 2},
                      LevelCase{"forcedPastTheLast", 7, 1, 3}, LevelCase{"storedWhenZero", 0, 2, 2},
                      LevelCase{"storedWhenNegative", -1, 3, 3}, LevelCase{"storedPastTheLast", 0, 9, 3},
                      LevelCase{"storedZero", 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored level past the last template plays the last one, and finishing it stores its number
// plus one again.
TEST_F(RaceTest, StoredLevelPastTheLastTemplate) {
    Store(R"({"coins":4,"currentLevel":9})");
    AddLevel("Level A");
    AddLevel("Level B");
    Started(0);
    EXPECT_EQ(gm->currentLevelIdx, 2);
    gm->StartGame();
    gm->Finished(gm->player.get());
    EXPECT_EQ(StoredOnDisk(), R"({"coins":4,"currentLevel":3})");
}

TEST_F(RaceTest, LoadLevelClampsLowNumbersToTheFirst) {
    AddLevel("Level A");
    AddLevel("Level B");
    Started(2);
    for (int lvl : {0, -4}) {
        // Without clearing, the pass for -4 would find the line logged by the start-up or by the
        // pass for 0.
        engine::Log::Clear();
        gm->LoadLevel(lvl);
        EXPECT_EQ(gm->currentLevelIdx, 1);
        EXPECT_TRUE(engine::Log::Contains("Level 'Level A' loaded!"));
        // Destruction of the replaced level waits for the end of a frame, so this lets it finish
        // before the next load.
        Frame();
    }
}

TEST_F(RaceTest, LoadLevelResetsTheRunAndFindsTheMarkers) {
    // The four z values are the player's begin and end, then the opponent's. They all differ, so a
    // marker picked up for the wrong lane shows in the checks below.
    AddLevel("Level A", {5, 95, 10, 90});
    Started();
    gm->StartGame();
    PlaceAt(gm->player.get(), 95);
    Frame();
    ASSERT_TRUE(gm->raceFinished);
    // Reaching the end does not itself set win, so it is set here to make the later check for
    // false prove a reset.
    gm->player->Win();
    gm->LoadLevel(1);
    EXPECT_FALSE(gm->raceFinished);
    EXPECT_FALSE(gm->player->win);
    EXPECT_FALSE(input->IsEnabled());
    EXPECT_EQ(gm->aiBeginPosition->position().z, 10);
    EXPECT_EQ(gm->aiEndPosition->position().z, 90);
    EXPECT_EQ(gm->playerEndPosition->position().z, 95);
    EXPECT_EQ(gm->currentLevel->name, "Level A");
}

}  // namespace
}  // namespace race_test
