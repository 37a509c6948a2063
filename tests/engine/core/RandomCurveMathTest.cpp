/*
 * Checks the engine's random draws, keyed curves, and rotation and scalar helpers through their
 * public functions. Random is one shared static generator, so a test puts it in a known state with
 * InitState or SetState before it draws. Expected values are exact where the result should be a
 * given number, and carry a small tolerance where trigonometry or rounding comes in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Curve.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

using namespace engine;

TEST(Random, RangesAndStateRestore) {
    Random::InitState(42);
    bool sawLow = false;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        int r = Random::Range(2, 5);
        ASSERT_GE(r, 2);
        ASSERT_LT(r, 5);
        // The integer range excludes its upper end, so 2, 3 and 4 are the possible results;
        // without this flag the loop would also pass if the lower end were never drawn.
        sawLow |= r == 2;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow);
    // An empty or reversed integer range gives back its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 3), 7);

    Random::State s = Random::state();
    float a = Random::value(), b = Random::value();
    Random::SetState(s);
    EXPECT_EQ(a, Random::value());
    EXPECT_EQ(b, Random::value());
    Random::InitState(42);
    float first = Random::value();
    Random::InitState(42);
    EXPECT_EQ(first, Random::value()) << "a seed gives the same sequence";
}

// A state whose next draw is value() == 1: the blend a + (b - a) * 1 rounds past b for these.
TEST(Random, FloatRangeStaysInsideItsEndsAtTheTopDraw) {
    const Random::State top{0, 0, 0, 0x7FFFF0u};
    Random::SetState(top);
    ASSERT_EQ(Random::value(), 1.0f);
    struct Ends {
        float a, b;
    };
    for (Ends e : {Ends{-10.0f, -3.7f}, Ends{-10.0f, -1.9f}, Ends{-9.19258595f, 7.238554f},
                   Ends{3.28643417f, -6.34240675f}}) {
        // Each draw moves the state on, so it is put back for every pair. The last pair runs
        // downwards, which is why the bounds below come from min and max.
        Random::SetState(top);
        const float v = Random::Range(e.a, e.b);
        EXPECT_GE(v, std::min(e.a, e.b)) << e.a << ".." << e.b;
        EXPECT_LE(v, std::max(e.a, e.b)) << e.a << ".." << e.b;
    }
}

TEST(Curve, HermiteBetweenKeysClampedOutside) {
    Curve empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    Curve lin = *Curve::Preset("linear");
    EXPECT_NEAR(lin.Evaluate(0.25f), 0.25f, 1e-6f);
    EXPECT_EQ(lin.Evaluate(-1), 0.0f);
    EXPECT_EQ(lin.Evaluate(2), 1.0f);
    EXPECT_EQ(lin.Evaluate(std::nanf("")), 0.0f) << "NaN reads the first key, not past the last";
    Curve ease = *Curve::Preset("easeInOut");
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    // A straight line would give 0.1 here, so a smaller value shows the slow start; the midpoint
    // alone cannot tell the two presets apart.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
    EXPECT_EQ(Curve::Preset("constant1")->Evaluate(0.3f), 1.0f);
    // An unknown name gives an empty result, so a caller must test it before dereferencing as the
    // lines above do.
    EXPECT_FALSE(Curve::Preset("nope"));
}

TEST(Math, EulerOrderAndLookRotation) {
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-5f; };
    EXPECT_TRUE(near(Euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0)));
    EXPECT_TRUE(near(Euler(90, 0, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0)));
    // z first, then x, then y about fixed axes.
    Quat q = Euler(30, 40, 50);
    Quat expected = AngleAxis(40, {0, 1, 0}) * AngleAxis(30, {1, 0, 0}) * AngleAxis(50, {0, 0, 1});
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-6f);
    Vec3 e = EulerAngles(q);
    // The angles are turned back into a rotation before comparing, because different angle triples
    // can describe the same one.
    EXPECT_NEAR(std::abs(glm::dot(Euler(e), q)), 1.0f, 1e-5f);
    EXPECT_TRUE(near(LookRotation({1, 0, 0}) * Vec3(0, 0, 1), Vec3(1, 0, 0)));
    EXPECT_TRUE(near(LookRotation({0, 0, 1}) * Vec3(0, 1, 0), Vec3(0, 1, 0)));
    EXPECT_EQ(LookRotation({0, 0, 0}), QuatIdentity());
    EXPECT_TRUE(near(LookRotation({0, 1, 0}) * Vec3(0, 0, 1), Vec3(0, 1, 0))) << "forward parallel to up";
}

TEST(Math, ScalarHelpers) {
    // Equal ends would divide by zero; the answer is 0 instead.
    EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(InverseLerp(0, 10, 5), 0.5f);
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    // 0.1 is left to go and the step is 0.3, so the result lands on the target and does not
    // overshoot to 1.2.
    EXPECT_EQ(MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
    EXPECT_EQ(Normalize(Vec3(0)), Vec3(0));
    EXPECT_NEAR(Angle(QuatIdentity(), Euler(0, 90, 0)), 90.0f, 1e-3f);
    Quat r = RotateTowards(QuatIdentity(), Euler(0, 90, 0), 30);
    EXPECT_NEAR(Angle(QuatIdentity(), r), 30.0f, 1e-3f);
    EXPECT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10.0f);
}

namespace {

// Rotations are built from SinCos so the desktop and the browser get the same bits; it must
// still be the sine and cosine a reader expects.
TEST(MathSinCos, MatchesTheLibraryToAFloatsPrecisionAndTurnsBackWithItsPeriod) {
    const float angles[] = {0.0f,       1e-6f,       0.5f,  -0.5f,     1.5707964f,
                            3.1415927f, -3.1415927f, 10.0f, -123.456f, 1000.0f};
    for (float a : angles) {
        SCOPED_TRACE(a);
        float s = 0, c = 0;
        engine::SinCos(a, s, c);
        // The reference is computed in double, so the difference measured is the error of SinCos
        // and not that of a float library call.
        EXPECT_NEAR(s, std::sin(static_cast<double>(a)), 2e-7);
        EXPECT_NEAR(c, std::cos(static_cast<double>(a)), 2e-7);
    }
    float s = 0, c = 0;
    engine::SinCos(std::numeric_limits<float>::infinity(), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << "no answer for an infinite angle, and no hang";
    const engine::Quat q = engine::Euler(0, 90, 0);
    const engine::Vec3 turned = q * engine::Vec3(0, 0, 1);
    EXPECT_NEAR(turned.x, 1, 1e-6f);
    EXPECT_NEAR(turned.z, 0, 1e-6f);
}

}  // namespace
