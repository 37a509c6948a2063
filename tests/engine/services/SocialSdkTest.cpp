/*
 * Exercises the start-up contract of the social SDK: Init only queues a request, a later frame
 * completes it and runs its callback, and activation counts only once that has succeeded.
 * SocialSdk is used through static calls, so the tests depend on the base fixture's SetUp to reset
 * its state. Callbacks append to a shared list of strings, which lets a test compare both what ran
 * and in what order. Most tests step the SDK by calling OnFrame themselves, while the last one
 * goes through Engine::Frame.
 */
#include "TempDataFolder.h"
#include "engine/core/Engine.h"

using engine::LogLevel;
using engine::SocialSdk;

namespace {

class SocialSdkTest : public TempDataFolder {
protected:
    std::vector<std::string> calls;
};

// The start-up the game's social component performs: activate when ready, else log.
TEST_F(SocialSdkTest, InitCompletesAtTheNextFrameNotInsideInit) {
    SocialSdk::Init(
        [this] {
            // Success and failure arrive through the same callback, so IsInitialized must already
            // hold the outcome when the callback runs.
            calls.push_back(SocialSdk::IsInitialized() ? "init ok" : "init failed");
            if (SocialSdk::IsInitialized()) SocialSdk::ActivateApp();
        },
        [this](bool shown) { calls.push_back(shown ? "shown" : "hidden"); });
    EXPECT_FALSE(SocialSdk::IsInitialized());
    EXPECT_TRUE(calls.empty());

    SocialSdk::OnFrame();
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(calls, std::vector<std::string>{"init ok"});
    EXPECT_EQ(SocialSdk::ActivationCount(), 1);

    SocialSdk::OnFrame();
    EXPECT_EQ(calls.size(), 1u);  // each Init completes once

    // The flag reaches the second Init callback unchanged: false is recorded as "hidden" and true
    // as "shown".
    SocialSdk::SimulateHideGameForTests(false);
    SocialSdk::SimulateHideGameForTests(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"init ok", "hidden", "shown"}));
}

TEST_F(SocialSdkTest, SeveralInitsCompleteInOrderAndAnInitInsideACallbackWaitsAFrame) {
    SocialSdk::Init([this] { calls.push_back("a"); }, nullptr);
    SocialSdk::Init(
        [this] {
            calls.push_back("b");
            // Queued while OnFrame is still completing "a" and "b", so it must not join that
            // batch; "c" appears only after the second OnFrame.
            SocialSdk::Init([this] { calls.push_back("c"); }, nullptr);
        },
        nullptr);
    SocialSdk::OnFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    SocialSdk::OnFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SocialSdkTest, AFailedInitStillCallsBackAndActivationIsIgnored) {
    SocialSdk::SimulateInitFailureForTests(true);
    bool called = false;
    SocialSdk::Init([&] { called = true; }, nullptr);
    // The callback has to run on failure too, because start-up code waiting for it learns the
    // outcome only there.
    SocialSdk::OnFrame();
    EXPECT_TRUE(called);
    EXPECT_FALSE(SocialSdk::IsInitialized());
    SocialSdk::ActivateApp();
    EXPECT_EQ(SocialSdk::ActivationCount(), 0);
    EXPECT_TRUE(LogHas(LogLevel::Warning, "ActivateApp before initialisation"));
}

TEST_F(SocialSdkTest, TheAppIdIsASettingAndNeverLogged) {
    const char* secret = "app-id-7f3a9c";
    {
        // Unsets any value inherited from the shell, so the first half does not depend on the
        // machine running the test.
        ScopedEnv appId("GATERUNNER_SOCIAL_APP_ID", nullptr);
        SocialSdk::Init(nullptr, nullptr);
        EXPECT_FALSE(SocialSdk::HasAppId());
    }
    SocialSdk::ResetForTests();
    ScopedEnv appId("GATERUNNER_SOCIAL_APP_ID", secret);
    SocialSdk::Init(nullptr, nullptr);
    SocialSdk::OnFrame();
    SocialSdk::ActivateApp();
    EXPECT_TRUE(SocialSdk::HasAppId());
    EXPECT_TRUE(SocialSdk::IsInitialized());
    // Guards the loop below, which would pass without checking anything if the log were empty.
    EXPECT_FALSE(engine::Log::Lines().empty());
    for (auto& line : engine::Log::Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

}  // namespace

namespace {

TEST_F(SocialSdkTest, TheRunningFrameLoopCompletesInitOnItsNextFrame) {
    engine::Engine e;
    int done = 0;
    SocialSdk::Init([&] { ++done; }, nullptr);
    EXPECT_EQ(done, 0);
    e.Frame(0.02f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    e.Frame(0.02f);
    EXPECT_EQ(done, 1);
}

}  // namespace
