// Slow motion: the time scale eases towards its target by game time, turns around from where it
// stands, and the fixed step follows it only while it changes.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/shooting/TimeManager.h"

namespace {

class TimeManagerTest : public ::testing::Test {
protected:
    engine::Engine engine;
    TimeManager* time = nullptr;

    void SetUp() override {
        engine::Time::SetTimeScale(1);
        engine::Time::SetFixedDeltaTime(0.02f);
        time = engine.scene().CreateObject("Time")->AddComponent<TimeManager>();
        time->fixedDeltaTime = 0.02f;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Time::SetFixedDeltaTime(0.02f);
    }
    /// One frame of 0.1 s real time; returns the scale after it.
    float Frame() {
        engine.Step(1, 0.1f);
        return engine::Time::timeScale();
    }
};

TEST_F(TimeManagerTest, SlowDownTurnsBackHalfWayWithTheFixedStepFollowing) {
    time->SlowDownScale();
    // Each frame moves by 4 x (0.1 x the scale it started with).
    EXPECT_NEAR(Frame(), 0.6f, 1e-5f);
    EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.012f, 1e-6f);
    EXPECT_NEAR(Frame(), 0.36f, 1e-5f);

    time->SetNormalScale();
    EXPECT_NEAR(Frame(), 0.504f, 1e-5f) << "climbs back from where it stood";
    EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.02f * 0.504f, 1e-6f);
    for (int i = 0; i < 20 && engine::Time::timeScale() != 1; ++i) Frame();
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeManagerTest, SettledScaleLeavesTheFixedStepAlone) {
    engine::Time::SetFixedDeltaTime(0.05f);
    Frame();
    EXPECT_EQ(engine::Time::fixedDeltaTime(), 0.05f);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(TimeManagerTest, SlowMotionSettlesAtItsScale) {
    time->SlowDownScale();
    for (int i = 0; i < 50 && engine::Time::timeScale() != 0.2f; ++i) Frame();
    EXPECT_EQ(engine::Time::timeScale(), 0.2f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f * 0.2f);
}

}  // namespace
