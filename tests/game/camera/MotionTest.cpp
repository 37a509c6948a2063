// Followers, rotators and the clip player helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "game/camera/AnimF.h"
#include "game/camera/AnimationPlayer.h"
#include "game/camera/FixMobileDepth.h"
#include "game/camera/TransformRotator.h"
#include "game/camera/TransformSmoothFollower.h"

using namespace engine;
using UpdateType = TransformSmoothFollower::UpdateType;

namespace {

// An eighth of a second is exact in binary, so frame times add up without rounding: two frames are
// exactly 0.25 s and four exactly 0.5 s.
constexpr float DT = 0.125f;

// The engine is declared first because the objects below it are initialised from its scene, in
// declaration order. Tests read the follower's result from the rig's world position.
struct Follow : ::testing::Test {
    Engine e;
    SceneObject* target = e.scene().CreateObject("Target");
    SceneObject* rig = e.scene().CreateObject("Camera Rig");
    TransformSmoothFollower* follower = rig->AddComponent<TransformSmoothFollower>();
    void SetUp() override { follower->target = &target->transform(); }
    Vec3 Pos() const { return rig->transform().position(); }
};

TEST_F(Follow, CoversAFixedFractionPerMoveWithSmoothnessClamped) {
    struct Case {
        float smoothness;
        float afterOne, afterTwo;  // distance behind the still target
    };
    // The gap shrinks by the same fraction on each move: at 0.1 it goes 10, 9, 8.1. The
    // out-of-range rows show the clamp: 1.5 lands on the target instead of overshooting it by 5,
    // and -0.5 stays put instead of backing away to 15.
    for (Case c :
         {Case{0.1f, 9, 8.1f}, Case{1, 0, 0}, Case{1.5f, 0, 0}, Case{0, 10, 10}, Case{-0.5f, 10, 10}}) {
        SCOPED_TRACE(c.smoothness);
        // One engine serves all the rows, so both objects go back to a gap of 10 before each.
        rig->transform().SetPosition({0, 0, 0});
        target->transform().SetPosition({0, 0, 10});
        follower->smoothness = c.smoothness;
        e.Step(1, DT);
        EXPECT_NEAR(target->transform().position().z - Pos().z, c.afterOne, 1e-5f);
        e.Step(1, 0.02f);  // the same step whatever the frame time
        EXPECT_NEAR(target->transform().position().z - Pos().z, c.afterTwo, 1e-5f);
    }
}

// The floor applies to the height the move arrives at, not to the goal. Halfway from 2 to -5 is
// -1.5, raised to 1; clamping the goal to 1 first would give 1.5. X and z still halve their
// distance, 0 to 4 to 6.
TEST_F(Follow, StaysAtTheHeightFloorWhileApproachingInXAndZ) {
    rig->transform().SetPosition({0, 2, 0});
    target->transform().SetPosition({8, -5, 8});
    follower->smoothness = 0.5f;
    follower->minYHeight = 1;
    e.Step(1, DT);
    EXPECT_NEAR(Distance(Pos(), {4, 1, 4}), 0, 1e-5f);
    e.Step(1, DT);
    EXPECT_NEAR(Distance(Pos(), {6, 1, 6}), 0, 1e-5f);
}

TEST_F(Follow, EmptyOrDestroyedTargetStopsAndANewTargetResumesWithoutAJump) {
    target->transform().SetPosition({0, 0, 10});
    follower->smoothness = 0.5f;
    e.Step(1, DT);
    // The first step went from 0 to 5. Three frames with no target must leave the rig there, with
    // no movement saved up for the resume.
    follower->target = nullptr;
    e.Step(3, DT);
    EXPECT_NEAR(Pos().z, 5, 1e-5f);
    follower->target = &target->transform();
    e.Step(1, DT);
    EXPECT_NEAR(Pos().z, 7.5f, 1e-5f) << "half the remaining distance from where it stopped";

    // The follower's target is not cleared here, so the follower itself has to treat a destroyed
    // target like an empty one.
    DestroyImmediate(target);
    e.Step(3, DT);
    EXPECT_NEAR(Pos().z, 7.5f, 1e-5f);
}

// Moves the target one unit along x in its Update, after the follower's Update.
struct Mover : Behaviour {
    // The one-frame lag expected under Update depends on this order; were the mover first, the
    // follower would see the current frame's move.
    int ExecutionOrder() const override { return 10; }
    void Update() override { transform().Translate({1, 0, 0}); }
};

TEST_F(Follow, EachUpdateMomentMovesAtItsOwnTime) {
    // With smoothness 1 the rig lands on the target at each move, so its x tells which target
    // position the follower saw.
    follower->smoothness = 1;
    target->AddComponent<Mover>();

    // The target ends the three frames at 1, 2 and 3, while the follower, running first, sees 0, 1
    // and 2.
    follower->SetUpdateType(UpdateType::Update);
    e.Step(3, DT);
    EXPECT_NEAR(Pos().x, 2, 1e-5f) << "Update runs before the mover's Update: one frame behind";

    follower->SetUpdateType(UpdateType::LateUpdate);
    e.Step(1, DT);
    EXPECT_NEAR(Pos().x, 4, 1e-5f) << "LateUpdate sees this frame's move";

    // Fixed steps: one move per physics step, however many frames pass.
    target->GetComponent<Mover>()->SetEnabled(false);
    // Two fixed steps halve the gap of 16 to 8 and then 4, hence z = -4. One move per frame would
    // halve it four times and end at -1.
    rig->transform().SetPosition({4, 0, -16});
    target->transform().SetPosition({4, 0, 0});
    follower->smoothness = 0.5f;
    follower->SetUpdateType(UpdateType::FixedUpdate);
    Time::SetFixedDeltaTime(0.25f);
    e.Step(4, DT);  // half a second: two fixed steps in four frames
    EXPECT_NEAR(Pos().z, -4, 1e-4f);
}

TEST(TransformRotator, SpinsAboutItsOwnAxesOnGameTime) {
    struct Case {
        float timeScale;
        float degrees;  // after four frames of DT at 90 degrees per second
    };
    // Four frames last 0.5 s, so 90 degrees per second gives 45 at full speed, 22.5 at half speed
    // and nothing while time is stopped.
    for (Case c : {Case{1, 45}, Case{0.5f, 22.5f}, Case{0, 0}}) {
        SCOPED_TRACE(c.timeScale);
        Engine e;
        SceneObject* wheel = e.scene().CreateObject("Wheel");
        const Quat start = Euler(0, 0, 90);  // own y axis lies along world -x
        wheel->transform().SetLocalRotation(start);
        wheel->AddComponent<TransformRotator>()->angles = {0, 90, 0};
        Time::SetTimeScale(c.timeScale);
        e.Step(4, DT);
        // Multiplying the turn on the right applies it about the wheel's own axis; on the left, as
        // in the check below, it would be about the world axis.
        EXPECT_LT(Angle(wheel->transform().localRotation(), start * AngleAxis(c.degrees, Vectors::up)), 0.01f);
        // With no turn both products equal the start rotation, so the two axes can't be told
        // apart.
        if (c.degrees > 0) {
            EXPECT_GT(Angle(wheel->transform().localRotation(), AngleAxis(c.degrees, Vectors::up) * start),
                      1.0f)
                << "not about the world axis";
        }
    }
}

// One rotator turns them all each frame; every one must end as if it had turned itself: its own
// rate, only while started and enabled, the very bits of one product per frame.
TEST(TransformRotator, EachTurnsByItsOwnStepOnlyWhileEnabled) {
    Engine e;
    auto add = [&](const char* name, Vec3 rate) {
        SceneObject* o = e.scene().CreateObject(name);
        o->transform().SetLocalRotation(Euler(90, 0, 0));
        auto* r = o->AddComponent<TransformRotator>();
        r->angles = rate;
        return r;
    };
    TransformRotator* coinA = add("A", {0, 0, 200});
    TransformRotator* coinB = add("B", {0, 0, 200});
    TransformRotator* fast = add("Fast", {30, 0, 400});
    TransformRotator* paused = add("Paused", {0, 0, 200});
    e.Step(2, DT);
    paused->SetEnabled(false);
    // Added after two frames, so it has three turns when the others have five, and the paused one
    // keeps its two.
    TransformRotator* late = add("Late", {0, 0, 200});
    e.Step(3, DT);
    // Repeats the product frame by frame, because a single rotation by the total angle would round
    // differently and fail the bitwise comparison.
    auto turned = [](Vec3 rate, int frames) {
        Quat q = Euler(90, 0, 0);
        for (int i = 0; i < frames; ++i) q = q * Euler(rate * DT);
        return q;
    };
    auto same = [](const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(coinA->transform().localRotation(), turned({0, 0, 200}, 5)));
    EXPECT_TRUE(same(coinB->transform().localRotation(), turned({0, 0, 200}, 5)));
    EXPECT_TRUE(same(fast->transform().localRotation(), turned({30, 0, 400}, 5)));
    EXPECT_TRUE(same(paused->transform().localRotation(), turned({0, 0, 200}, 2)));
    EXPECT_TRUE(same(late->transform().localRotation(), turned({0, 0, 200}, 3)));
    // Resuming goes on from the two turns already made, with no catching up for the three frames
    // missed. Removing one coin in the same frame must not disturb the rotators that remain.
    paused->SetEnabled(true);
    Destroy(&coinA->sceneObject());
    e.Step(1, DT);
    EXPECT_TRUE(same(paused->transform().localRotation(), turned({0, 0, 200}, 3)));
    EXPECT_TRUE(same(coinB->transform().localRotation(), turned({0, 0, 200}, 6)));
}

// A coin's face moved from a rotator to a drawn spin of the same rate looks the same on every
// frame: same direction, same speed, same start.
TEST(TransformRotator, ADrawnSpinOfTheSameRateDrawsWhatTheRotatorTurns) {
    Engine e;
    auto add = [&](const char* name) {
        SceneObject* o = e.scene().CreateObject(name);
        o->transform().SetLocalRotation(Euler(90, 0, 0));
        // The x and y scales differ, so a spin about z applied on the wrong side of the scale
        // would give a different matrix.
        o->transform().SetLocalScale({0.6f, 0.08f, 0.6f});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Get("cylinder");
        r->material = std::make_shared<Material>();
        return r;
    };
    // The first object's transform really turns; the second keeps its transform and is given its
    // spin through the renderer.
    add("Turned")->sceneObject().AddComponent<TransformRotator>()->angles = {0, 0, 200};
    add("Drawn")->spin = {Vec3(0, 0, 1), 200};
    // Each frame turns 25 degrees, so the twelve frames cover 300 and no pose repeats. A spin the
    // wrong way would already be 50 degrees off on the first frame.
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        e.Step(1, DT);
        const auto& items = e.GetModule<RenderModule>().LastFrame().items;
        ASSERT_EQ(items.size(), 2u);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(items[0].matrix[c][r], items[1].matrix[c][r], 1e-5f);
    }
}

