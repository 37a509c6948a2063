// The counting label and the scale pulse it plays while it counts.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/LocalScaleAnimator.h"
#include "game/ui/NumberText.h"

namespace {

// 1/64 s per frame: with a 0.25 s pulse, each half takes exactly 8 frames.
constexpr float DT = 1.0f / 64;

class CounterTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order: the engine must precede object, whose
    // initialiser uses its scene, and object must precede label.
    engine::Engine engine;
    engine::SceneObject* object = engine.scene().CreateObject("Coins");
    engine::TextLabel* label = object->AddComponent<engine::TextLabel>();

    // The label and step are set before the component is added, because the counter writes "0" to
    // its label on creation. Ownership passes to the object; the returned pointer is only
    // borrowed.
    NumberText* AddCounter(int step = 1) {
        auto c = std::make_unique<NumberText>();
        c->text = label;
        c->step = step;
        return static_cast<NumberText*>(object->AddComponent(std::move(c)));
    }
    // The default 0.25 s is 16 frames of 1/64 s, 8 for each half, so a half advances by exactly
    // 1/8 per frame. The linear curve makes the scale follow that fraction directly, which lets
    // tests state exact values.
    LocalScaleAnimator* AddAnimator(float totalTime = 0.25f) {
        auto a = std::make_unique<LocalScaleAnimator>();
        a->totalTime = totalTime;
        a->curve = engine::Curve::Linear();
        return static_cast<LocalScaleAnimator*>(object->AddComponent(std::move(a)));
    }
    /// The label after each of `frames` frames.
    std::vector<std::string> Shown(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            engine.Step(1, DT);
            out.push_back(label->text);
        }
        return out;
    }
    float ScaleX() const { return object->transform().localScale().x; }
    // The time scale is global, so a test that slows or stops time would otherwise change the
    // frame lengths of the tests after it.
    void TearDown() override { engine::Time::SetTimeScale(1); }
};

TEST_F(CounterTest, CountsTowardsTheTargetByStepPerFrameAndStopsOnIt) {
    struct Row {
        int shown, target, step;
        std::vector<std::string> frames;
    };
    // The last step is cut short when less than a full step remains: from 10 to 3 by 4 shows 6 and
    // then 3, not 2. The repeated final entry in each row checks that counting stops there, in
    // both directions and across zero.
    const std::vector<Row> rows = {
        {10, 13, 1, {"11", "12", "13", "13"}}, {10, 13, 5, {"13", "13"}},
        {10, 4, 2, {"8", "6", "4", "4"}},      {10, 3, 4, {"6", "3", "3"}},
        {-2, 1, 1, {"-1", "0", "1", "1"}},     {5, -7, 20, {"-7", "-7"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.shown << " -> " << r.target << " by " << r.step);
        // Clearing the scene destroys the object and its label, so both pointers are replaced
        // before AddCounter uses them again.
        engine.scene().Clear();
        object = engine.scene().CreateObject("Coins");
        label = object->AddComponent<engine::TextLabel>();
        NumberText* counter = AddCounter(r.step);
        // Places the starting number without counting; SetValue then moves only the target. In the
        // opposite order the instant value would replace the target and nothing would count.
        counter->SetValueInstant(r.shown);
        counter->SetValue(r.target);
        EXPECT_EQ(Shown(static_cast<int>(r.frames.size())), r.frames);
        EXPECT_EQ(counter->shownValue(), r.target);
        EXPECT_FALSE(counter->valueChanged()) << "false on a frame without a step";
    }
}

TEST_F(CounterTest, ShowsZeroOnCreationAndInstantValuesAtOnce) {
    label->text = "stale";
    NumberText* counter = AddCounter();
    EXPECT_EQ(label->text, "0");
    LocalScaleAnimator* pulse = AddAnimator();
    // Connected before the instant value is set, so a pulse wrongly started by it would be seen.
    counter->scaleAnimator = pulse;

    counter->SetValueInstant(7);
    EXPECT_EQ(label->text, "7");
    EXPECT_EQ(Shown(2), (std::vector<std::string>{"7", "7"}));
    EXPECT_FALSE(pulse->IsPulsing()) << "no pulse for an instant value";
}

TEST_F(CounterTest, ValueReadsTheTargetWhileCounting) {
    NumberText* counter = AddCounter();
    counter->SetValue(3);
    // After one frame the label has moved by one step while value() already gives the final 3, so
    // callers reading value() do not see the intermediate numbers.
    engine.Step(1, DT);
    EXPECT_EQ(label->text, "1");
    EXPECT_EQ(counter->value(), 3);
    EXPECT_TRUE(counter->valueChanged());
}

TEST_F(CounterTest, CountingPlaysBackToBackPulses) {
    NumberText* counter = AddCounter();
    LocalScaleAnimator* pulse = AddAnimator();
    counter->scaleAnimator = pulse;
    counter->SetValue(40);

    // A pulse started in frame 1's update advances from frame 2 and ends in frame 17 (16 steps
    // of 1/8); requests while it runs are dropped; the next starts on the following frame.
    std::vector<int> starts;
    bool was = false;
    for (int frame = 1; frame <= 40; ++frame) {
        engine.Step(1, DT);
        // A start is either a change from idle to pulsing or a pulsing frame back at exactly scale
        // 1. The second test catches a pulse that ends and restarts within one frame, where
        // IsPulsing would look unbroken.
        if (pulse->IsPulsing() && (!was || ScaleX() == 1.0f)) starts.push_back(frame);
        was = pulse->IsPulsing();
    }
    // The pulse from frame 1 ends in frame 17 and the next starts in 18; that one ends in 34 and
    // the third starts in 35. The third is still running when the count reaches 40.
    EXPECT_EQ(starts, (std::vector<int>{1, 18, 35}));
    EXPECT_EQ(label->text, "40");
}

TEST_F(CounterTest, OncePulseEnlargesThenShrinksAndIsNotPosedAtItsEnd) {
    LocalScaleAnimator* pulse = AddAnimator();
    pulse->DoScaleEffectOnce();
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    std::vector<float> scales;
    for (int i = 0; i < 18; ++i) {
        engine.Step(1, DT);
        scales.push_back(ScaleX());
        // This comes after frame 4, at scale 1.05. A restart would put the scale back to 1 and
        // shift the values that follow.
        if (i == 3) pulse->DoScaleEffectOnce();  // ignored: a pulse runs
    }
    std::vector<float> expected;
    for (int k = 1; k <= 7; ++k) expected.push_back(1 + 0.1f * k / 8);     // enlarge, t = k/8
    // Frame 8 finishes the enlarging and already shows the shrink's first pose, 1.1. Frame 15
    // shows 1.0125, and the last three frames keep it, giving 7 + 8 + 3 = 18 values.
    for (int k = 0; k <= 7; ++k) expected.push_back(1.1f - 0.1f * k / 8);  // shrink starts at 1.1
    // The shrink ends with t reaching 1 and leaves the scale of t = 7/8 (linear curve).
    expected.push_back(1.1f - 0.1f * 7 / 8);
    expected.push_back(1.1f - 0.1f * 7 / 8);
    expected.push_back(1.1f - 0.1f * 7 / 8);
    ASSERT_EQ(scales.size(), expected.size());
    for (size_t i = 0; i < scales.size(); ++i)
        EXPECT_NEAR(scales[i], expected[i], 1e-5f) << "frame " << i + 1;
    EXPECT_FALSE(pulse->IsPulsing());
}

TEST_F(CounterTest, PulseEnlargesFromTheScaleAtItsStartAndReturnsToTheOriginal) {
    LocalScaleAnimator* pulse = AddAnimator();
    // The curve reaches 1 at half time and stays there, so the last posed fraction, 7/8, already
    // lands on the end value. That is why this pulse finishes at exactly 1 and not at 1.0125.
    pulse->curve = engine::Curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});  // lands early
    object->transform().SetLocalScale({2, 2, 2});  // after creation: originalScale stays 1
    pulse->DoScaleEffectOnce();
    // The target is the scale at the moment of starting times 1.1, here 2 x 1.1 = 2.2, while the
    // pose itself begins at originalScale.
    EXPECT_FLOAT_EQ(pulse->targetScale.x, 2.2f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f) << "every pulse starts from originalScale";
    engine.Step(8, DT);
    EXPECT_FLOAT_EQ(ScaleX(), 2.2f);
    engine.Step(8, DT);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
}

