// Slow motion: the time scale eases towards its target by game time, turns around from where it
// stands, and the fixed step follows it only while it changes.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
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
        engine::Audio::SetPitch(1);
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

TEST_F(TimeManagerTest, TheSoundAndTheCueFollowTheSlowingAndAreGoneWhenItEnds) {
    EXPECT_EQ(time->slowMotion(), 0);
    Frame();
    EXPECT_EQ(engine::Audio::pitch(), 1);
    time->SlowDownScale();
    Frame();  // scale 0.6: half-way down
    EXPECT_NEAR(time->slowMotion(), 0.5f, 1e-5f);
    Frame();
    EXPECT_LT(engine::Audio::pitch(), 1);
    for (int i = 0; i < 50 && engine::Time::timeScale() != 0.2f; ++i) Frame();
    Frame();
    EXPECT_EQ(time->slowMotion(), 1);
    EXPECT_FLOAT_EQ(engine::Audio::pitch(), time->slowPitch);

    time->SetNormalScale();
    for (int i = 0; i < 50 && engine::Time::timeScale() != 1; ++i) Frame();
    Frame();
    EXPECT_EQ(time->slowMotion(), 0);
    EXPECT_EQ(engine::Audio::pitch(), 1);

    // A manager that goes away (a scene reload) leaves the sound as made.
    time->SlowDownScale();
    Frame();
    Frame();
    ASSERT_LT(engine::Audio::pitch(), 1);
    time->sceneObject().SetActive(false);
    EXPECT_EQ(engine::Audio::pitch(), 1);
}

TEST_F(TimeManagerTest, AHitStopHoldsTimeForItsFramesThenGoesOnWhereItWas) {
    struct Case {
        const char* what;
        bool slowed;  // in slow motion when the stop comes
    };
    for (const Case c : {Case{"at normal speed", false}, Case{"in slow motion", true}}) {
        SCOPED_TRACE(c.what);
        if (c.slowed) {
            time->SlowDownScale();
            for (int i = 0; i < 50 && engine::Time::timeScale() != 0.2f; ++i) Frame();
        }
        const float before = engine::Time::timeScale();
        const float pitch = engine::Audio::pitch();
        time->HitStop();
        float held = 0;
        for (int i = 0; i < time->hitStopFrames; ++i) {
            EXPECT_NEAR(Frame(), time->hitStopScale, 1e-6f) << "frame " << i;
            if (i == 0) held = engine::Time::time();
            EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.02f * time->hitStopScale, 1e-7f);
            time->HitStop();  // a second stun meanwhile does not lengthen it
            EXPECT_EQ(engine::Audio::pitch(), pitch) << "the stop is not slow motion";
        }
        // Game time hardly moved while held: the frames after the first ran at the hold's scale.
        EXPECT_NEAR(engine::Time::time() - held, 0.1f * time->hitStopScale * (time->hitStopFrames - 1), 1e-4f);
        EXPECT_EQ(Frame(), before);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f * before);
        EXPECT_FALSE(time->inHitStop());
        time->SetNormalScale();
        for (int i = 0; i < 50 && engine::Time::timeScale() != 1; ++i) Frame();
    }
}

}  // namespace
