#include <cmath>
#include <fstream>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTypes.h"

namespace render_test {
namespace {

class WorldRenderTest : public RenderTest {};

TEST_F(WorldRenderTest, ClearColourIsReadBack) {
    RenderView view = View();
    view.clear = Color(0.2f, 0.4f, 0.6f, 1);
    Renderer::Get().DrawWorld(view, NoShadows(), {});
    Capture();
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {W / 2, H / 2}}) {
        const Rgba p = At(x, y);
        EXPECT_NEAR(p.r, 51, 1);
        EXPECT_NEAR(p.g, 102, 1);
        EXPECT_NEAR(p.b, 153, 1);
        EXPECT_EQ(p.a, 255);
    }
}

TEST_F(WorldRenderTest, UnlitCubeInFrontCoversTheCentreOnly) {
    Renderer::Get().DrawWorld(View(), NoShadows(), {Item("cube", Unlit({1, 0, 0}), {0, 0, 5})});
    Capture();
    const Rgba c = At(W / 2, H / 2);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_FALSE(IsRed(At(0, 0)));
    EXPECT_FALSE(IsRed(At(W - 1, H - 1)));
}

TEST_F(WorldRenderTest, NothingBehindTheCameraIsDrawn) {
    Renderer::Get().DrawWorld(View(), NoShadows(), {Item("cube", Unlit({1, 0, 0}), {0, 0, -5})});
    Capture();
    EXPECT_EQ(Centroid(IsRed).second, 0);
}

