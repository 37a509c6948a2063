/*
 * Draws overlay rectangles, overlay text and world-space labels through the GL renderer, then
 * checks the picture that comes back. Each test submits its items, calls Capture to copy the frame
 * into memory, and only then reads it with At or Centroid. The overlay tests start from a black,
 * empty world drawn in SetUp, so a coloured pixel can only come from the overlay. The label tests
 * skip that step and pass their text to DrawWorld, where it shares the view and depth with the
 * geometry.
 */
#include "RenderFixture.h"
#include "engine/render/RenderTypes.h"

namespace render_test {
namespace {

class OverlayRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function only. Without this check,
        // DrawWorld would run with no GL context.
        if (IsSkipped()) return;
        RenderView black = View();
        Renderer::Get().DrawWorld(black, NoShadows(), {});
    }
    // One channel above 60 of 255 is enough, so faint edge pixels of the glyphs do not count as
    // lit.
    static bool Lit(const Rgba& p) { return p.r > 60 || p.g > 60 || p.b > 60; }
};

TEST_F(OverlayRenderTest, RectanglesUseBottomLeftPixelCoordinatesAndBlend) {
    // The last two rectangles cover the same area. Blue at alpha 0.5 over opaque green leaves half
    // of each, 0.5 * 255 = 127.5, which is why both channels are expected near 128.
    Renderer::Get().DrawOverlay({OverlayItem::Rect({10, 20}, {30, 40}, {1, 0, 0, 1}),
                                 OverlayItem::Rect({100, 10}, {20, 20}, {0, 1, 0, 1}),
                                 OverlayItem::Rect({100, 10}, {20, 20}, {0, 0, 1, 0.5f})});
    Capture();
    // Inside and just outside each edge of the first rectangle (x 10..40, y 20..60).
    EXPECT_TRUE(IsRed(At(10, 20)));
    // The far edges are exclusive: 10 + 30 = 40 and 20 + 40 = 60, so 39 and 59 are the last filled
    // column and row.
    EXPECT_TRUE(IsRed(At(39, 59)));
    EXPECT_FALSE(IsRed(At(9, 30)));
    EXPECT_FALSE(IsRed(At(40, 30)));
    EXPECT_FALSE(IsRed(At(20, 19)));
    EXPECT_FALSE(IsRed(At(20, 60)));
    // Later items draw over earlier ones, blended by alpha.
    const Rgba mixed = At(110, 20);
    EXPECT_NEAR(mixed.g, 128, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
}

TEST_F(OverlayRenderTest, RoundedCornersLeaveTheCornerEmpty) {
    Renderer::Get().DrawOverlay({OverlayItem::Rect({20, 20}, {80, 60}, {1, 0, 0, 1}, 20)});
    Capture();
    // With radius 20 the corner's circle is centred at (40, 40). The middle of pixel (21, 21) is
    // 18.5 away on both axes, about 26 in a straight line, so it lies outside the curve. The same
    // holds for (98, 78) and the circle at (80, 60).
    EXPECT_FALSE(IsRed(At(21, 21)));
    EXPECT_FALSE(IsRed(At(98, 78)));
    EXPECT_TRUE(IsRed(At(60, 50)));
    EXPECT_TRUE(IsRed(At(21, 50)));  // straight edge is still filled
    EXPECT_TRUE(IsRed(At(60, 21)));
}

TEST_F(OverlayRenderTest, TransformMovesAndRotatesTheElement) {
    OverlayItem r = OverlayItem::Rect({0, 0}, {40, 10}, {1, 0, 0, 1});
    // Quarter turn about the rectangle's own origin, then placed at (80, 30): it becomes 10 x 40
    // spanning x 70..80, y 30..70.
    r.transform = glm::translate(Mat4(1), Vec3(80, 30, 0)) * glm::rotate(Mat4(1), PI / 2, Vec3(0, 0, 1));
    Renderer::Get().DrawOverlay({r});
    Capture();
    // The rotation applies first and sends (x, y) to (-y, x), so the far corner (40, 10) becomes
    // (-10, 40) and lands on (70, 70) after the move. This point is inside that upright shape.
    EXPECT_TRUE(IsRed(At(75, 60)));
    // Without the rotation the rectangle would cover x 80..120, y 30..40 and include this pixel,
    // so red here means the turn was lost.
    EXPECT_FALSE(IsRed(At(100, 35)));
}

TEST_F(OverlayRenderTest, TextDrawsInsideItsMeasuredBox) {
    TextStyle style;
    style.size = 32;
    style.color = Color(1, 1, 1);
    const Vec2 origin(10, 30);
    const Vec2 box(140, 60);
    Renderer::Get().DrawOverlay({OverlayItem::Text("Run!\nGo", origin, box, style)});
    Capture();
    const TextMetrics m = Renderer::Get().MeasureText("Run!\nGo", style);
    EXPECT_EQ(m.lineCount, 2);
    // Top-left aligned: the block spans x origin..origin+width, y top-height..top.
    const float top = origin.y + box.y;
    // Lit pixels are sorted by whether they fall in the measured block, with two pixels of slack
    // on each side for soft glyph edges.
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!Lit(At(x, y))) continue;
            const bool in =
                x >= origin.x - 2 && x <= origin.x + m.width + 2 && y >= top - m.height - 2 && y <= top + 2;
            (in ? inside : outside)++;
        }
    }
    // Without a lower bound, drawing no text at all would also give zero pixels outside and pass.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(OverlayRenderTest, TextColourAndRightAlignment) {
    TextStyle style;
    style.size = 28;
    style.color = Color(0, 1, 0);
    style.alignH = TextAlignH::Right;
    style.alignV = TextAlignV::Middle;
    Renderer::Get().DrawOverlay({OverlayItem::Text("42", {0, 0}, {W - 10.0f, float(H)}, style)});
    Capture();
    const auto [center, count] = Centroid([](const Rgba& p) { return p.g > 100; });
    // Centroid returns (0, 0) when nothing matches, so the count has to be checked before the
    // centre means anything.
    ASSERT_GT(count, 20);
    EXPECT_EQ(Centroid([](const Rgba& p) { return p.r > 60 || p.b > 60; }).second, 0);
    const float width = Renderer::Get().MeasureText("42", style).width;
    // The box ends at W - 10 = 150 and the text is flush with that edge, so its middle sits half
    // the measured width to the left of 150.
    EXPECT_NEAR(center.x, W - 10.0f - width / 2, 4);
    EXPECT_NEAR(center.y, H / 2.0f, 4);
}