std::shared_ptr<AnimationClip> Slide() {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    ClipTrack t;
    t.position = {{0, {0, 0, 0}}, {1, {0, 0, 5}}};  // the player's own object
    clip->tracks = {t};
    return clip;
}

ClipPlayer* AddPlayer(Scene& scene, const char* name) {
    auto* p = scene.CreateObject(name)->AddComponent<ClipPlayer>();
    // With automatic play off, a player found playing was started by the component under test.
    p->playAutomatically = false;
    p->clip = Slide();
    return p;
}

TEST(AnimationPlayer, PlaysEveryClipPlayerAndSkipsEmptyEntries) {
    Engine e;
    ClipPlayer* a = AddPlayer(e.scene(), "A");
    ClipPlayer* gone = AddPlayer(e.scene(), "Gone");
    ClipPlayer* b = AddPlayer(e.scene(), "B");
    auto* group = e.scene().CreateObject("Group")->AddComponent<AnimationPlayer>();
    group->animations = {a, nullptr, gone, b};
    // The group still lists the destroyed player. It and the null entry stand before the last
    // player, so that one plays only if the loop skips both and carries on.
    DestroyImmediate(&gone->sceneObject());
    group->Play();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
}

TEST(AnimF, PlaysItsClipOnTheFKeyOnlyInDevelopmentBuilds) {
    for (bool editor : {true, false}) {
        SCOPED_TRACE(editor);
        Engine e;
        ScriptedInput keys;
        e.GetModule<InputModule>().SetBackend(&keys);
        Application::SetIsEditor(editor);
        ClipPlayer* player = AddPlayer(e.scene(), "Door");
        e.scene().CreateObject("Debug")->AddComponent<AnimF>()->Animation = player;
        // Another key comes first, to show that the clip does not start on just any key press.
        keys.KeyDown(KeyCode::G);
        e.Step(2, DT);
        EXPECT_FALSE(player->isPlaying());
        keys.KeyDown(KeyCode::F);
        e.Step(1, DT);
        EXPECT_EQ(player->isPlaying(), editor);
        // The scripted input is declared after the engine and so is destroyed before it; detaching
        // it keeps the module from holding a dangling pointer.
        e.GetModule<InputModule>().SetBackend(nullptr);
    }
    // The editor flag is static and outlives the engines made here, so it is put back for the
    // tests that follow.
    Application::SetIsEditor(false);
}

TEST(FixMobileDepth, AddsTheDepthFlagAndKeepsTheOthers) {
    Engine e;
    SceneObject* cam = e.scene().CreateObject("Main Camera");
    // The mode is set before the component is added, so plain assignment instead of adding a flag
    // would lose DepthNormals. No frame is stepped before the check: the flag must be there as
    // soon as the component is added.
    cam->AddComponent<Camera>()->depthTextureMode = DepthTextureMode::DepthNormals;
    cam->AddComponent<FixMobileDepth>();
    auto mode = cam->GetComponent<Camera>()->depthTextureMode;
    EXPECT_TRUE(HasFlag(mode, DepthTextureMode::Depth));
    EXPECT_TRUE(HasFlag(mode, DepthTextureMode::DepthNormals));
}

}  // namespace