// Left-handed world: +x is on the right of the picture and +y at the top, for a camera looking
// along +z and for one turned to look along +x (its right is then -z).
TEST_F(WorldRenderTest, AxesAppearWhereTheEngineHandednessPutsThem) {
    struct Case {
        Vec3 cameraForward;
        Vec3 offset;  // from the point 10 units ahead
        bool right, up;
    };
    const Case cases[] = {
        {Vectors::forward, {2, 0, 0}, true, false}, {Vectors::forward, {-2, 0, 0}, false, false},
        {Vectors::forward, {0, 2, 0}, false, true}, {Vectors::right, {0, 0, -2}, true, false},
        {Vectors::right, {0, 0, 2}, false, false},  {Vectors::back, {-2, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        Renderer::Get().BeginFrame(W, H);
        Renderer::Get().DrawWorld(View({0, 0, 0}, c.cameraForward), NoShadows(),
                                  {Item("cube", Unlit({1, 0, 0}), c.cameraForward * 10.0f + c.offset)});
        Capture();
        const auto [center, count] = Centroid(IsRed);
        ASSERT_GT(count, 0);
        const bool horizontal = c.offset.y == 0;
        if (horizontal) {
            EXPECT_EQ(center.x > W / 2.0f, c.right)
                << "forward " << c.cameraForward.x << "," << c.cameraForward.z;
            EXPECT_NEAR(center.y, H / 2.0f, 2);
        } else {
            EXPECT_EQ(center.y > H / 2.0f, c.up);
            EXPECT_NEAR(center.x, W / 2.0f, 2);
        }
    }
}

TEST_F(WorldRenderTest, LitFaceTowardsTheLightIsBrighterAndColourFollowsTheMaterial) {
    auto lit = std::make_shared<Material>();
    lit->color = Color(0.8f, 0.8f, 0.8f);
    DirectionalLight light = NoShadows();
    light.ambient = Color(0.1f, 0.1f, 0.1f);
    light.color = Color(1, 1, 1);
    // Two quads facing the camera; the light shines straight onto the first, away from the second.
    light.direction = Vectors::forward;
    Renderer::Get().DrawWorld(View(), light, {Item("quad", lit, {-1.5f, 0, 5})});
    Capture();
    const Rgba towards = At(W / 2 - 25, H / 2);
    Renderer::Get().BeginFrame(W, H);
    light.direction = Vectors::back;
    Renderer::Get().DrawWorld(View(), light, {Item("quad", lit, {-1.5f, 0, 5})});
    Capture();
    const Rgba away = At(W / 2 - 25, H / 2);
    EXPECT_NEAR(towards.r, 0.8 * 1.1 * 255, 3);
    EXPECT_NEAR(away.r, 0.8 * 0.1 * 255, 3);

    // Emission adds to the lit colour.
    lit->emission = Color(0, 0.5f, 0);
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(View(), light, {Item("quad", lit, {-1.5f, 0, 5})});
    Capture();
    EXPECT_NEAR(At(W / 2 - 25, H / 2).g, (0.08 + 0.5) * 255, 3);
}

TEST_F(WorldRenderTest, NormalsStayPerpendicularUnderNonUniformScale) {
    // A quad turned 45 degrees about y, then stretched along world x: its surface normal is the
    // inverse transpose of that matrix applied to -z, not the matrix itself (which would tilt it
    // the other way and light the face at about 0.6 of full).
    auto lit = std::make_shared<Material>();
    lit->color = Color(0.8f, 0.8f, 0.8f);
    DirectionalLight light = NoShadows();
    light.ambient = Color(0.1f, 0.1f, 0.1f);
    light.color = Color(1, 1, 1);
    const Mat4 turned = glm::mat4_cast(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
    const Mat4 stretch = glm::scale(Mat4(1), Vec3(3, 1, 1));
    DrawItem item = Item("quad", lit, {0, 0, 0});
    item.matrix = glm::translate(Mat4(1), Vec3(0, 0, 6)) * stretch * turned;
    const Vec3 n0 = Vec3(turned * Vec4(0, 0, -1, 0));
    const Vec3 normal = Normalize(Vec3(n0.x / 3.0f, n0.y, n0.z));
    light.direction = -normal;
    Renderer::Get().DrawWorld(View(), light, {item});
    Capture();
    EXPECT_NEAR(At(W / 2, H / 2).r, 0.8 * 1.1 * 255, 4);
}

TEST_F(WorldRenderTest, BackFacesAreCulled) {
    // The quad faces -z: seen from behind it is not drawn.
    Renderer::Get().DrawWorld(View({0, 0, 10}, Vectors::back), NoShadows(),
                              {Item("quad", Unlit({1, 0, 0}), {0, 0, 5})});
    Capture();
    EXPECT_EQ(Centroid(IsRed).second, 0);
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(View(), NoShadows(), {Item("quad", Unlit({1, 0, 0}), {0, 0, 5})});
    Capture();
    EXPECT_GT(Centroid(IsRed).second, 0);
}

TEST_F(WorldRenderTest, ShadowDarkensTheGroundUnderABox) {
    auto ground = std::make_shared<Material>();
    ground->color = Color(1, 1, 1);
    auto box = std::make_shared<Material>();
    box->color = Color(0, 0, 1);
    DirectionalLight light;
    light.direction = Vectors::down;
    light.ambient = Color(0.2f, 0.2f, 0.2f);
    light.shadows = true;
    // Camera above the ground looking down at an angle; the box floats over x = -2.
    const Vec3 eye(0, 6, -4);
    const RenderView view = View(eye, Normalize(Vec3(0, -6, 8)));
    const std::vector<DrawItem> items = {Item("plane", ground, {0, 0, 4}),
                                         Item("cube", box, {-2, 2, 4}, {1.5f, 0.2f, 1.5f})};
    Renderer::Get().DrawWorld(view, light, items);
    Capture();
    // The ground points under the box and beside it.
    const Rgba shadowed = AtPoint(view, {-2, 0, 4});
    const Rgba open = AtPoint(view, {2, 0, 4});
    EXPECT_NEAR(open.r, 255, 2);
    EXPECT_NEAR(shadowed.r, 0.2 * 255, 6);
    EXPECT_EQ(shadowed.b, shadowed.r);  // ground, not the box

    // With shadows off the same spot is fully lit.
    light.shadows = false;
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(view, light, items);
    Capture();
    EXPECT_NEAR(AtPoint(view, {-2, 0, 4}).r, 255, 2);
}

// Culling works on bounding spheres per pass: a big object centred off screen still shows its
// part that reaches in, and a caster outside the camera's view still shadows what it sees.
TEST_F(WorldRenderTest, CulledPassesKeepWhatReachesIntoView) {
    // A long bar centred far left of the view; its right end crosses the centre of the frame.
    Renderer::Get().DrawWorld(View(), NoShadows(),
                              {Item("cube", Unlit({1, 0, 0}), {-6, 0, 5}, {12.5f, 1, 1})});
    Capture();
    EXPECT_TRUE(IsRed(At(W / 2 - 2, H / 2)));
    EXPECT_TRUE(IsRed(At(2, H / 2)));

    auto ground = std::make_shared<Material>();
    ground->color = Color(1, 1, 1);
    auto box = std::make_shared<Material>();
    box->color = Color(0, 0, 1);
    DirectionalLight light;
    light.direction = Normalize(Vec3(1, -1, 0));  // shines from the left, down to the right
    light.ambient = Color(0.2f, 0.2f, 0.2f);
    // Looking straight down at the ground; the box hangs 4 units up, 4 left of the centre: out
    // of view, but its shadow falls on the middle of the frame.
    const Vec3 eye(0, 6, 4);
    const RenderView view = View(eye, Vectors::down);
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(
        view, light, {Item("plane", ground, {0, 0, 4}), Item("cube", box, {-4, 4, 4}, {1.5f, 0.2f, 1.5f})});
    Capture();
    EXPECT_EQ(Centroid([](const Rgba& p) { return p.b > p.r + 40; }).second, 0) << "box in view";
    const double lit = (0.2 + std::sqrt(0.5)) * 255;  // ambient + the slanted sun
    EXPECT_NEAR(At(W / 2, H / 2).r, 0.2 * 255, 6);
    EXPECT_NEAR(At(5, 5).r, lit, 3);
}

// The shadow map holds only the part of the light's box under lit surfaces in view: shadows
// near every edge of the frame are still there (the map is not cut short), for views that move
// the part it holds, and the map is smaller than the whole box.
TEST_F(WorldRenderTest, ShadowsReachEveryCornerOfTheFrameFromAMapFittedToTheView) {
    auto ground = std::make_shared<Material>();
    ground->color = Color(1, 1, 1);
    auto box = std::make_shared<Material>();
    box->color = Color(0, 0, 1);
    DirectionalLight light;
    light.direction = Normalize(Vec3(1, -1, 0));  // a box 2 up throws its shadow 2 to the right
    light.ambient = Color(0.2f, 0.2f, 0.2f);
    const double lit = (0.2 + std::sqrt(0.5)) * 255;
    // Looking straight down from 6 up: the frame spans x +-4.6 and z +-3.5 around the eye.
    for (const Vec3 eye : {Vec3(0, 6, 4), Vec3(7, 6, -3), Vec3(-9, 6, 12)}) {
        const RenderView view = View(eye, Vectors::down);
        const Vec3 under(eye.x, 0, eye.z);
        std::vector<DrawItem> items = {Item("plane", ground, under, {3, 1, 3})};
        const Vec3 spots[] = {{-3.8f, 0, -2.8f}, {3.8f, 0, -2.8f}, {-3.8f, 0, 2.8f}, {3.8f, 0, 2.8f}};
        for (const Vec3& s : spots)
            items.push_back(Item("cube", box, under + s + Vec3(-2, 2, 0), {0.6f, 0.1f, 0.6f}));
        Renderer::Get().BeginFrame(W, H);
        Renderer::Get().DrawWorld(view, light, items);
        Capture();
        auto pixel = [&](Vec3 p) { return AtPoint(view, p); };
        for (const Vec3& s : spots) {
            EXPECT_NEAR(pixel(under + s).r, 0.2 * 255, 6)
                << "eye " << eye.x << "," << eye.z << " spot " << s.x << "," << s.z;
            EXPECT_NEAR(pixel(under + s * 0.5f).r, lit, 3) << "eye " << eye.x << "," << eye.z << " between";
        }
        const int grid = 512;  // the light's grid for a frame this size
        EXPECT_GT(Renderer::Get().LastStats().shadowTexels, 0);
        EXPECT_LT(Renderer::Get().LastStats().shadowTexels, grid * grid);
    }
}

// Casters are kept by where their shadow can fall, not by where they are: of two boxes outside
// the view, the one whose shadow lands in it casts; the other, its shadow thrown further out of
// view, is left out of the shadow map.
TEST_F(WorldRenderTest, ShadowMapSkipsCastersWhoseShadowCannotReachTheView) {
    auto ground = std::make_shared<Material>();
    ground->color = Color(1, 1, 1);
    auto box = std::make_shared<Material>();
    box->color = Color(0, 0, 1);
    DirectionalLight light;
    light.direction = Normalize(Vec3(1, -1, 0));  // shines from the left, down to the right
    light.ambient = Color(0.2f, 0.2f, 0.2f);
    const RenderView view = View({0, 6, 4}, Vectors::down);
    const DrawItem plane = Item("plane", ground, {0, 0, 4});
    const DrawItem intoView = Item("cube", box, {-4, 4, 4}, {1.5f, 0.2f, 1.5f});
    const DrawItem awayFromView = Item("cube", box, {8, 4, 4}, {1.5f, 0.2f, 1.5f});
    Renderer::Get().DrawWorld(view, light, {plane, intoView, awayFromView});
    Capture();
    EXPECT_EQ(Renderer::Get().LastStats().shadowCasters, 2) << "the ground and the box left of the view";
    EXPECT_NEAR(At(W / 2, H / 2).r, 0.2 * 255, 6);

    // Nothing lit in view: no shadow can show, so nothing is drawn into the map.
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(View({0, 6, 40}, Vectors::down), light, {plane, intoView, awayFromView});
    EXPECT_EQ(Renderer::Get().LastStats().shadowCasters, 0);
}

// Lit and unlit materials, with and without shadows and fog, use different programs: drawn
// together (nearest first, so the program changes between draws, and again after the sky),
// each object looks as it does drawn alone, whatever the frame or view before set up.
TEST_F(WorldRenderTest, MixedMaterialsInOneFrameLookAsEachDrawnAlone) {
    auto lit = std::make_shared<Material>();
    lit->color = Color(0.8f, 0.6f, 0.4f);
    lit->emission = Color(0.05f, 0, 0);
    auto glass = std::make_shared<Material>(*lit);
    glass->color.a = 0.5f;
    glass->transparent = true;
    auto ground = std::make_shared<Material>();
    ground->color = Color(1, 1, 1);
    DirectionalLight sun;
    sun.direction = Normalize(Vec3(0.3f, -1, 0.6f));
    sun.ambient = Color(0.2f, 0.2f, 0.2f);
    DirectionalLight noShadowSun = sun;
    noShadowSun.shadows = false;
    RenderView fogged = View({0, 2, 0}, Normalize(Vec3(0, -0.2f, 1)));
    fogged.clear = Color(0, 0, 0.6f, 1);
    fogged.skyGradient = true;
    fogged.skyColor = Color(0, 0.3f, 0.9f, 1);
    fogged.fogStart = 4;
    fogged.fogEnd = 14;
    RenderView clearSky = fogged;
    clearSky.fogStart = clearSky.fogEnd = 0;
    // Nearest first: lit, unlit, lit, unlit, then the ground (shadowed by the boxes) and a
    // lit transparent box after the sky.
    const std::vector<DrawItem> items = {
        Item("cube", lit, {-1.5f, 1, 4}, {0.8f, 0.8f, 0.8f}),
        Item("cube", Unlit({0.9f, 0.1f, 0.1f}), {0, 1, 6}),
        Item("cube", lit, {1.5f, 1, 8}, {0.8f, 0.8f, 0.8f}),
        Item("sphere", Unlit({0.1f, 0.9f, 0.1f}), {-1.2f, 1.5f, 10}),
        Item("cube", glass, {1.5f, 1.6f, 5}, {0.6f, 0.6f, 0.6f}),
        Item("plane", ground, {0, 0, 8}, {3, 1, 3})};
    // Drawn after a frame with the same programs but another camera, light and fog.
    auto draw = [&](const RenderView& view, const DirectionalLight& light, const std::vector<DrawItem>& list,
                    bool sameFrame) {
        RenderView before = View({1, 3, -2}, Normalize(Vec3(0.1f, -0.3f, 1)));
        before.fogStart = view.fogStart > 0 ? 1.0f : 0.0f;
        before.fogEnd = view.fogEnd > 0 ? 30.0f : 0.0f;
        DirectionalLight otherLight = light;
        otherLight.direction = Normalize(Vec3(-0.5f, -1, -0.2f));
        otherLight.intensity = 0.5f;
        otherLight.ambient = Color(0.4f, 0.1f, 0.1f);
        Renderer::Get().BeginFrame(W, H);
        Renderer::Get().DrawWorld(before, otherLight, items);
        if (!sameFrame) Renderer::Get().BeginFrame(W, H);
        Renderer::Get().DrawWorld(view, light, list);
        Capture();
    };
    const std::pair<const RenderView*, const DirectionalLight*> frames[] = {
        {&fogged, &sun}, {&clearSky, &sun}, {&fogged, &noShadowSun}, {&clearSky, &noShadowSun}};
    for (const auto& [view, light] : frames) {
        const bool fog = view->fogEnd > view->fogStart;
        draw(*view, *light, items, false);
        const std::vector<uint8_t> together = m_pixels;
        draw(*view, *light, items, true);
        EXPECT_EQ(m_pixels, together) << "fog " << fog << ", shadows " << light->shadows << ": a second view";
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            draw(*view, *light, {items[i], items.back()}, false);
            const auto [x, y] = PixelOf(*view, Vec3(items[i].matrix[3]));
            const size_t at = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(m_pixels[at + k], together[at + k])
                    << "object " << i << " channel " << k << ", fog " << fog << ", shadows " << light->shadows;
        }
    }
}

TEST_F(WorldRenderTest, TransparentDrawsBlendAfterOpaqueBackToFront) {
    // Listed first, the transparent quad still blends over the opaque cube behind it.
    const std::vector<DrawItem> overOpaque = {Item("quad", Unlit({1, 0, 0, 0.5f}, true), {0, 0, 4}),
                                              Item("cube", Unlit({0, 0, 1}), {0, 0, 8}, {3, 3, 1})};
    Renderer::Get().DrawWorld(View(), NoShadows(), overOpaque);
    Capture();
    Rgba p = At(W / 2, H / 2);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_NEAR(p.b, 128, 2);

    // Two transparent quads listed near first: the far one must be drawn first.
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(View(), NoShadows(),
                              {Item("quad", Unlit({0, 1, 0, 0.5f}, true), {0, 0, 4}),
                               Item("quad", Unlit({1, 0, 0, 0.5f}, true), {0, 0, 6})});
    Capture();
    p = At(W / 2, H / 2);
    EXPECT_NEAR(p.g, 128, 2);
    EXPECT_NEAR(p.r, 64, 2);
}

TEST_F(WorldRenderTest, RepeatedMeshAndMaterialDrawInOneInstancedCall) {
    auto red = Unlit({1, 0, 0});
    std::vector<DrawItem> items;
    for (int i = 0; i < 3; ++i) items.push_back(Item("cube", red, {-3.0f + 3.0f * i, 0, 10}));
    items.push_back(Item("sphere", red, {0, 3, 10}));
    Renderer::Get().DrawWorld(View(), NoShadows(), items);
    EXPECT_EQ(Renderer::Get().LastStats().drawCalls, 2);
    EXPECT_EQ(Renderer::Get().LastStats().instances, 4);
    Capture();
    // Every instance lands at its own matrix: three separate cubes along the row, one above.
    for (const DrawItem& item : items) EXPECT_TRUE(IsRed(AtPoint(View(), Vec3(item.matrix[3]))));
    EXPECT_FALSE(IsRed(At(W / 2 - 12, H / 2)));  // gap between the first two cubes... and the centre one
}

TEST_F(WorldRenderTest, CullingMaskHidesLayersAndBadItemsAreSkipped) {
    DrawItem onLayer5 = Item("cube", Unlit({1, 0, 0}), {0, 0, 5});
    onLayer5.layer = 5;
    DrawItem noMesh = Item("cube", Unlit({0, 1, 0}), {0, 0, 4});
    noMesh.mesh = nullptr;
    DrawItem noMaterial = Item("cube", nullptr, {0, 0, 4});
    RenderView view = View();
    view.cullingMask = ~(1u << 5);
    Renderer::Get().DrawWorld(view, NoShadows(), {onLayer5, noMesh, noMaterial});
    Capture();
    EXPECT_EQ(At(W / 2, H / 2).r, 0);
    EXPECT_EQ(At(W / 2, H / 2).g, 0);
    view.cullingMask = 1u << 5;
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(view, NoShadows(), {onLayer5});
    Capture();
    EXPECT_TRUE(IsRed(At(W / 2, H / 2)));
}

TEST_F(WorldRenderTest, EditedMeshIsUploadedAgain) {
    auto mesh = std::make_shared<Mesh>(Mesh::Quad());
    DrawItem item = Item("quad", Unlit({1, 0, 0}), {0, 0, 5});
    item.mesh = mesh;
    Renderer::Get().DrawWorld(View(), NoShadows(), {item});
    Capture();
    EXPECT_TRUE(IsRed(At(W / 2, H / 2)));
    for (Vec3& p : mesh->positions) p.x += 2;  // moves the quad off the centre
    mesh->MarkModified();
    Renderer::Get().BeginFrame(W, H);
    Renderer::Get().DrawWorld(View(), NoShadows(), {item});
    Capture();
    EXPECT_FALSE(IsRed(At(W / 2, H / 2)));
}

TEST_F(WorldRenderTest, SecondViewCanKeepTheColourBuffer) {
    Renderer::Get().DrawWorld(View(), NoShadows(), {Item("cube", Unlit({1, 0, 0}), {-2, 0, 8})});
    RenderView second = View();
    second.clearColor = false;
    Renderer::Get().DrawWorld(second, NoShadows(), {Item("cube", Unlit({0, 1, 0}), {2, 0, 8})});
    Capture();
    EXPECT_GT(Centroid(IsRed).second, 0);
    EXPECT_GT(Centroid([](const Rgba& p) { return p.g > 200 && p.r < 40; }).second, 0);
}

// Frames are drawn with one sample per pixel unless multisampling is asked for (screenshots).
TEST_F(WorldRenderTest, OffscreenEdgesAreSmoothedOnlyWhenMultisamplingIsAsked) {
    const std::vector<DrawItem> tilted = {
        Item("quad", Unlit({1, 0, 0}), {0, 0, 5}, {2, 2, 1}, Euler(0, 0, 30))};
    auto partialPixels = [&] {
        Renderer::Get().BeginFrame(W, H);
        Renderer::Get().DrawWorld(View(), NoShadows(), tilted);
        Capture();
        int partial = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) partial += At(x, y).r > 40 && At(x, y).r < 215;
        }
        return partial;
    };
    EXPECT_EQ(Renderer::Get().OffscreenSamples(), 0);
    EXPECT_EQ(partialPixels(), 0);

    ASSERT_TRUE(Renderer::Get().SetOffscreenSamples(4));
    const int samples = Renderer::Get().OffscreenSamples();
    const int smoothed = partialPixels();
    ASSERT_TRUE(Renderer::Get().SetOffscreenSamples(0));
    EXPECT_EQ(Renderer::Get().OffscreenSamples(), 0);
    if (samples == 0) GTEST_SKIP() << "driver offers no multisampling";
    EXPECT_GT(smoothed, 20);
}

