/*
 * Checks how anchors, pivot, offset and size become a rectangle, first on the root canvas through
 * a table of cases and then through nested parents. Three views of a rectangle are compared: its
 * own space around the pivot, canvas units, and screen pixels. Layout in canvas units ignores an
 * element's scale and rotation, while the screen rectangle and hit test apply them. The fixture's
 * default screen has one pixel per unit, so any difference between the two comes from those
 * transforms.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "UiFixture.h"
#include "engine/math/Math.h"

namespace uitest {
namespace {

using engine::Rect;

// The tolerance absorbs float rounding from the anchor fractions and matrix products.
void ExpectRect(const Rect& got, Vec2 min, Vec2 size) {
    EXPECT_NEAR(got.min.x, min.x, 1e-3f);
    EXPECT_NEAR(got.min.y, min.y, 1e-3f);
    EXPECT_NEAR(got.size.x, size.x, 1e-3f);
    EXPECT_NEAR(got.size.y, size.y, 1e-3f);
}

struct LayoutCase {
    const char* name;
    // Size is (anchorMax - anchorMin) * parent size + sizeDelta. The pivot lands at the point that
    // fraction of the way between the anchors, plus anchoredPosition, and the minimum corner is
    // pivot * size before it. In topBarStretchedWide the width is 1080 - 40 = 1040, x is 540 - 520
    // = 20 and y is 1920 - 50 - 200 = 1670.
    Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    Vec2 expectedMin, expectedSize;
};
// A failure names the row.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class UiRectLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

// The canvas is 1080 x 1920 canvas units.
const LayoutCase LAYOUT_CASES[] = {
    {"centredBox", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f}, {440, 910}, {200, 100}},
    {"centredBoxMoved",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {30, -40},
     {200, 100},
     {0.5f, 0.5f},
     {470, 870},
     {200, 100}},
    {"pivotBottomLeft", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0, 0}, {540, 960}, {200, 100}},
    {"pivotTopRight", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {1, 1}, {340, 860}, {200, 100}},
    {"topLeftCorner", {0, 1}, {0, 1}, {20, -20}, {300, 150}, {0, 1}, {20, 1750}, {300, 150}},
    {"stretchAll", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {1080, 1920}},
    {"stretchWithPadding", {0, 0}, {1, 1}, {0, 0}, {-100, -200}, {0.5f, 0.5f}, {50, 100}, {980, 1720}},
    {"topBarStretchedWide", {0, 1}, {1, 1}, {0, -50}, {-40, 200}, {0.5f, 1}, {20, 1670}, {1040, 200}},
    {"bottomHalf", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {1080, 960}},
    {"offCentrePivotOnStretch",
     {0.25f, 0.25f},
     {0.75f, 0.75f},
     {10, 0},
     {0, 0},
     {0, 0},
     {280, 480},
     {540, 960}},
};

// The own-space rectangle puts the pivot at the origin, so centredBox, 200 x 100 with a central
// pivot, starts at (-100, -50) wherever it is placed on the canvas.
TEST_P(UiRectLayout, CanvasRectFollowsAnchorsPivotAndSize) {
    const LayoutCase& c = GetParam();
    engine::UiRect* r = AddRect("r", c.anchorMin, c.anchorMax, c.anchoredPosition, c.sizeDelta, c.pivot);
    ExpectRect(r->CanvasRect(), c.expectedMin, c.expectedSize);
    // At one pixel per unit the screen rectangle is the same.
    ExpectRect(r->ScreenRect(), c.expectedMin, c.expectedSize);
    // The own-space rectangle is centred on the pivot.
    ExpectRect(r->rect(), -c.pivot * c.expectedSize, c.expectedSize);
}

// The row names become test names, so they must be unique and made of characters GoogleTest
// accepts, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, UiRectLayout, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using UiRectNesting = UiFixture;

TEST_F(UiRectNesting, ChildLaysOutInsideItsParentsRectangle) {
    // A panel at (100, 200) sized 400 x 600; its child fills the right half with 10 units inset.
    engine::UiRect* panel = AddBox("panel", {100, 200}, {400, 600});
    // The panel's right half starts at x 300 and is 200 wide. A sizeDelta of -20 with a central
    // pivot takes 10 from each side, giving x 310 and width 180; vertically, y 210 and height 580.
    engine::UiRect* half =
        AddRect("half", {0.5f, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}, &panel->sceneObject());
    ExpectRect(half->CanvasRect(), {310, 210}, {180, 580});
    // Offsets add up through the levels: (310, 210) + (5, 5) = (315, 215).
    engine::UiRect* corner = AddBox("corner", {5, 5}, {10, 10}, &half->sceneObject());
    ExpectRect(corner->CanvasRect(), {315, 215}, {10, 10});
}

TEST_F(UiRectNesting, PlainTransformPassesItsParentsRectangleThrough) {
    engine::UiRect* panel = AddBox("panel", {100, 200}, {400, 600});
    // The group has no rectangle of its own, so the stretched child must resolve its anchors
    // against the panel above it.
    engine::SceneObject* group = panel->sceneObject().CreateChild("group");
    engine::UiRect* child = AddRect("child", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, group);
    ExpectRect(child->CanvasRect(), {100, 200}, {400, 600});
}

TEST_F(UiRectNesting, ScaleAndRotationActAboutThePivot) {
    engine::UiRect* box = AddRect("box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    box->SetLocalScale({2, 2, 1});
    // Layout ignores scale; the screen rectangle grows about the centre.
    ExpectRect(box->CanvasRect(), {440, 910}, {200, 100});
    // Doubling 200 x 100 about the centre (540, 960) moves the corner to (340, 860). The points
    // below lie 5 pixels either side of the new left edge, so the hit test has to use the scaled
    // shape.
    ExpectRect(box->ScreenRect(), {340, 860}, {400, 200});
    EXPECT_TRUE(box->ContainsScreenPoint({345, 865}));
    EXPECT_FALSE(box->ContainsScreenPoint({335, 865}));

    // Scale is put back first so that the rotation is tested alone.
    box->SetLocalScale({1, 1, 1});
    box->SetLocalRotation(engine::Euler(0, 0, 90));
    // A quarter turn swaps the extents: 100 wide, 200 tall around the same centre.
    ExpectRect(box->ScreenRect(), {490, 860}, {100, 200});
    // This point is above the unturned box, which ends at y 1010, but inside the turned one. The
    // next point is the reverse: inside the unturned width, yet beyond the turned right edge at x
    // 590.
    EXPECT_TRUE(box->ContainsScreenPoint({540, 1050}));
    EXPECT_FALSE(box->ContainsScreenPoint({630, 960}));
}

TEST_F(UiRectNesting, ParentScaleCarriesToChildrenOnScreen) {
    engine::UiRect* panel = AddRect("panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    // The child keeps its own scale of 1, so the halved size on screen can only come from the
    // panel.
    panel->SetLocalScale({0.5f, 0.5f, 1});
    engine::UiRect* child = AddBox("child", {0, 0}, {100, 100}, &panel->sceneObject());
    // Child's corner is the panel's corner (340, 760) pulled halfway to the centre (540, 960).
    ExpectRect(child->ScreenRect(), {440, 860}, {50, 50});
}

TEST_F(UiRectNesting, AnchoredPositionDecidesInPlanePositionNotLocalPosition) {
    engine::UiRect* box = AddBox("box", {100, 100}, {50, 50});
    // The x and y written here must have no effect on layout, which takes the in-plane position
    // from anchoredPosition.
    box->SetLocalPosition({999, -999, 3});
    ExpectRect(box->CanvasRect(), {100, 100}, {50, 50});
}

}  // namespace
}  // namespace uitest
