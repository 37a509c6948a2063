// Limit clamping, the timed loop and child destruction.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/common/tovra/Limit.h"
#include "game/common/tovra/utils/LoopHelper.h"
#include "game/common/tovra/utils/TransformExtensions.h"

using namespace std::chrono_literals;
using Tovra::Utils::LoopHelper;
using Tovra::Utils::TransformExtensions;

namespace {

// Covers three small helpers: clamping to a range, a loop that ends on its condition or on a time
// limit, and destruction of a transform's children. The clamp and loop tests need no engine, while
// the fixture for child destruction runs one, because the deferred form takes effect only when a
// frame is stepped. A last test destroys children of an object that belongs to no scene.
TEST(Limit, ClampsIncludingReversedBounds) {
    struct Case {
        float min, max, value, expected;
    };
    const std::array<Case, 8> cases{{
        {0, 10, -1, 0},
        {0, 10, 11, 10},
        {0, 10, 5, 5},
        {0, 10, 0, 0},
        {0, 10, 10, 10},
        {10, 0, 5, 10},  // below min wins first
        {10, 0, 20, 0},  // everything else is above max
        {10, 0, -5, 10},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(Tovra::Limit(c.min, c.max).Clamp(c.value), c.expected)
            << "[" << c.min << ", " << c.max << "] clamp " << c.value;
}

TEST(LoopHelper, StopsOnConditionOrAfterTheActionThatEndsPastTheLimit) {
    int conditionCalls = 0, actions = 0;
    // The result is false when the condition ended the loop and true when the time limit did. An
    // hour is long enough that the clock plays no part here.
    EXPECT_FALSE(LoopHelper::WhileWithTimeout(
        1h, [&] { return ++conditionCalls, false; }, [&] { ++actions; }));
    EXPECT_EQ(actions, 0);

    conditionCalls = actions = 0;
    // Calls 1, 2 and 3 yield true and each runs the action; call 4 yields false, hence three
    // actions but four condition calls.
    EXPECT_FALSE(LoopHelper::WhileWithTimeout(
        1h, [&] { return ++conditionCalls <= 3; }, [&] { ++actions; }));
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(conditionCalls, 4);

    // A limit already passed: the action still runs once, and the condition is not asked again.
    conditionCalls = actions = 0;
    EXPECT_TRUE(LoopHelper::WhileWithTimeout(
        -1ms, [&] { return ++conditionCalls, true; }, [&] { ++actions; }));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(conditionCalls, 1);
    conditionCalls = actions = 0;
    EXPECT_TRUE(LoopHelper::WhileWithTimeout(
        std::chrono::duration<float>(-0.5f), [&] { return ++conditionCalls, true; }, [&] { ++actions; }));
    EXPECT_EQ(actions, 1) << "a float time span in seconds converts, sign included";

    // A condition that never turns false ends by the clock.
    conditionCalls = actions = 0;
    // How many passes fit in 2 ms depends on the machine, so only a minimum is checked. The equal
    // counts show that the loop ended right after an action, not after another condition call.
    EXPECT_TRUE(LoopHelper::WhileWithTimeout(
        2ms, [&] { return ++conditionCalls, true; }, [&] { ++actions; }));
    EXPECT_GE(actions, 1);
    EXPECT_EQ(conditionCalls, actions);
}

// Five children, the third with a child of its own. The Refs test false once their object is
// destroyed, so they can be checked afterwards where raw pointers would dangle.
struct ChildrenFixture : ::testing::Test {
    engine::Engine e;
    engine::SceneObject* parent = nullptr;
    std::vector<engine::Ref<engine::SceneObject>> kids;
    engine::Ref<engine::SceneObject> grandchild;
    void SetUp() override {
        parent = e.scene().CreateObject("Parent");
        for (int i = 0; i < 5; ++i) kids.emplace_back(parent->CreateChild("Child" + std::to_string(i)));
        grandchild = kids[2]->CreateChild("Grandchild");
    }
    int LiveKids() const {
        int n = 0;
        for (auto& k : kids) n += k ? 1 : 0;
        return n;
    }
};

// No frame is stepped, so the children must be gone when the call returns, the grandchild along
// with its parent.
TEST_F(ChildrenFixture, DestroyChildrenImmediateLeavesNone) {
    TransformExtensions::DestroyChildrenImmediate(parent->transform());
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_EQ(LiveKids(), 0);
    EXPECT_FALSE(grandchild);
}

TEST_F(ChildrenFixture, DestroyChildrenWaitsForTheEndOfTheFrame) {
    TransformExtensions::DestroyChildren(parent->transform());
    EXPECT_EQ(parent->transform().childCount(), 5);
    EXPECT_EQ(LiveKids(), 5);
    // Finishing one frame carries out the pending destruction.
    e.Step(1);
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_EQ(LiveKids(), 0);
    EXPECT_FALSE(grandchild);
}

// Here each child leaves the list during the loop. A forward walk by index would destroy Child0,
// then Child2, then Child4, and leave Child1 and Child3 behind.
TEST(DestroyChildren, OutsideAnySceneDestroysEveryChildAtOnce) {
    engine::SceneObject tree("Template");
    for (int i = 0; i < 5; ++i) tree.CreateChild("Child" + std::to_string(i));
    TransformExtensions::DestroyChildren(tree.transform());
    EXPECT_EQ(tree.transform().childCount(), 0) << "no child is skipped when destruction is immediate";
}

}  // namespace
