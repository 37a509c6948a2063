/*
 * Drives an Engine with chosen frame lengths and checks how the clocks, the fixed steps and scene
 * reloads respond. A Counter component records what it sees from inside the passes, and the tests
 * compare that with the static Time values read after the frame. Time is shared state, so each
 * test builds its Engine before setting the scale or step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

struct Counter : Behaviour {
    int fixed = 0, updates = 0;
    std::vector<float> fixedDeltas, fixedTimes;
    void FixedUpdate() override {
        ++fixed;
        // Both clocks are sampled inside the step, since after the frame they read differently.
        fixedDeltas.push_back(Time::deltaTime());
        fixedTimes.push_back(Time::time());
    }
    void Update() override { ++updates; }
};

TEST(Frame, FixedStepsCatchUpWithGameTime) {
    struct Case {
        float realDelta, scale;
        int frames, expectedFixed;
    };
    // Expected steps are scaled game time divided by the 0.02 step: 10 frames of 0.01 give 0.1,
    // hence 5. The last case is clamped to a third of a second, which holds 16 whole steps.
    for (Case c : {Case{0.02f, 1, 10, 10}, Case{0.01f, 1, 10, 5}, Case{0.05f, 1, 4, 10}, Case{0.02f, 0.5f, 10, 5},
                   Case{0.02f, 0, 10, 0}, Case{1.0f, 1, 1, 16}}) {
        Engine e;
        Time::SetTimeScale(c.scale);
        auto* k = e.scene().CreateObject("K")->AddComponent<Counter>();
        e.Step(c.frames, c.realDelta);
        EXPECT_EQ(k->fixed, c.expectedFixed) << "delta " << c.realDelta << " scale " << c.scale;
        EXPECT_EQ(k->updates, c.frames);
    }
}

TEST(Frame, InsideFixedStepTimeReadsFixedClockAndDeltaIsReadAnewEachStep) {
    Engine e;
    auto* k = e.scene().CreateObject("K")->AddComponent<Counter>();
    e.Frame(0.04f);
    Time::SetFixedDeltaTime(0.004f);
    e.Frame(0.008f);
    // Two steps of 0.02 fill the first frame and two of 0.004 the second, so the fixed clock reads
    // 0.02, 0.04, 0.044, 0.048.
    ASSERT_EQ(k->fixed, 4);
    EXPECT_FLOAT_EQ(k->fixedDeltas[0], 0.02f);
    EXPECT_FLOAT_EQ(k->fixedDeltas[2], 0.004f);
    EXPECT_NEAR(k->fixedTimes[3], 0.048f, 1e-5f);
    EXPECT_NEAR(Time::time(), 0.048f, 1e-5f);
}

TEST(Frame, LongFramesAreClampedAndUnscaledTimeIgnoresScale) {
    Engine e;
    Time::SetTimeScale(0.25f);
    e.Frame(5.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6f);
    // The clamp applies before the scale: 1/3 times 0.25 is 1/12.
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 12.0f, 1e-6f);
    EXPECT_EQ(Time::frameCount(), 1);
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST(Frame, ATimeScaleThatIsNotAFiniteNumberLeavesTheClocksRunning) {
    Engine e;
    auto* k = e.scene().CreateObject("K")->AddComponent<Counter>();
    // A value other than 1 shows that NaN keeps the previous scale rather than restoring a
    // default.
    Time::SetTimeScale(0.5f);
    Time::SetTimeScale(std::nanf(""));
    EXPECT_EQ(Time::timeScale(), 0.5f) << "NaN is ignored";
    e.Frame(0.04f);
    EXPECT_FALSE(std::isnan(Time::time()));
    Time::SetTimeScale(INFINITY);
    EXPECT_EQ(Time::timeScale(), Time::MAX_TIME_SCALE);
    e.Frame(0.04f);  // returns: the catch-up is bounded
    EXPECT_TRUE(std::isfinite(Time::time()));
    // The first frame covers just 0.02 of game time, about one step, so a higher count shows that
    // stepping went on at the capped scale.
    EXPECT_GT(k->fixed, 1);
    Time::SetTimeScale(1);
}

TEST(Frame, ABrokenFrameTimeCountsAsNoTimeAndTheClocksRecover) {
    Engine e;
    e.Frame(0.1f);
    for (float broken : {std::nanf(""), -0.5f, -INFINITY}) {
        e.Frame(broken);
        EXPECT_EQ(Time::deltaTime(), 0.0f) << broken;
    }
    e.Frame(INFINITY);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6f) << "an endless frame is a long one";
    e.Frame(0.1f);
    // Only the two 0.1 frames and the clamped one add time; the three broken frames add nothing.
    EXPECT_NEAR(Time::time(), 0.1f + 1.0f / 3.0f + 0.1f, 1e-5f);
}

TEST(Frame, SceneReloadHappensAtTheStartOfTheNextFrame) {
    Engine e;
    int loads = 0;
    e.SetSceneLoader([&](Scene& s, int index) {
        ++loads;
        s.CreateObject("Scene" + std::to_string(index));
        return true;
    });
    e.LoadSceneNow(0);
    // Both loads create an object of the same name, so only this reference can tell the old one
    // from its replacement.
    Ref<SceneObject> first(e.scene().Find("Scene0"));

    e.RequestSceneLoad(0);
    // The request alone destroys nothing; the old object lives until the next Frame.
    EXPECT_TRUE(first);
    e.Frame(0.02f);
    EXPECT_FALSE(first);
    EXPECT_EQ(loads, 2);
    EXPECT_NE(e.scene().Find("Scene0"), nullptr);
}

}  // namespace
