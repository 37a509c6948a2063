// Seeded random scopes and weighted choice over the engine's global generator.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/common/tovra/RandomHelper.h"
#include "game/common/tovra/WeightedRandom.h"

using engine::Random;
using Tovra::RandomHelper;
using Tovra::WeightedElement;
using Tovra::WeightedRandom;

namespace {

// Checks code that shares one global generator, so the tests put that generator into a known state
// and then compare exact draws or states. Draw advances the generator, while SeedSequence computes
// reference draws and puts the state back. Scopes are closed in reverse order of opening, because
// each one restores the state it saved when it was opened. The weighted tests steer or seed the
// generator before choosing, so their results repeat from run to run.
std::vector<float> Draw(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::value());
    return out;
}

// Saves and restores the state around its draws, so a caller may compute the reference in the
// middle of an open scope.
std::vector<float> SeedSequence(int seed, int n) {
    const Random::State saved = Random::state();
    Random::InitState(seed);
    auto out = Draw(n);
    Random::SetState(saved);
    return out;
}

struct RandomScope : ::testing::Test {
    void SetUp() override { Random::InitState(20261222); }
};

TEST_F(RandomScope, DrawsInsideFollowTheSeedAndOutsideSequenceIsUntouched) {
    // The outside draws are taken once and then rewound, so the scope opens from a state whose
    // continuation is known.
    const Random::State before = Random::state();
    const auto expectedOutside = Draw(4);
    Random::SetState(before);

    RandomHelper& scope = RandomHelper::WithSeed(7);
    // Argument evaluation order is unspecified, and either order works: SeedSequence leaves the
    // state as it found it, so it cannot shift the scope's own draws.
    EXPECT_EQ(Draw(3), SeedSequence(7, 3));
    scope.Dispose();

    EXPECT_EQ(Random::state(), before) << "the complete state is restored, not just reseeded";
    EXPECT_EQ(Draw(4), expectedOutside);
}

TEST_F(RandomScope, NestedScopesRestoreInReverseOrder) {
    const Random::State before = Random::state();
    const auto seeded = SeedSequence(5, 3);

    RandomHelper& outer = RandomHelper::WithSeed(5);
    EXPECT_EQ(Random::value(), seeded[0]);
    RandomHelper& inner = RandomHelper::WithSeed(5);
    EXPECT_NE(&inner, &outer);
    // Seed 5 starts over at seeded[0] for inner, while outer has used one value and must go on at
    // seeded[1].
    EXPECT_EQ(Draw(2), (std::vector<float>{seeded[0], seeded[1]})) << "same seed, same draws";
    inner.Dispose();
    EXPECT_EQ(Draw(2), (std::vector<float>{seeded[1], seeded[2]})) << "outer sequence resumes where it was";
    outer.Dispose();
    EXPECT_EQ(Random::state(), before);
}

TEST_F(RandomScope, ClosedScopesAreRecycledLastClosedFirst) {
    RandomHelper& a = RandomHelper::WithSeed(1);
    RandomHelper& b = RandomHelper::WithSeed(2);
    b.Dispose();
    a.Dispose();  // a is now on top of the recycled stack, b below it

    RandomHelper& first = RandomHelper::WithSeed(3);
    RandomHelper& second = RandomHelper::WithSeed(4);
    EXPECT_EQ(&first, &a);
    EXPECT_EQ(&second, &b);
    second.Dispose();
    first.Dispose();

    // A recycled object saves the state of its own opening, not a stale one.
    const Random::State before = Random::state();
    {
        // Closes at the end of the block, which undoes both the seeding and the five draws.
        Tovra::SeededRandomScope block(9);
        Draw(5);
    }
    EXPECT_EQ(Random::state(), before);
}

// --- weighted choice ---

