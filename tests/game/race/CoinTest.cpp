// Coins through the physics triggers: a coin touched by either racer counts for the record,
// sends one analytics event and disappears with a pop; the record reaches storage only at a save.
#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "game/common/PoolInstanceAutoDestroy.h"
#include "game/common/PoolManager.h"
#include "game/world/EffectManager.h"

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

// The pop is a pooled effect that goes back by itself: after the first pickups no new copy is made.
TEST_F(RaceTest, EveryPickedUpCoinPopsWhereItWasWithACopyFromTheEffectPool) {
    auto pop = std::make_unique<engine::SceneObject>("Pop");
    pop->AddComponent<PoolInstanceAutoDestroy>()->delayTime = 0.1f;
    engine->scene().CreateObject("Pools")->AddComponent<PoolManager>();
    auto* effects = engine->scene().CreateObject("Effects")->AddComponent<EffectManager>();
    effects->effectPrefabs = {{EffectType::CoinPop, pop.get()}};
    AddLevel("Level 1");
    AddBodies(true);
    Started();
    const Vec3 coins[] = {gm->currentLevel->transform().FindChild("Coin Racer")->position(),
                          gm->currentLevel->transform().FindChild("Coin Opponent")->position()};
    Frame(3);
    ASSERT_EQ(gm->pickedUpCoins, 2);

    auto& out = PoolManager::instance->prefabsByInstances;
    ASSERT_EQ(out.size(), 2u) << "one pop per coin";
    for (const Vec3& at : coins)
        EXPECT_EQ(std::count_if(out.begin(), out.end(),
                                [&](const auto& e) { return e.second.copy->transform().position() == at; }),
                  1);
    Frame(12);
    EXPECT_TRUE(out.empty()) << "the pops went back to the pool";

    engine::SceneObject* third = engine->scene().CreateObject("Coin");
    third->transform().SetPosition({0, 1, 30});
    gm->CoinPickedUp(third);
    EXPECT_EQ(gm->pickedUpCoins, 3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.begin()->second.copy->transform().position(), Vec3(0, 1, 30));
    EXPECT_EQ(PoolManager::instance->poolsByPrefabs.at(pop.get()).instances.size(), 1u)
        << "taken from the two free copies, none made";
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
