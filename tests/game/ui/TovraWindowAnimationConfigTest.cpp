// The config's three Lerp forms, and the shipped config assets.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "WindowFixture.h"
#include "engine/content/AssetDatabase.h"

namespace uitest {
namespace {

// Holds the poses to blend between and a separate target to write to. The target starts at y 12345
// and scale 7, far from the other poses, so a value that Lerp fails to write stands out.
class ConfigLerp : public ::testing::Test {
protected:
    TovraWindowAnimationConfig config;
    std::unique_ptr<engine::SceneObject> targetObject = MakePose("Target", 12345, 7);
    std::unique_ptr<engine::SceneObject> closedObject = MakePose("Closed", CLOSED_Y, 0.5f);
    std::unique_ptr<engine::SceneObject> middleObject = MakePose("Middle", -200, 2.0f);
    std::unique_ptr<engine::SceneObject> openedObject = MakePose("Opened", OPENED_Y, 1.0f);
    std::unique_ptr<engine::SceneObject> groupObject = std::make_unique<engine::SceneObject>("Group");
    // A borrowed pointer into groupObject, which must therefore be declared before it.
    engine::GroupAlpha* group = groupObject->AddComponent<engine::GroupAlpha>();

    // Gives null if the object's transform is not a UiRect, so the pose objects have to be built
    // with one.
    static engine::UiRect* R(const std::unique_ptr<engine::SceneObject>& o) {
        return dynamic_cast<engine::UiRect*>(&o->transform());
    }
    engine::UiRect* target() { return R(targetObject); }
    float y() { return target()->anchoredPosition.y; }

    void SetUp() override {
        // Neither end is 0 or 1, so code that ignores the configured range fails. The width of 0.7
        // appears in the expected alphas below.
        config.hiddenAlpha = 0.2f;
        config.visibleAlpha = 0.9f;
    }
    void Lerp(bool opening, float time) {
        config.Lerp(target(), group, opening, time, R(closedObject), R(openedObject));
    }
    void LerpMiddle(bool opening, float time, engine::UiRect* middle) {
        config.Lerp(target(), group, opening, time, R(closedObject), middle, R(openedObject));
    }
};

// Without keys the fraction equals the time. At 0.25, opening gives alpha 0.2 + 0.175 = 0.375 and
// closing gives 0.9 - 0.175 = 0.725: closing runs from opened to closed rather than playing time
// backwards.
TEST_F(ConfigLerp, EmptyCurvesAreTheIdentityInBothDirections) {
    Lerp(true, 0.25f);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y + (OPENED_Y - CLOSED_Y) * 0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 0.2f + 0.7f * 0.25f);
    Lerp(false, 0.25f);
    EXPECT_FLOAT_EQ(y(), OPENED_Y + (CLOSED_Y - OPENED_Y) * 0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 0.9f - 0.7f * 0.25f);
}

TEST_F(ConfigLerp, EachDirectionUsesItsOwnCurve) {
    // Both checks reach the fraction 0.25 by different routes: the opening curve at time 0.5 and
    // the closing curve at time 0. With the curves swapped they would give 0.625 and 0.
    config.openingCurve = engine::Curve::Linear(0, 0, 1, 0.5f);
    config.closingCurve = engine::Curve::Linear(0, 0.25f, 1, 1);
    Lerp(true, 0.5f);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y + (OPENED_Y - CLOSED_Y) * 0.25f);
    Lerp(false, 0.0f);
    EXPECT_FLOAT_EQ(y(), OPENED_Y + (CLOSED_Y - OPENED_Y) * 0.25f);
}

TEST_F(ConfigLerp, UseCurvesForAlphaAppliesTheCurveTwiceToAlphaOnly) {
    config.openingCurve = engine::Curve::EaseInOut();
    config.closingCurve = engine::Curve::EaseInOut();
    const engine::Curve& c = config.openingCurve;
    for (bool useCurves : {false, true}) {
        SCOPED_TRACE(useCurves);
        config.useCurvesForAlpha = useCurves;
        // The samples avoid 0, 0.5 and 1, where a symmetric ease returns its own input and
        // applying it twice could not be told from once.
        for (float x : {0.2f, 0.35f, 0.8f}) {
            const float once = c.Evaluate(x);
            const float alphaFraction = useCurves ? c.Evaluate(once) : once;
            ASSERT_NE(once, c.Evaluate(once)) << "the curve must tell one application from two";
            Lerp(true, x);
            EXPECT_NEAR(y(), CLOSED_Y + (OPENED_Y - CLOSED_Y) * once, 1e-3f) << "the pose takes c(x)";
            EXPECT_NEAR(group->alpha, 0.2f + 0.7f * alphaFraction, 1e-6f);
            Lerp(false, x);
            EXPECT_NEAR(group->alpha, 0.9f - 0.7f * alphaFraction, 1e-6f);
        }
    }
}

TEST_F(ConfigLerp, OvershootMovesThePosePastTheEndWhileAlphaStaysInRange) {
    config.openingCurve = *engine::Curve::Preset("overshoot");
    const float e = config.openingCurve.Evaluate(0.7f);
    // The test means something only if the curve really exceeds 1 here. The pose then goes beyond
    // opened, while unclamped alpha would be 0.2 + 0.7e, above the visible 0.9.
    ASSERT_GT(e, 1.0f);
    Lerp(true, 0.7f);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y + (OPENED_Y - CLOSED_Y) * e);
    EXPECT_GT(y(), OPENED_Y);
    EXPECT_GT(target()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.9f);
}