// A fixed-seed generator state whose next value() lies in (lo, hi).
Random::State StateWithNextValueIn(float lo, float hi) {
    // Tries seeds from 1 upward with no other exit, so the open range must be one that some seed
    // reaches.
    for (int seed = 1;; ++seed) {
        Random::InitState(seed);
        // Taken before the draw: setting this state later makes the same u come out again.
        const Random::State s = Random::state();
        const float u = Random::value();
        if (u > lo && u < hi) return s;
    }
}

TEST(WeightedRandom, PicksByCumulativeWeight) {
    const std::vector<WeightedElement<std::string>> elements{{"a", 1}, {"b", 0}, {"c", 3}};
    struct Case {
        float lo, hi;  // u range; r = 4u
        const char* expected;
    };
    // Weights 1, 0 and 3 add up to 4: u = 0.22 gives r = 0.88, within the 1 of "a", while u = 0.28
    // gives r = 1.12, which falls to "c".
    const std::array<Case, 4> cases{{
        {0.0f, 0.1f, "a"},
        {0.2f, 0.249f, "a"},
        {0.251f, 0.3f, "c"},  // just past the first element's end: zero-weight "b" is skipped
        {0.9f, 1.0f, "c"},
    }};
    for (const Case& c : cases) {
        Random::SetState(StateWithNextValueIn(c.lo, c.hi));
        EXPECT_EQ(WeightedRandom::Get<std::string>(elements), c.expected) << "u in " << c.lo << ".." << c.hi;
    }
}

TEST(WeightedRandom, DistributionWithFixedSeedFollowsWeights) {
    const std::vector<WeightedElement<int>> elements{{0, 1}, {1, 0}, {2, 3}};
    Random::InitState(1234);
    std::array<int, 3> counts{};
    const int n = 40000;
    for (int i = 0; i < n; ++i) counts.at(static_cast<size_t>(WeightedRandom::Get<int>(elements)))++;
    // The tolerance of 0.01 is 400 of the 40000 draws around an expected 10000, over four standard
    // deviations.
    EXPECT_NEAR(counts[0] / double(n), 0.25, 0.01);
    EXPECT_EQ(counts[1], 0);
    EXPECT_NEAR(counts[2] / double(n), 0.75, 0.01);
}

TEST(WeightedRandom, EdgeCases) {
    Random::InitState(99);
    // With no weight at all r is 0, and the choice settles on the first element.
    const std::vector<WeightedElement<int>> allZero{{10, 0}, {20, 0}, {30, 0}};
    const std::vector<WeightedElement<int>> single{{42, 0.5f}};
    // Negative weights keep r above 0 through the whole walk: the last element is the fallback.
    const std::vector<WeightedElement<int>> negative{{1, -2}, {2, 1}, {3, 0.5f}};
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(WeightedRandom::Get<int>(allZero), 10);
        EXPECT_EQ(WeightedRandom::Get<int>(single), 42);
        EXPECT_EQ(WeightedRandom::Get<int>(negative), 3);
    }
    const std::vector<WeightedElement<int>> empty;
    EXPECT_THROW(WeightedRandom::Get<int>(empty), std::out_of_range);
}

TEST(WeightedRandom, Get2ReadsDerivedElementsByValueOrPointer) {
    struct Labelled : WeightedElement<int> {
        Labelled(int v, float w, std::string l) : WeightedElement<int>(v, w), label(std::move(l)) {}
        std::string label;
    };
    const std::vector<Labelled> byValue{{1, 0, "never"}, {2, 5, "always"}};
    std::vector<std::unique_ptr<Labelled>> byPointer;
    byPointer.push_back(std::make_unique<Labelled>(7, 0, "never"));
    byPointer.push_back(std::make_unique<Labelled>(8, 2, "always"));
    Random::InitState(3);
    for (int i = 0; i < 20; ++i) {
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((WeightedRandom::Get2<int, Labelled>(byValue)), 2);
        EXPECT_EQ((WeightedRandom::Get2<int, Labelled>(byPointer)), 8);
    }
}

}  // namespace
