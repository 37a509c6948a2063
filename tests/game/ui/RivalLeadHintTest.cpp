// The rival-lead hint: it shows the first time the rival leads a race by more than its threshold,
// goes after its time (real time) or when the race ends, and shows once per record: not again in
// a reloaded scene or a new process on the same data folder, and never from a store that holds
// something else under its key, could not be read, or cannot keep its mark.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/AtomicFile.h"
#include "engine/services/DataFolder.h"
#include "engine/ui/TextLabel.h"
#include "game/race/RaceFixture.h"
#include "game/ui/RivalLeadHint.h"

namespace race_test {
namespace {

constexpr const char* TEXT = "Shoot near your rival to stop it!";

class Hint : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        AddLevel("Level 1");
    }
    void TearDown() override {
        engine::AtomicFile::SetFailPointForTests(engine::AtomicFile::FailPoint::None);
        engine::Time::SetTimeScale(1);
        RaceTest::TearDown();
    }

    /// A hint as the game scene authors it (a second one stands for the hint of a reloaded scene).
    RivalLeadHint* AddHint() {
        engine::SceneObject* o = engine->scene().CreateObject("Rival Lead Hint");
        auto* hint = o->AddComponent<RivalLeadHint>();
        hint->label = o->AddComponent<engine::TextLabel>();
        hint->text = TEXT;
        hint->leadThreshold = 0.02f;
        hint->showSeconds = 1;
        return hint;
    }
    /// The race of the first level started, both racers at their lanes' start.
    void Race() {
        Started();
        gm->StartGame();
        Frame();
    }
    /// The rival `ahead` of the player, in shares of the 100-unit lanes; a few frames run.
    void RivalAhead(float ahead) {
        PlaceAt(gm->player.get(), 20);
        PlaceAt(gm->ai.get(), 20 + ahead * 100);
        Frame(2);
    }
    static std::string Mark() { return engine::KeyValueStore::GetString(RivalLeadHint::STORE_KEY, "<none>"); }
    static std::string MarkOnDisk() {
        engine::KeyValueStore::Reload();
        return Mark();
    }
    static std::filesystem::path StoreFile() {
        return std::filesystem::path(engine::DataFolder::Path()) / "prefs.json";
    }
};

TEST_F(Hint, ShowsOnlyWhenTheRivalLeadsARaceByMoreThanTheThreshold) {
    RivalLeadHint* hint = AddHint();
    Started();
    PlaceAt(gm->ai.get(), 50);
    Frame(3);
    EXPECT_FALSE(hint->showing()) << "not on the menu, before the race";
    gm->StartGame();
    for (float ahead : {-0.2f, 0.0f, 0.01f, 0.02f}) {
        RivalAhead(ahead);
        EXPECT_FALSE(hint->showing()) << ahead;
    }
    EXPECT_EQ(Mark(), "<none>");
    RivalAhead(0.03f);
    EXPECT_TRUE(hint->showing());
    EXPECT_EQ(hint->label->text, TEXT);
    EXPECT_TRUE(engine::Log::Contains("RivalLeadHint: shown"));
    EXPECT_EQ(MarkOnDisk(), RivalLeadHint::SHOWN) << "remembered on disk before it shows";
    EXPECT_EQ(StoredOnDisk(), "<none>") << "the player record is not touched";
}