TEST_F(CounterTest, EndlessPulseRepeatsUntilStoppedAndRestoresTheOriginalScale) {
    LocalScaleAnimator* pulse = AddAnimator();
    pulse->DoScaleEffectEndless();
    // Three full cycles of 16 frames and 4 frames into the fourth, which is half of the enlarging:
    // 1 + 0.1 x 4 / 8 = 1.05. A target taken from the 1.0125 left by each shrink would creep
    // upwards.
    engine.Step(16 * 3 + 4, DT);
    EXPECT_TRUE(pulse->IsPulsing());
    EXPECT_NEAR(ScaleX(), 1 + 0.1f * 4 / 8, 1e-5f) << "the same target every cycle";
    pulse->DoScaleEffectOnce();  // dropped while the endless one runs
    // Stopping also has to leave no queued pulse behind: had the request above been kept,
    // IsPulsing could still be true here.
    pulse->StopEffect();
    EXPECT_FALSE(pulse->IsPulsing());
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    engine.Step(3, DT);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f) << "the scale step it waited on ended too";

    pulse->DoScaleEffectOnce();
    EXPECT_TRUE(pulse->IsPulsing());
    engine.Step(16, DT);
    EXPECT_FALSE(pulse->IsPulsing()) << "a once-pulse after a stop works again";
}

TEST_F(CounterTest, SlowMotionStretchesThePulse) {
    LocalScaleAnimator* pulse = AddAnimator();
    engine::Time::SetTimeScale(0.5f);
    pulse->DoScaleEffectOnce();
    // At half speed a frame gives 1/128 s of game time, so 31 frames fall just short of 0.25 s and
    // the 32nd completes it.
    engine.Step(31, DT);
    EXPECT_TRUE(pulse->IsPulsing());
    engine.Step(1, DT);
    EXPECT_FALSE(pulse->IsPulsing()) << "0.25 s of game time is 32 frames at half speed";
}

// A zero-length pulse is instant, and a frame without game time (time scale 0) must not turn its
// step time into 0 x infinity.
TEST_F(CounterTest, ZeroLengthPulseSurvivesAFrameWithoutGameTime) {
    LocalScaleAnimator* pulse = AddAnimator(0);
    pulse->DoScaleEffectOnce();
    // Time is stopped after the pulse has started, so its running step meets a frame of zero
    // length. A NaN scale would fail the comparison with 1.
    engine::Time::SetTimeScale(0);
    engine.Step(1, DT);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    engine::Time::SetTimeScale(1);
    engine.Step(3, DT);
    EXPECT_FALSE(pulse->IsPulsing());
    EXPECT_FLOAT_EQ(ScaleX(), 1.1f) << "each step ends on the first frame with time; the shrink is not posed";
}

}  // namespace
