// The world pass draws each mesh once per pass with every object's material carried by its
// instance, from one upload of the frame's instances into per-mesh ranges of one buffer. What
// could go wrong: an object drawn in a neighbour's colour, lit when it is unlit, an instance
// lost when its mesh's range moves or the buffer is packed again, or a frame that goes back to
// a draw (or an upload, or a flush) per material.
#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/gl/GlCalls.h"
#include "engine/render/gl/GlRenderer.h"

namespace render_test {
namespace {

class InstancingRenderTest : public RenderTest {
protected:
    // Straight at the camera, no ambient: a lit face towards the camera is colour x intensity.
    static DirectionalLight FacingLight(bool shadows) {
        DirectionalLight l;
        l.direction = Vectors::forward;
        l.color = Color(1, 1, 1);
        l.intensity = 0.5f;
        l.ambient = Color(0, 0, 0);
        l.shadows = shadows;
        return l;
    }
    static MaterialPtr Make(Color color, Color emission, bool unlit, bool transparent = false) {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->emission = emission;
        m->unlit = unlit;
        m->transparent = transparent;
        return m;
    }
    // The pixel where a world point lands for View() (camera at the origin looking along +z).
    Rgba Pixel(Vec3 p) const {
        const Mat4 vp = Renderer::Projection(60, float(W) / H, 0.1f, 1000.0f) * View().view;
        const Vec4 c = vp * Vec4(p, 1);
        return At(int((c.x / c.w * 0.5f + 0.5f) * W), int((c.y / c.w * 0.5f + 0.5f) * H));
    }
    static void ExpectColour(const Rgba& p, Color expected, const char* what) {
        EXPECT_NEAR(p.r, expected.r * 255, 3) << what;
        EXPECT_NEAR(p.g, expected.g * 255, 3) << what;
        EXPECT_NEAR(p.b, expected.b * 255, 3) << what;
    }
};

TEST_F(InstancingRenderTest, ObjectsOfOneMeshInManyMaterialsAreOneDrawEachInItsOwnColour) {
    struct Case {
        const char* what;
        MaterialPtr material;
        Color seen;  // lit: colour x 0.5 + emission; unlit: colour + emission
    };
    const Case cases[] = {
        {"lit red", Make({1, 0, 0}, {0, 0, 0}, false), {0.5f, 0, 0}},
        {"lit green with blue emission", Make({0, 1, 0}, {0, 0, 0.4f}, false), {0, 0.5f, 0.4f}},
        {"unlit blue", Make({0, 0, 1}, {0, 0, 0}, true), {0, 0, 1}},
        {"unlit grey with red emission", Make({0.3f, 0.3f, 0.3f}, {0.5f, 0, 0}, true), {0.8f, 0.3f, 0.3f}},
        {"lit white", Make({1, 1, 1}, {0, 0, 0}, false), {0.5f, 0.5f, 0.5f}},
    };
    std::vector<DrawItem> items;
    for (size_t i = 0; i < std::size(cases); ++i)
        items.push_back(Item("cube", cases[i].material, {-4.0f + 2.0f * static_cast<float>(i), 0, 12}));
    // A transparent object is drawn on its own, its instance values set as constants: it must
    // not pick up the last instanced object's colour.
    items.push_back(Item("cube", Make({1, 1, 0, 1}, {0, 0, 0}, true, true), {0, 3, 12}));

    const engine::gl::CallCounts before = engine::gl::Calls();
    Renderer::Get().DrawWorld(View(), FacingLight(false), items);
    const engine::gl::CallCounts calls = engine::gl::Calls() - before;
    Capture();
    for (size_t i = 0; i < std::size(cases); ++i)
        ExpectColour(Pixel({-4.0f + 2.0f * static_cast<float>(i), 0, 11.5f}), cases[i].seen, cases[i].what);
    ExpectColour(Pixel({0, 3, 11.5f}), {1, 1, 0}, "transparent yellow");
    // Five opaque cubes in five materials: one instanced draw, plus the transparent one.
    EXPECT_EQ(calls.draws, 2u);
    EXPECT_EQ(Renderer::Get().LastStats().drawCalls, 2);
    EXPECT_EQ(Renderer::Get().LastStats().instances, 6);
}

// With shadows: the map's casters and the view's objects go up in one upload, each mesh is one
// draw per pass whatever the materials, and nothing is flushed in the middle of the passes.
TEST_F(InstancingRenderTest, AShadowedFrameIsOneUploadAndADrawPerMeshAndPassWithoutFlushes) {
    DirectionalLight light = FacingLight(true);
    light.direction = Normalize(Vec3(0.3f, -1, 0.4f));
    std::vector<DrawItem> items = {Item("plane", Make({1, 1, 1}, {0, 0, 0}, false), {0, -1, 10}, {20, 1, 20})};
    const char* meshes[] = {"cube", "sphere"};
    for (int i = 0; i < 12; ++i) {
        const float c = 0.2f + 0.06f * static_cast<float>(i);
        items.push_back(Item(meshes[i % 2], Make({c, 1 - c, 0.5f}, {0, 0, 0}, false),
                             {-3.0f + 0.6f * static_cast<float>(i), 0, 8.0f + 0.5f * static_cast<float>(i % 3)},
                             {0.4f, 0.4f, 0.4f}));
    }
    Renderer::Get().DrawWorld(View({0, 3, 0}, Normalize(Vec3(0, -0.3f, 1))), light, items);  // warm-up
    Renderer::Get().BeginFrame(W, H);
    const engine::gl::CallCounts before = engine::gl::Calls();
    Renderer::Get().DrawWorld(View({0, 3, 0}, Normalize(Vec3(0, -0.3f, 1))), light, items);
    const engine::gl::CallCounts calls = engine::gl::Calls() - before;
    const Renderer::Stats& stats = Renderer::Get().LastStats();
    ASSERT_GT(stats.shadowTexels, 0) << "the shadow pass must run for this test to mean anything";
    EXPECT_GT(stats.shadowCasters, 0);
    EXPECT_EQ(calls.flushes, 0u);
    EXPECT_EQ(calls.uploads, 1u);
    EXPECT_EQ(calls.draws, static_cast<uint64_t>(stats.drawCalls));
    // Three meshes, two passes; thirteen materials would have been thirteen draws a pass.
    EXPECT_LE(calls.draws, 6u);
    EXPECT_EQ(stats.instances, 13);
}

// A mesh's range of the instance buffer grows when a frame has more of it than the range holds
// (what was put already moves along), and ranges of meshes that are gone are packed away again;
// either way every object keeps its own place and colour.
TEST_F(InstancingRenderTest, ObjectsKeepTheirColoursWhenRangesGrowAndArePackedAgain) {
    auto grid = [](int count) {
        std::vector<DrawItem> items;
        for (int i = 0; i < count; ++i) {
            const int x = i % 8, y = i / 8;
            auto m = std::make_shared<Material>();
            m->unlit = true;
            m->color = Color(static_cast<float>(x) / 7.0f, static_cast<float>(y) / 4.0f, i % 2 ? 1.0f : 0.0f);
            // Cubes and spheres alternate, so each mesh's range moves while the other's is in use.
            items.push_back(Item(i % 2 ? "sphere" : "cube", m,
                                 {-7.0f + 2.0f * static_cast<float>(x), -4.0f + 2.0f * static_cast<float>(y), 20},
                                 {1.5f, 1.5f, 1.5f}));
        }
        return items;
    };
    auto check = [&](int count, const char* when) {
        Renderer::Get().BeginFrame(W, H);
        const std::vector<DrawItem> items = grid(count);
        Renderer::Get().DrawWorld(View(), NoShadows(), items);
        Capture();
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << when << ", object " << i);
            ExpectColour(Pixel(Vec3(items[static_cast<size_t>(i)].matrix[3])), items[static_cast<size_t>(i)].material->color,
                         when);
        }
    };
    check(3, "few");
    check(40, "grown");
    check(5, "shrunk");

    // Many short-lived meshes take ranges of their own; once they are gone the buffer is packed.
    {
        std::vector<std::shared_ptr<Mesh>> temporary;
        std::vector<DrawItem> items;
        for (int i = 0; i < 40; ++i) {
            temporary.push_back(std::make_shared<Mesh>(Mesh::Cube()));
            DrawItem d = Item("cube", Unlit({1, 1, 1}), {-7.0f + 0.3f * static_cast<float>(i), 6, 20});
            d.mesh = temporary.back();
            items.push_back(d);
        }
        Renderer::Get().BeginFrame(W, H);
        Renderer::Get().DrawWorld(View(), NoShadows(), items);
    }
    const size_t spread = Renderer::Get().GlState().meshes.InstanceCapacity();
    check(40, "after packing");
    EXPECT_LT(Renderer::Get().GlState().meshes.InstanceCapacity(), spread) << "the buffer was not packed";
}

}  // namespace
}  // namespace render_test