TEST_F(ConfigLerp, MiddleRectangleIsPassedAtHalfTheEasedFractionInBothDirections) {
    engine::UiRect* middle = R(middleObject);
    struct Row {
        bool opening;
        float time;
        float y;
    };
    // Each half of the eased fraction covers one leg: 0.25 is 0.25 x 2 = 0.5 of the first, and
    // 0.75 is (0.75 - 0.5) x 2 = 0.5 of the second. Closing walks the legs in reverse, from opened
    // through middle to closed.
    const std::vector<Row> rows = {
        {true, 0.25f, CLOSED_Y + (-200 - CLOSED_Y) * 0.5f},
        {true, 0.5f, -200},
        {true, 0.75f, -200 + (OPENED_Y + 200) * 0.5f},
        {false, 0.25f, OPENED_Y + (-200 - OPENED_Y) * 0.5f},
        {false, 0.75f, -200 + (CLOSED_Y + 200) * 0.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.opening << " " << r.time);
        LerpMiddle(r.opening, r.time, middle);
        EXPECT_FLOAT_EQ(y(), r.y);
        // Alpha from the eased fraction, not from the half-way fractions.
        EXPECT_FLOAT_EQ(group->alpha, r.opening ? 0.2f + 0.7f * r.time : 0.9f - 0.7f * r.time);
    }
}

TEST_F(ConfigLerp, MiddleFormClampsOvershootAndFallsBackWithoutMiddle) {
    config.openingCurve = *engine::Curve::Preset("overshoot");
    LerpMiddle(true, 0.7f, R(middleObject));
    EXPECT_FLOAT_EQ(y(), OPENED_Y) << "with a middle rectangle the pose never passes the ends";
    // A null middle is allowed and gives the two-rectangle result, including its overshoot, so the
    // clamp belongs to the middle form alone.
    LerpMiddle(true, 0.7f, nullptr);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y + (OPENED_Y - CLOSED_Y) * config.openingCurve.Evaluate(0.7f));
}

TEST_F(ConfigLerp, RectangleLerpWritesAllSixValuesUnclamped) {
    engine::UiRect* from = R(closedObject);
    engine::UiRect* to = R(openedObject);
    from->anchorMin = {0, 0};
    to->anchorMin = {0.5f, 1};
    from->anchorMax = {1, 0};
    to->anchorMax = {1, 2};
    from->SetLocalPosition({0, 0, 10});
    to->SetLocalPosition({4, 0, 20});
    from->SetLocalRotation(engine::QuatIdentity());
    to->SetLocalRotation(engine::Euler(0, 0, 90));
    to->sizeDelta = {999, 999};  // not part of the pose

    // The static form takes the fraction as given, with no curve or clamp. At 1.5, anchorMin goes
    // from (0, 0) past (0.5, 1) to (0.75, 1.5), and the local z from 10 past 20 to 25.
    TovraWindowAnimationConfig::Lerp(target(), from, to, 1.5f);
    EXPECT_EQ(target()->anchorMin, engine::Vec2(0.75f, 1.5f));
    EXPECT_EQ(target()->anchorMax, engine::Vec2(1, 3));
    EXPECT_FLOAT_EQ(target()->localScale().x, 0.5f + 0.5f * 1.5f);
    EXPECT_FLOAT_EQ(target()->localPosition().z, 25);
    EXPECT_FLOAT_EQ(target()->anchoredPosition.y, CLOSED_Y + (OPENED_Y - CLOSED_Y) * 1.5f);
    // The target keeps its own size although the end rectangle has 999, so a window can be posed
    // from rectangles of another size.
    EXPECT_EQ(target()->sizeDelta, engine::Vec2(100, 100));

    // Rotation: component-wise, then normalised: half-way between 0 and 90 degrees is 45.
    TovraWindowAnimationConfig::Lerp(target(), from, to, 0.5f);
    // Averaging the two quaternions gives a length of about 0.924, so without normalising, the
    // rotation would not be a unit quaternion.
    EXPECT_NEAR(glm::length(target()->localRotation()), 1.0f, 1e-6f);
    EXPECT_NEAR(engine::Angle(target()->localRotation(), engine::Euler(0, 0, 45)), 0.0f, 1e-3f);
}

TEST(WindowConfigAsset, ShippedConfigsLoadWithPositiveSpeed) {
    engine::Log::SetEcho(false);
    auto& db = engine::AssetDatabase::Get();
    db.SetRoot(GR_ASSETS_DIR);
    // Errors are collected in the shared database, so earlier ones are cleared to make the final
    // comparison concern these three loads alone.
    db.ClearErrors();
    for (const char* path : {"ui/windowSlide.json", "ui/windowPop.json", "ui/windowFade.json"}) {
        SCOPED_TRACE(path);
        auto config = db.LoadAsset<TovraWindowAnimationConfig>(path);
        ASSERT_TRUE(config);
        // The animation time is found by dividing by speed, so zero would give an animation that
        // does not end.
        EXPECT_GT(config->speed, 0);
        EXPECT_FALSE(config->openingCurve.empty());
        EXPECT_FALSE(config->closingCurve.empty()) << "useCurvesForAlpha needs both curves";
        EXPECT_LT(config->hiddenAlpha, config->visibleAlpha);
    }
    EXPECT_EQ(db.errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace uitest
