// One point on its own: the scale animation frame by frame (exact binary frame times), its
// delay, hits, and a show that interrupts a shrink.
#include "BonusFixture.h"

namespace bonus_test {
namespace {

// Steps single bonus points through growing and shrinking and checks the scale frame by frame. The
// fixture makes one hidden point and runs its first frame; a test then asks for a show, hide or
// hit and compares the scale with Blend between the start and end sizes. A frame of 0.125 s at
// speed 4 is half an animation, so the fractions met on the way are 0, 0.5 and 1.
constexpr float DT = 0.125f;  // with scaleSpeed 4 an animation ends on its second frame of growth

class Point : public BonusTest {
protected:
    BonusPoint* point = nullptr;

    void SetUp() override {
        BonusTest::SetUp();
        point = engine::Instantiate(*pointPrefab);
        point->scaleSpeed = 4;
        point->transform().SetLocalScale(BonusPoint::HIDE_SCALE);
        // Runs the first-frame work before the test begins, so the frames a test counts belong to
        // its own request.
        Frames(1, DT);
    }
    void Expect(float scale, const char* what) const {
        EXPECT_NEAR(ScaleOf(point), scale, 1e-5f) << what;
        // Both axes must hold the very same float, so uneven scaling fails even inside the
        // tolerance above.
        EXPECT_EQ(point->transform().localScale().x, point->transform().localScale().z);
    }
    // Leaves f unclamped so that it can follow an overshooting curve: from 0 to 1 with f = 1.5
    // gives 1.5.
    static float Blend(float from, float to, float f) { return from + (to - from) * f; }
};

TEST_F(Point, WritesItsValueInDecimalOnItsFirstFrame) {
    BonusPoint* other = engine::Instantiate(*pointPrefab);
    other->value = -42;
    Frames(1, DT);
    EXPECT_EQ(other->sceneObject().GetComponentInChildren<engine::TextLabel>()->text, "-42");
}

TEST_F(Point, GrowsAfterItsDelayAlongTheCurveUnclamped) {
    // Overshoots to 1.5 half-way: the blend is not clamped.
    point->scaleCurve = engine::Curve({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    // Both ends are equal, so the wait is known: 0.25 s is two frames. Growth is posed at curve(0)
    // on the second frame and ends on the fourth.
    point->delay = {0.25f, 0.25f};
    const float hide = BonusPoint::HIDE_SCALE.x;
    point->Show(false);
    Expect(hide, "waiting");
    Frames(1, DT);
    Expect(hide, "still waiting");
    Frames(1, DT);  // the delay has ended: posed at curve(0)
    Expect(hide, "starts from where it was");
    Frames(1, DT);
    Expect(Blend(hide, 1, 1.5f), "t = 0.5 on the curve, past the end scale");
    EXPECT_TRUE(point->isAnimating());
    Frames(1, DT);
    EXPECT_EQ(point->transform().localScale(), BonusPoint::NORMAL_SCALE) << "exactly the end scale";
    EXPECT_FALSE(point->isAnimating());
}

TEST_F(Point, ShowInstantAndHideInstantSetTheScaleAtOnce) {
    point->Show(true);
    EXPECT_EQ(point->transform().localScale(), BonusPoint::NORMAL_SCALE);
    point->Hide(true, true);
    EXPECT_EQ(point->transform().localScale(), BonusPoint::HIDE_SCALE);
    EXPECT_TRUE(point->sceneObject().activeSelf()) << "hidden in place";
}

TEST_F(Point, AHitShrinksItAwayOnceAndASecondHitChangesNothing) {
    point->delay = {5, 5};  // a hit never waits
    point->Show(true);
    point->Hit();
    Expect(1, "posed at curve(0)");
    Frames(1, DT);
    point->Hit();  // mid-way: the running shrink goes on as it was
    Expect(Blend(1, BonusPoint::HIDE_SCALE.x, 0.5f), "half-way");
    Frames(1, DT);
    // Had the second hit restarted the shrink, the point would be only half-way here and still
    // active.
    EXPECT_FALSE(point->sceneObject().activeSelf()) << "gone after 1 / scaleSpeed seconds";
    EXPECT_EQ(point->transform().localScale(), BonusPoint::HIDE_SCALE);

    point->Hit();
    Frames(3, DT);
    EXPECT_FALSE(point->sceneObject().activeSelf());
    EXPECT_EQ(point->transform().localScale(), BonusPoint::HIDE_SCALE);
    EXPECT_TRUE(point->wasHit());
}

TEST_F(Point, AShowWhileShrinkingGrowsBackFromTheSizeReached) {
    point->Show(true);
    point->Hit();
    Frames(1, DT);
    const float reached = ScaleOf(point);
    // The point must really have shrunk, or growing back from the size reached would prove
    // nothing.
    ASSERT_LT(reached, 0.9f);
    point->delay = {0.25f, 0.25f};
    // The shrink has to stop with this call: one more frame of it would reach the hide scale and
    // deactivate the point.
    point->Show(false);
    Frames(1, DT);
    Expect(reached, "the shrink stopped; waiting");
    Frames(1, DT);
    Expect(reached, "growing starts from the size reached");
    Frames(1, DT);
    Expect(Blend(reached, 1, 0.5f), "half-way back");
    Frames(1, DT);
    EXPECT_EQ(point->transform().localScale(), BonusPoint::NORMAL_SCALE);
    EXPECT_TRUE(point->sceneObject().activeSelf());

    point->Hit();  // it was hit before: shown again, it ignores hits
    // Four frames are twice the length of a shrink, so one started by this hit would have ended by
    // now.
    Frames(4, DT);
    EXPECT_EQ(point->transform().localScale(), BonusPoint::NORMAL_SCALE);
}

TEST_F(Point, AnAnimatedHideLeavesAGonePointGoneAndShowBringsItBack) {
    point->Hide(false, true);
    Frames(3, DT);
    ASSERT_FALSE(point->sceneObject().activeSelf());
    // Marks the inactive point with a size of its own, so a hide that still animated it would show
    // in the scale.
    point->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
    point->Hide(false, true);
    Frames(3, DT);
    EXPECT_FALSE(point->sceneObject().activeSelf());
    Expect(0.3f, "an inactive point is left unchanged");
    point->Show(false);
    EXPECT_TRUE(point->sceneObject().activeSelf());
    Frames(3, DT);
    EXPECT_EQ(point->transform().localScale(), BonusPoint::NORMAL_SCALE);
}

}  // namespace
}  // namespace bonus_test