class WorldTextRenderTest : public RenderTest {};

TEST_F(WorldTextRenderTest, LabelFacesItsForwardAndReadsLeftToRight) {
    WorldText label;
    label.text = "Ab";
    label.style.size = 1;
    label.style.color = Color(1, 1, 1);
    label.style.alignV = TextAlignV::Middle;  // left-aligned: starts at the origin, runs right
    label.matrix = glm::translate(Mat4(1), Vec3(0, 0, 5));
    Renderer::Get().DrawWorld(View(), NoShadows(), {}, {label});
    Capture();
    auto white = [](const Rgba& p) { return p.r > 100 && p.g > 100 && p.b > 100; };
    const auto [center, count] = Centroid(white);
    ASSERT_GT(count, 30);
    // The label starts at the middle column, 80, and runs right, so its centroid must lie clearly
    // beyond it. Mirrored text would run left and fall below 80.
    EXPECT_GT(center.x, W / 2.0f + 5);
    EXPECT_NEAR(center.y, H / 2.0f, 6);

    // Seen from behind, turned to face away, it still reads towards the viewer's right.
    Renderer::Get().BeginFrame(W, H);
    // The camera now sits at z = 10 and looks back along -z. The half turn makes the label's
    // forward point the same way as the view again, which is the side it reads from.
    label.matrix = glm::translate(Mat4(1), Vec3(0, 0, 5)) * glm::mat4_cast(Euler(0, 180, 0));
    Renderer::Get().DrawWorld(View({0, 0, 10}, Vectors::back), NoShadows(), {}, {label});
    Capture();
    EXPECT_GT(Centroid(white).first.x, W / 2.0f + 5);
}

TEST_F(WorldTextRenderTest, OpaqueGeometryInFrontHidesTheLabel) {
    WorldText label;
    label.text = "Hidden";
    label.style.size = 1;
    label.style.alignH = TextAlignH::Center;
    label.style.alignV = TextAlignV::Middle;
    label.matrix = glm::translate(Mat4(1), Vec3(0, 0, 8));
    // The cube stands at z = 4, between the camera and the label at z = 8. It is pure red on a
    // black clear colour, so green above 100 could only come from the label.
    Renderer::Get().DrawWorld(View(), NoShadows(), {Item("cube", Unlit({1, 0, 0}), {0, 0, 4}, {4, 4, 1})},
                              {label});
    Capture();
    EXPECT_EQ(Centroid([](const Rgba& p) { return p.g > 100; }).second, 0);
}

}  // namespace
}  // namespace render_test