// Its time is real time: slow motion while the player aims does not keep it up longer.
TEST_F(Hint, GoesAfterItsRealTimeOrWhenTheRaceEnds) {
    struct Case {
        const char* name;
        float timeScale;
        bool endRace;  // the rival reaches its end: the race is lost
    } const cases[] = {{"its time", 1, false}, {"its time in slow motion", 0.25f, false}, {"the race ends", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::KeyValueStore::DeleteKey(RivalLeadHint::STORE_KEY);
        RivalLeadHint* hint = AddHint();
        if (!gm) Race();
        gm->LoadLevel(1);
        gm->StartGame();
        RivalAhead(0.1f);
        ASSERT_TRUE(hint->showing());
        engine::Time::SetTimeScale(c.timeScale);
        if (c.endRace) {
            PlaceAt(gm->ai.get(), 100);
            Frame(2);
            EXPECT_TRUE(gm->raceFinished);
            EXPECT_FALSE(hint->showing());
        } else {
            Frame(50);  // 0.83 s
            EXPECT_TRUE(hint->showing());
            Frame(12);  // 1.03 s
            EXPECT_FALSE(hint->showing());
        }
        engine::Time::SetTimeScale(1);
        // Gone for good: the rival leading again brings nothing back.
        RivalAhead(0.2f);
        EXPECT_FALSE(hint->showing());
        hint->sceneObject().SetActive(false);
    }
}

// Authored values that are not numbers: a threshold never met, a time already over.
TEST_F(Hint, ValuesThatAreNotNumbersNeverShowItOrEndItAtOnce) {
    const float nan = std::nanf("");
    RivalLeadHint* hint = AddHint();
    hint->leadThreshold = nan;
    Race();
    RivalAhead(0.5f);
    EXPECT_FALSE(hint->showing());
    EXPECT_EQ(Mark(), "<none>");
    hint->sceneObject().SetActive(false);
    RivalLeadHint* brief = AddHint();
    brief->showSeconds = nan;
    RivalAhead(0.5f);
    EXPECT_FALSE(brief->showing()) << "up for no time at all";
    EXPECT_TRUE(engine::Log::Contains("RivalLeadHint: shown"));
}

TEST_F(Hint, ShowsOncePerRecordNotInAReloadedSceneNorANewProcess) {
    RivalLeadHint* first = AddHint();
    Race();
    RivalAhead(0.1f);
    ASSERT_TRUE(first->showing());
    Frame(70);
    // Restart reloads the scene: a new hint, the same store in memory.
    RivalLeadHint* reloaded = AddHint();
    gm->LoadLevel(1);
    gm->StartGame();
    RivalAhead(0.1f);
    EXPECT_FALSE(reloaded->showing());
    // A new process on the same data folder reads the store from disk.
    engine::KeyValueStore::Reload();
    User::ResetForTests();
    RivalLeadHint* nextProcess = AddHint();
    gm->LoadLevel(1);
    gm->StartGame();
    RivalAhead(0.1f);
    EXPECT_FALSE(nextProcess->showing());
    int shown = 0;
    for (const auto& line : engine::Log::Lines()) shown += line.text == "RivalLeadHint: shown";
    EXPECT_EQ(shown, 1);
}

TEST_F(Hint, NeverFromAStoreThatHoldsSomethingElseUnderItsKey) {
    for (const char* stored : {"", "no", "0", "{", "shown\n", "\xff"}) {
        SCOPED_TRACE(stored);
        engine::KeyValueStore::SetString(RivalLeadHint::STORE_KEY, stored);
        RivalLeadHint* hint = AddHint();
        if (!gm) Race();
        gm->LoadLevel(1);
        gm->StartGame();
        RivalAhead(0.1f);
        EXPECT_FALSE(hint->showing());
        EXPECT_EQ(Mark(), stored) << "left as it was";
        hint->sceneObject().SetActive(false);
    }
}

// A store that could not be read at start was someone's: the hint counts as seen and the record's
// next save keeps it so.
TEST_F(Hint, NeverFromAStoreThatCouldNotBeRead) {
    std::ofstream(StoreFile()) << "{\"UserData\": \"{\\\"coins\\\":3,";
    engine::KeyValueStore::Reload();
    RivalLeadHint* hint = AddHint();
    Race();
    RivalAhead(0.1f);
    EXPECT_FALSE(hint->showing());
    User::HardSave();
    EXPECT_EQ(MarkOnDisk(), RivalLeadHint::SHOWN);
}

// A mark it cannot keep would bring the hint back at every start: it is not shown, and not tried
// again in this process.
TEST_F(Hint, NeverWhenItsMarkCannotBeSaved) {
    RivalLeadHint* hint = AddHint();
    Race();
    engine::AtomicFile::SetFailPointForTests(engine::AtomicFile::FailPoint::Open);
    RivalAhead(0.1f);
    EXPECT_FALSE(hint->showing());
    EXPECT_TRUE(engine::Log::Contains("RivalLeadHint: its mark could not be saved; the hint is not shown"));
    engine::AtomicFile::SetFailPointForTests(engine::AtomicFile::FailPoint::None);
    RivalLeadHint* reloaded = AddHint();
    gm->LoadLevel(1);
    gm->StartGame();
    RivalAhead(0.1f);
    EXPECT_FALSE(reloaded->showing());
}

}  // namespace
}  // namespace race_test
