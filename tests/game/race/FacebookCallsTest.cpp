// The social-network start-up: initialise then activate, activate at once when already
// initialised, and the log line when initialisation fails.
#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/services/SocialSdk.h"
#include "game/race/FacebookCalls.h"

namespace race_test {
namespace {

class SocialStartUp : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        engine::SocialSdk::ResetForTests();
    }
    void TearDown() override {
        engine::SocialSdk::ResetForTests();
        RaceTest::TearDown();
    }
    void Create() { engine->scene().CreateObject("FacebookCalls")->AddComponent<FacebookCalls>(); }
};

TEST_F(SocialStartUp, InitialisesThenActivates) {
    Create();
    EXPECT_EQ(engine::SocialSdk::ActivationCount(), 0) << "the service completes on a later frame";
    Frame();
    EXPECT_TRUE(engine::SocialSdk::IsInitialized());
    EXPECT_EQ(engine::SocialSdk::ActivationCount(), 1);
    EXPECT_FALSE(engine::Log::Contains("Failed to Initialize the Facebook SDK"));
}

TEST_F(SocialStartUp, AlreadyInitialisedActivatesAtOnce) {
    Create();
    Frame();
    Create();  // a scene reload makes a new one
    EXPECT_EQ(engine::SocialSdk::ActivationCount(), 2);
}

TEST_F(SocialStartUp, FailureIsOnlyLogged) {
    engine::SocialSdk::SimulateInitFailureForTests(true);
    Create();
    Frame(2);
    EXPECT_FALSE(engine::SocialSdk::IsInitialized());
    EXPECT_EQ(engine::SocialSdk::ActivationCount(), 0);
    EXPECT_TRUE(engine::Log::Contains("Failed to Initialize the Facebook SDK"));
}

}  // namespace
}  // namespace race_test
