// Coins through the physics triggers: a coin touched by either racer counts for the record,
// sends one analytics event and disappears; the record reaches storage only at a save.
#include "RaceFixture.h"
#include "engine/core/Scene.h"

namespace race_test {
namespace {

TEST_F(RaceTest, EitherRacerPicksUpCoinsForTheRecord) {
    AddLevel("Level 1");
    AddBodies(true);
    Started();
    Frame(3);
    EXPECT_EQ(gm->pickedUpCoins, 2);
    EXPECT_EQ(User::instance().coins, 2);
    EXPECT_EQ(coinText->value(), 2);
    int events = 0;
    for (auto& e : engine::Analytics::Events())
        if (e.kind == engine::AnalyticsEvent::Kind::Design) {
            ++events;
            EXPECT_EQ(e.text, "CoinPickUp");
            EXPECT_EQ(e.value, 1.0f);
        }
    EXPECT_EQ(events, 2);
    EXPECT_EQ(engine->scene().Find("Coin Racer"), nullptr);
    EXPECT_EQ(engine->scene().Find("Coin Opponent"), nullptr);
    EXPECT_EQ(StoredOnDisk(), "<none>") << "coins are not saved on pick-up";
}

TEST_F(RaceTest, AddPickedUpCoinCountsIntoRunAndRecord) {
    Store(R"({"coins":10,"currentLevel":1})");
    AddLevel("Level 1");
    Started();
    gm->AddPickedUpCoin(3);
    EXPECT_EQ(gm->pickedUpCoins, 3);
    EXPECT_EQ(User::instance().coins, 13);
    EXPECT_EQ(coinText->value(), 13);
    ASSERT_FALSE(engine::Analytics::Events().empty());
    EXPECT_EQ(engine::Analytics::Events().back().value, 3.0f);
}

// A total at the end of the 32-bit range stays there: wrapping around would store a record
// deep in the negative (and signed overflow is undefined).
TEST_F(RaceTest, CoinTotalsStopAtTheEndsOfTheirRangeInsteadOfWrapping) {
    Store(R"({"coins":2147483646,"currentLevel":1})");
    AddLevel("Level 1");
    Started();
    gm->AddPickedUpCoin(5);
    EXPECT_EQ(User::instance().coins, 2147483647);
    gm->AddPickedUpCoin(2147483647);
    EXPECT_EQ(gm->pickedUpCoins, 2147483647);
    EXPECT_EQ(User::instance().coins, 2147483647);
    EXPECT_EQ(coinText->value(), 2147483647);
    gm->Quit();
    EXPECT_EQ(StoredOnDisk(), R"({"coins":2147483647,"currentLevel":1})");

    User::instance().coins = -2147483647;
    gm->AddPickedUpCoin(-5);
    EXPECT_EQ(User::instance().coins, -2147483647 - 1);
}

}  // namespace
}  // namespace race_test

namespace race_test {

// Closing the window is quitting: the coins of the run in progress are kept, the level is not
// advanced (only a finish does that), and a manager gone with its scene saves nothing more.
TEST_F(RaceTest, ClosingTheWindowMidRaceSavesTheCoinsPickedUpSoFar) {
    AddLevel("Level 1");
    AddBodies(true);
    Started();
    Frame(3);
    ASSERT_EQ(gm->pickedUpCoins, 2);
    ASSERT_EQ(StoredOnDisk(), "<none>") << "a coin alone saves nothing";
    engine::Application::NotifyExit();
    EXPECT_EQ(StoredOnDisk(), R"({"coins":2,"currentLevel":1})");

    engine.reset();  // the scene and its manager go
    User::instance().coins = 99;
    engine::Application::NotifyExit();
    EXPECT_EQ(StoredOnDisk(), R"({"coins":2,"currentLevel":1})");
}

}  // namespace race_test