TEST_F(WorldRenderTest, SamplePngIsWritten) {
    auto ground = std::make_shared<Material>();
    ground->color = Color(0.55f, 0.75f, 0.45f);
    auto orange = std::make_shared<Material>();
    orange->color = Color(1, 0.5f, 0.1f);
    auto glass = std::make_shared<Material>();
    glass->color = Color(0.3f, 0.6f, 1, 0.5f);
    glass->transparent = true;
    auto glow = Unlit({1, 1, 0.2f});
    Renderer::Get().SetOffscreenTarget(640, 480);
    Renderer::Get().BeginFrame(640, 480);
    RenderView view = View({0, 4, -6}, Normalize(Vec3(0, -3, 8)));
    view.clear = Color(0.45f, 0.65f, 0.9f);
    std::vector<DrawItem> items = {
        Item("plane", ground, {0, 0, 5}, {2, 1, 2}),
        Item("cube", orange, {-2, 0.5f, 4}),
        Item("sphere", orange, {0, 0.5f, 5}),
        Item("capsule", orange, {2, 1, 4}, {1, 1, 1}, Euler(0, 0, 30)),
        Item("cylinder", glass, {0, 1, 2}, {1, 0.5f, 1}),
        Item("ringSegment", glow, {0, 2.5f, 7}, {2, 2, 2}),
    };
    for (int i = 0; i < 8; ++i) items.push_back(Item("cube", glow, {-3.5f + i, 0.1f, 8}, {0.2f, 0.2f, 0.2f}));
    WorldText label;
    label.text = "Gate 1";
    label.style.size = 0.8f;
    label.style.alignH = TextAlignH::Center;
    label.style.alignV = TextAlignV::Middle;
    label.matrix = glm::translate(Mat4(1), Vec3(0, 3.2f, 6));
    Renderer::Get().DrawWorld(view, DirectionalLight{}, items, {label});
    TextStyle hud;
    hud.size = 40;
    hud.alignH = TextAlignH::Center;
    hud.alignV = TextAlignV::Middle;
    Renderer::Get().DrawOverlay({OverlayItem::Rect({20, 400}, {200, 60}, {0, 0, 0, 0.5f}, 20),
                                 OverlayItem::Text("Coins 42", {20, 400}, {200, 60}, hud)});
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::Get().ReadPixels(rgba, w, h));
    const char* path = "/tmp/render-sample.png";
    ASSERT_TRUE(SavePng(path, w, h, rgba));
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    in.seekg(0, std::ios::end);
    EXPECT_GT(in.tellg(), 1000);
    Renderer::Get().SetOffscreenTarget(W, H);
}

TEST(SavePngTest, RefusesMissingPixels) {
    EXPECT_FALSE(SavePng("/tmp/render-never.png", 4, 4, std::vector<uint8_t>(10)));
    EXPECT_FALSE(SavePng("/nonexistent-dir/x.png", 1, 1, std::vector<uint8_t>(4, 255)));
}

TEST(RendererWithoutContextTest, InitFailsWithALogLine) {
    // No test in this program leaves a context current outside its suite.
    Log::Clear();
    EXPECT_FALSE(Renderer::Get().Init());
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Renderer: no current GL context"));
    EXPECT_FALSE(Renderer::Get().IsReady());
}

}  // namespace
}  // namespace render_test
