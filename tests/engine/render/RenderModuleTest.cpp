/*
 * Steps an Engine over small scenes and compares the frame the render module gathered with what
 * the scene holds. The helpers build cubes and cameras; a test then calls Step and reads
 * LastFrame, whose reference stays bound and shows the newest frame after each further step.
 * Changes to a scene therefore need a Step before the frame can be checked, while Camera::main()
 * and Light::Current() answer at once. Ambient colour and screen size are not held by an engine,
 * so tests that change them set them again at the end. Only the last test reads pixels, and it is
 * skipped without a GL context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"

using namespace engine;

namespace {

// Unlit, so the colour reaches the picture in scenes that have no light; the pixel check wants r
// above 200 with g and b below 40. Each call makes a new material, so changing one cube's material
// leaves the others alone.
MaterialPtr Red() {
    auto m = std::make_shared<Material>();
    m->color = Color(1, 0, 0);
    m->unlit = true;
    return m;
}

// The position is local, so a cube parented later without keeping its world place is offset by its
// parent. Passing nullptr as the material gives a renderer that gathering must leave out.
MeshRenderer* AddCube(Scene& scene, const char* name, Vec3 position, MaterialPtr material = Red()) {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetLocalPosition(position);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Get("cube");
    r->material = std::move(material);
    return r;
}

// The tag makes every camera added here a candidate for Camera::main(); among several, the first
// enabled one in the scene's walk order wins.
Camera* AddCamera(Scene& scene, Vec3 position = {0, 0, 0}, Vec3 forward = Vectors::forward) {
    SceneObject* o = scene.CreateObject("Camera");
    o->tag = "MainCamera";
    o->transform().SetLocalPosition(position);
    o->transform().SetLocalRotation(LookRotation(forward));
    return o->AddComponent<Camera>();
}

// Gathering needs no GL: these run on any machine.
TEST(RenderModuleTest, GathersEnabledRenderersOfActiveObjectsWithTheirMatrixAndLayer) {
    Engine engine;
    Scene& s = engine.scene();
    AddCamera(s);
    MeshRenderer* shown = AddCube(s, "Shown", {1, 2, 3});
    shown->sceneObject().SetLayer(4);
    SceneObject* parent = s.CreateObject("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    MeshRenderer* child = AddCube(s, "Child", {0, 1, 0});
    // With false the local position is kept, so the child ends at (10, 0, 0) + (0, 1, 0) = (10, 1,
    // 0), which the second item is checked against.
    child->transform().SetParent(&parent->transform(), false);
    // This cube and the next two each break a single condition (enabled, active, has a material),
    // so of five cubes only Shown and Child are gathered.
    AddCube(s, "Disabled", {0, 0, 0})->SetEnabled(false);
    AddCube(s, "Inactive", {0, 0, 0})->sceneObject().SetActive(false);
    AddCube(s, "NoMaterial", {0, 0, 0}, nullptr);

    engine.Step(1);
    const auto& frame = engine.GetModule<RenderModule>().LastFrame();
    EXPECT_EQ(frame.cameras, 1);
    ASSERT_EQ(frame.items.size(), 2u);
    // Column 3 of a glm matrix holds the translation, here the object's world position.
    EXPECT_EQ(Vec3(frame.items[0].matrix[3]), Vec3(1, 2, 3));
    EXPECT_EQ(frame.items[0].layer, 4);
    EXPECT_EQ(Vec3(frame.items[1].matrix[3]), Vec3(10, 1, 0));

    // Material and mesh changes show on the next frame.
    auto blue = std::make_shared<Material>();
    shown->material = blue;
    // Child is still active itself, but an inactive parent takes it out too, leaving one item.
    parent->SetActive(false);
    engine.Step(1);
    ASSERT_EQ(frame.items.size(), 1u);
    EXPECT_EQ(frame.items[0].material, blue);
}

TEST(RenderModuleTest, ImmediateDrawsLastOneFrame) {
    Engine engine;
    AddCamera(engine.scene());
    const Mat4 at = glm::translate(Mat4(1), Vec3(0, 0, 7));
    // Queued before the step that shows it. The second Step has nothing newly queued, so both
    // lists must come back empty.
    Graphics::DrawMesh(Mesh::Get("sphere"), at, Red(), 3);
    WorldText label;
    label.text = "7";
    Graphics::DrawText(label);
    Graphics::DrawMesh(nullptr, at, Red());  // ignored
    engine.Step(1);
    const auto& frame = engine.GetModule<RenderModule>().LastFrame();
    ASSERT_EQ(frame.items.size(), 1u);
    EXPECT_EQ(frame.items[0].mesh, Mesh::Get("sphere"));
    EXPECT_EQ(frame.items[0].layer, 3);
    EXPECT_EQ(frame.items[0].matrix, at);
    ASSERT_EQ(frame.texts().size(), 1u);
    engine.Step(1);
    EXPECT_TRUE(frame.items.empty());
    EXPECT_TRUE(frame.texts().empty());
}

TEST(RenderModuleTest, HooksRunEveryFrameUntilRemoved) {
    Engine engine;
    AddCamera(engine.scene());
    int overlayCalls = 0, textCalls = 0;
    // The returned id is what Remove takes. The lambda writes to a local counter by reference, so
    // the hook must be gone before a step could run it after this test.
    const int drawer = Graphics::AddOverlayDrawer([&](std::vector<OverlayItem>& out) {
        ++overlayCalls;
        out.push_back(OverlayItem::Rect({0, 0}, {10, 10}, {1, 1, 1, 1}));
    });
    const int source = Graphics::AddWorldTextSource([&](std::vector<WorldText>& out) {
        ++textCalls;
        out.push_back(WorldText{});
    });
    engine.Step(2);
    EXPECT_EQ(overlayCalls, 2);
    EXPECT_EQ(textCalls, 2);  // once per camera and frame
    // Still one rectangle after two frames: the overlay list is rebuilt each frame, not added to.
    EXPECT_EQ(engine.GetModule<RenderModule>().LastFrame().overlay.size(), 1u);
    AddCamera(engine.scene());
    engine.Step(1);
    // Two calls from the first two frames plus one for each of the two cameras in the third.
    EXPECT_EQ(textCalls, 4);
    Graphics::Remove(drawer);
    Graphics::Remove(source);
    engine.Step(1);
    // The frame with two cameras added only one call, 2 + 1 = 3: overlay drawers run per frame,
    // not per camera.
    EXPECT_EQ(overlayCalls, 3);
    EXPECT_EQ(textCalls, 4);
    EXPECT_TRUE(engine.GetModule<RenderModule>().LastFrame().overlay.empty());
}

TEST(RenderModuleTest, CamerasAndLightsFollowEnabledAndActive) {
    Engine engine;
    Scene& s = engine.scene();
    Camera* cam = AddCamera(s);
    EXPECT_EQ(Camera::main(), cam);
    // Camera::main() must drop the camera straight away, before any step; the gathered count is
    // checked after one.
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    engine.Step(1);
    EXPECT_EQ(engine.GetModule<RenderModule>().LastFrame().cameras, 0);

    Light::ambientColor = Color(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(Light::Current().intensity, 0.0f);  // no light: ambient only
    EXPECT_EQ(Light::Current().ambient, Color(0.1f, 0.2f, 0.3f));
    SceneObject* sun = s.CreateObject("Sun");
    sun->transform().SetLocalRotation(Euler(90, 0, 0));  // pointing straight down
    auto* light = sun->AddComponent<Light>();
    light->intensity = 2;
    light->color = Color(1, 0.5f, 0.25f);
    const DirectionalLight d = Light::Current();
    EXPECT_EQ(d.intensity, 2.0f);
    EXPECT_EQ(d.color, Color(1, 0.5f, 0.25f));
    EXPECT_NEAR(d.direction.y, -1, 1e-5f);
    light->SetEnabled(false);
    EXPECT_EQ(Light::Current().intensity, 0.0f);
    // The ambient colour is static and would otherwise carry the test's value into later tests of
    // the same process.
    Light::ambientColor = Color(0.35f, 0.38f, 0.45f);
}

// The view kept between world passes is the fresh one bit for bit, whether the camera, its parent
// or nothing moved, and reading it starts no pass of its own (pass values read after it stay put).
TEST(RenderModuleTest, PassViewMatrixIsTheFreshViewAfterEveryMove) {
    Engine engine;
    Scene& s = engine.scene();
    SceneObject* rig = s.CreateObject("Rig");
    Camera* cam = AddCamera(s, {0, 2, -5}, Normalize(Vec3(0, -0.3f, 1)));
    cam->transform().SetParent(&rig->transform(), false);
    // Never moved, so its pass position can serve to show that reading view matrices does not
    // disturb pass values.
    Camera* other = AddCamera(s, {3, 1, 0});
    struct Step {
        const char* what;
        std::function<void()> move;
    };
    // The order matters: each move builds on the ones before. "nothing moved" needs a view kept
    // from the first look, and the last step puts back only the rig's position, leaving its turn
    // and scale.
    const Step steps[] = {
        {"first look", [] {}},
        {"nothing moved", [] {}},
        {"camera moved", [&] { cam->transform().SetLocalPosition({1, 2.5f, -4}); }},
        {"camera turned", [&] { cam->transform().SetLocalRotation(Euler(10, 20, 5)); }},
        {"parent moved", [&] { rig->transform().SetLocalPosition({7, 0, 3}); }},
        {"parent turned and scaled", [&] {
             rig->transform().SetLocalRotation(Euler(0, 90, 0));
             rig->transform().SetLocalScale({2, 2, 2});
         }},
        {"moved back exactly", [&] { rig->transform().SetLocalPosition({0, 0, 0}); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.move();
        // Comes after the move, so the pass values read below are those of the moved scene.
        Transform::BeginWorldPass();
        // Copied by value, while the later read is a reference, so a change in between would show
        // up in the comparison.
        const Vec3 before = other->transform().passPosition();
        const Mat4 kept = cam->PassViewMatrix();
        const Mat4 keptOther = other->PassViewMatrix();
        const Vec3& after = other->transform().passPosition();
        EXPECT_EQ(&after, &other->transform().passPosition());
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        const Mat4 fresh = cam->ViewMatrix();
        const Mat4 freshOther = other->ViewMatrix();
        // Comparing bytes is stricter than ==, which would let 0.0 and -0.0 pass as equal.
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0);
        EXPECT_EQ(std::memcmp(&keptOther, &freshOther, sizeof keptOther), 0);
    }
}

// The kept lists of cameras and renderers must never lag behind the scene: after every kind of
// change they equal a fresh walk of the scene, in the walk's order.
TEST(RenderModuleTest, KeptCameraAndRendererListsFollowEveryChange) {
    Engine engine;
    Scene& s = engine.scene();
    RenderModule& render = engine.GetModule<RenderModule>();
    Camera* first = AddCamera(s);
    MeshRenderer* a = AddCube(s, "A", {1, 0, 0});
    MeshRenderer* b = AddCube(s, "B", {2, 0, 0});
    SceneObject* holder = s.CreateObject("Holder");
    // Steps once, then rebuilds the expected lists by walking the scene. The walk filters on
    // enabled alone, which suffices because every renderer here has its mesh and material before
    // the step.
    auto expectFresh = [&](const char* after) {
        engine.Step(1);
        std::vector<MeshRenderer*> walked;
        for (MeshRenderer* r : s.FindObjectsOfType<MeshRenderer>())
            if (r->IsEnabled()) walked.push_back(r);
        const auto& frame = render.LastFrame();
        // Guards the indexing below; on a mismatch it leaves this lambda only, and the test goes
        // on to its next change.
        ASSERT_EQ(frame.items.size(), walked.size()) << after;
        // Comparing by index checks the order as well, since the cubes stand at different places
        // and a swap shows as a wrong matrix.
        for (size_t i = 0; i < walked.size(); ++i)
            EXPECT_EQ(frame.items[i].matrix, walked[i]->transform().localToWorldMatrix()) << after << " item " << i;
        Camera* main = nullptr;
        int cameras = 0;
        for (Camera* c : s.FindObjectsOfType<Camera>()) {
            if (!c->IsEnabled()) continue;
            ++cameras;
            if (!main && c->sceneObject().CompareTag("MainCamera")) main = c;
        }
        EXPECT_EQ(frame.cameras, cameras) << after;
        EXPECT_EQ(Camera::main(), main) << after;
    };
    expectFresh("start");
    a->sceneObject().SetActive(false);
    expectFresh("object deactivated");
    a->sceneObject().SetActive(true);
    expectFresh("object activated");
    b->SetEnabled(false);
    expectFresh("renderer disabled");
    b->SetEnabled(true);
    a->transform().SetParent(&holder->transform(), false);  // A now comes after B in the walk
    expectFresh("reparented");
    a->transform().SetLocalPosition({5, 5, 5});
    expectFresh("moved");
    Destroy(&b->sceneObject());
    expectFresh("destroyed");
    Camera* second = AddCamera(s, {0, 0, -5});
    // The tag is assigned directly on the object while the camera stays enabled, so main must
    // follow the tag and not just the set of cameras.
    first->sceneObject().tag = "Untagged";
    expectFresh("second camera, first untagged");
    EXPECT_EQ(Camera::main(), second);
    // The second camera keeps its MainCamera tag, so being inactive is the only thing that rules
    // it out.
    second->sceneObject().SetActive(false);
    first->sceneObject().tag = "MainCamera";
    expectFresh("second camera inactive");
    holder->AddComponent<MeshRenderer>()->mesh = Mesh::Get("cube");
    // Without a material the walk would find this renderer but the frame would leave it out, and
    // the sizes would differ.
    holder->GetComponent<MeshRenderer>()->material = Red();
    expectFresh("renderer added");
}

TEST(CameraTest, ScreenPointsRoundTripAndFollowTheAxes) {
    Engine engine;
    Graphics::SetScreenSize(200, 100);
    Camera* cam = AddCamera(engine.scene(), {1, 2, 3}, Normalize(Vec3(1, 0, 1)));
    // Ten units along the camera's forward, so it lands on the centre of the 200 x 100 screen,
    // (100, 50), with z = 10: screen z is the distance ahead in world units.
    const Vec3 ahead = Vec3(1, 2, 3) + Normalize(Vec3(1, 0, 1)) * 10.0f;
    const Vec3 centre = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 100, 1e-3f);
    EXPECT_NEAR(centre.y, 50, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    const Vec3 right = cam->transform().right();
    EXPECT_GT(cam->WorldToScreenPoint(ahead + right).x, 100);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + Vectors::up).y, 50);
    // Two opposite corners and an inner point, each at another depth, since the way back to the
    // world depends on z too.
    for (const Vec3 screen : {Vec3(0, 0, 5), Vec3(200, 100, 1), Vec3(37, 80, 42)}) {
        const Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen));
        EXPECT_NEAR(back.x, screen.x, 1e-2f);
        EXPECT_NEAR(back.y, screen.y, 1e-2f);
        EXPECT_NEAR(back.z, screen.z, 1e-3f);
    }
    Graphics::SetScreenSize(0, 0);
}

TEST(CameraTest, DepthTextureFlagsCombine) {
    DepthTextureMode mode = DepthTextureMode::DepthNormals;
    mode |= DepthTextureMode::Depth;
    EXPECT_TRUE(HasFlag(mode, DepthTextureMode::Depth));
    EXPECT_TRUE(HasFlag(mode, DepthTextureMode::DepthNormals));
    EXPECT_FALSE(HasFlag(DepthTextureMode::None, DepthTextureMode::Depth));
}

// The whole frame through the GL renderer.
class RenderPhaseTest : public render_test::RenderTest {};

TEST_F(RenderPhaseTest, FrameDrawsCamerasInDepthOrderThenTheOverlay) {
    Engine engine;
    // Matches the size of the fixture's context, which Capture expects of the picture it reads.
    Graphics::SetScreenSize(W, H);
    Scene& s = engine.scene();
    Camera* first = AddCamera(s);
    first->clearColor = Color(0, 0, 0);
    AddCube(s, "Red", {-2, 0, 8});
    // A second camera drawn later (higher depth) that keeps the colour and sees layer 2 only.
    Camera* overlayCam = AddCamera(s);
    overlayCam->depth = 1;
    // Clearing the colour here would wipe the red cube the first camera has already drawn.
    overlayCam->clearColorBuffer = false;
    overlayCam->cullingMask = LayerMask::Of(2);
    auto green = std::make_shared<Material>();
    green->color = Color(0, 1, 0);
    green->unlit = true;
    MeshRenderer* g = AddCube(s, "Green", {2, 0, 8}, green);
    g->sceneObject().SetLayer(2);
    first->cullingMask = LayerMask::Everything();
    // Takes bit 2 out of the first camera's mask, so green pixels can only come from the second
    // camera.
    first->cullingMask.value &= ~(1u << 2);
    Graphics::AddOverlayDrawer([](std::vector<OverlayItem>& out) {
        out.push_back(OverlayItem::Rect({0, 0}, {10, 10}, {0, 0, 1, 1}));
    });

    engine.Step(1);
    EXPECT_TRUE(engine.GetModule<RenderModule>().LastFrame().drawn);
    Capture();
    const auto [redCentre, reds] = Centroid(render_test::IsRed);
    const auto [greenCentre, greens] =
        Centroid([](const render_test::Rgba& p) { return p.g > 200 && p.r < 40; });
    ASSERT_GT(reds, 0);
    ASSERT_GT(greens, 0);
    EXPECT_LT(redCentre.x, W / 2.0f);
    EXPECT_GT(greenCentre.x, W / 2.0f);
    // Pixel (2, 2) from the bottom left lies inside the 10 x 10 blue rectangle; without the
    // overlay it would show the black clear colour.
    EXPECT_EQ(At(2, 2).b, 255);
    Graphics::SetScreenSize(0, 0);
}

}  // namespace
