// View changes: real-time duration under slow motion, a new request continuing from the current
// pose, missing views, clamped easing and the camera triggers.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/camera/CameraChangeTriggerEnter.h"
#include "game/camera/CameraManager.h"
#include "game/characters/Character.h"

using namespace engine;

namespace {

// Drives a CameraManager frame by frame and compares the camera's local pose with a blend worked
// out in the test. The fixture builds a rig with a camera and two anchors; the manager asks for
// the gameplay view itself on its first frame, and tests then call SetView or go through a
// trigger. At speed 1 a change takes eight frames after the request. That is why tests step nine
// frames to settle: one to start and eight to move.
constexpr float DT = 0.125f;  // exact in binary: t reaches 1 on a known frame

// The engine is the first member because the initialisers below it create objects in its scene,
// and members are built in order of declaration.
struct Views : ::testing::Test {
    Engine e;
    SceneObject* rig = e.scene().CreateObject("Rig");
    Transform* cam = &rig->CreateChild("Camera")->transform();
    Transform* gameplay = &rig->CreateChild("GamePlay Anchor")->transform();
    Transform* bonus = &rig->CreateChild("Bonus Anchor")->transform();
    CameraManager* manager = nullptr;

    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        rig->transform().SetLocalPosition({100, 0, 0});  // poses are local: the rig's offset never shows
        rig->transform().SetLocalRotation(Euler(0, 30, 0));
        gameplay->SetLocalPosition({0, 8, -16});
        gameplay->SetLocalRotation(Euler(20, 0, 0));
        bonus->SetLocalPosition({16, 4, 0});
        bonus->SetLocalRotation(Euler(0, -90, 0));
        manager = e.scene().CreateObject("Camera Manager")->AddComponent<CameraManager>();
        // With a linear curve the eased fraction equals the elapsed fraction, so expected poses
        // can be computed by hand.
        manager->curve = Curve::Linear();
        manager->camera = cam;
        // BonusSideView has no entry here, and the test of missing views depends on that.
        manager->viewDatas = {{ViewType::GamePlayView, gameplay}, {ViewType::BonusView, bonus}};
    }
    // The echo setting is global to the log, so it is turned on again for tests that run later.
    void TearDown() override { Log::SetEcho(true); }

    // Compares local poses with a small tolerance for blended values. Tests that expect an exact
    // landing use EXPECT_EQ instead.
    void ExpectPose(const Vec3& pos, const Quat& rot, const char* what) const {
        EXPECT_NEAR(Distance(cam->localPosition(), pos), 0, 1e-4f) << what;
        EXPECT_NEAR(Angle(cam->localRotation(), rot), 0, 0.05f) << what;
    }
};

TEST_F(Views, ChangeLastsOneOverSpeedRealSecondsWhateverTheTimeScale) {
    struct Case {
        float speed;
        float timeScale;
        int frames;  // real frames of DT from the request to the exact target
    };
    e.Step(1, DT);  // the manager's own first-frame request, out of the way
    // Frames are 1 / speed / DT: speed 2 gives 0.5 / 0.125 = 4. The time scale does not enter, and
    // with a scale of 0 the change still takes 8 frames.
    for (Case c : {Case{1, 0.2f, 8}, Case{1, 0, 8}, Case{2, 1, 4}, Case{0.5f, 0.2f, 16}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " time scale " << c.timeScale);
        // The case before left the camera on the target, so it goes back to the origin to give the
        // next change a full way to travel.
        cam->SetLocalPosition({0, 0, 0});
        cam->SetLocalRotation(QuatIdentity());
        manager->viewChangeSpeed = c.speed;
        Time::SetTimeScale(c.timeScale);
        manager->SetView(ViewType::GamePlayView);
        ExpectPose({0, 0, 0}, QuatIdentity(), "a linear curve starts where the camera is");
        for (int f = 1; f < c.frames; ++f) {
            e.Step(1, DT);
            float fraction = static_cast<float>(f) / static_cast<float>(c.frames);
            // On frame 2 of 8 the fraction is 0.25, so the camera should be at (0, 2, -4) on its
            // way to (0, 8, -16).
            ExpectPose(gameplay->localPosition() * fraction,
                       Nlerp(QuatIdentity(), gameplay->localRotation(), fraction), "under way");
            ASSERT_TRUE(manager->IsChangingView());
        }
        e.Step(1, DT);
        EXPECT_EQ(cam->localPosition(), gameplay->localPosition()) << "the last frame lands exactly";
        EXPECT_EQ(cam->localRotation(), gameplay->localRotation());
        EXPECT_FALSE(manager->IsChangingView());
    }
}

TEST_F(Views, FirstFrameMovesToTheGameplayViewAndLaterAnchorMovesAreNotFollowed) {
    e.Step(1, DT);  // Start: SetView(GamePlayView)
    EXPECT_TRUE(manager->IsChangingView());
    // Moves the anchor after the request was made. A manager that read the anchor every frame
    // would end at height 50, not 8.
    gameplay->SetLocalPosition({0, 50, 0});
    e.Step(8, DT);
    ExpectPose({0, 8, -16}, Euler(20, 0, 0), "the anchor pose read at the request");
}

TEST_F(Views, NewRequestMidChangeContinuesFromTheCurrentPoseForAFullChange) {
    // Frame 1 only starts the change and frames 2 to 5 are four of its eight, so the camera is at
    // (0, 4, -8).
    e.Step(5, DT);  // started on frame 1: half-way on frame 5
    const Vec3 midPos = cam->localPosition();
    const Quat midRot = cam->localRotation();
    ExpectPose(gameplay->localPosition() * 0.5f, Nlerp(QuatIdentity(), gameplay->localRotation(), 0.5f),
               "half-way");

    manager->SetView(ViewType::BonusView);
    ExpectPose(midPos, midRot, "no jump on the request");
    // The new change takes its full eight frames although the old one was half done. At fraction
    // 0.25 the camera is at (4, 4, -6), between (0, 4, -8) and (16, 4, 0).
    for (int f = 1; f < 8; ++f) {
        e.Step(1, DT);
        float fraction = f / 8.0f;
        ExpectPose(midPos + (bonus->localPosition() - midPos) * fraction,
                   Nlerp(midRot, bonus->localRotation(), fraction), "towards the new view, from the mid pose");
    }
    e.Step(1, DT);
    EXPECT_EQ(cam->localPosition(), bonus->localPosition());
    // Four frames is what the first change still had to run, so it would show here if it were
    // still alive.
    e.Step(4, DT);
    EXPECT_EQ(cam->localPosition(), bonus->localPosition()) << "the first change was stopped, not resumed";
}

TEST_F(Views, RequestForAViewWithoutEntryIsIgnoredWithALogLine) {
    // Two of the eight moving frames have passed, and the six stepped further down complete them.
    // The landing is on time only if the ignored requests neither stopped nor restarted the
    // change.
    e.Step(3, DT);
    const Vec3 before = cam->localPosition();
    manager->SetView(ViewType::BonusSideView);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Warning, "CameraManager: no view for BonusSideView, request ignored"));
    EXPECT_EQ(cam->localPosition(), before);
    // A number that matches no view name is logged as the number itself.
    manager->SetView(7);  // from an authored event list
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "CameraManager: no view for 7, request ignored"));
    EXPECT_TRUE(manager->IsChangingView()) << "the running change goes on";
    e.Step(6, DT);
    EXPECT_EQ(cam->localPosition(), gameplay->localPosition());

    manager->SetView(1);  // BonusView by its value
    e.Step(8, DT);
    EXPECT_EQ(cam->localPosition(), bonus->localPosition());
}

TEST_F(Views, EasedFractionIsClampedSoTheCameraNeverOvershoots) {
    // Below 0 at the start, above 1 in the middle.
    manager->curve = Curve({{0, -0.5f, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    e.Step(1, DT);
    ExpectPose({0, 0, 0}, QuatIdentity(), "held at the start");
    e.Step(4, DT);  // t = 0.5
    ExpectPose(gameplay->localPosition(), gameplay->localRotation(), "held at the target");
    // At t = 0.625 the curve is coming down but still above 1, so the camera must stay on the
    // target.
    e.Step(1, DT);
    EXPECT_LE(cam->localPosition().y, gameplay->localPosition().y + 1e-5f);
}

TEST_F(Views, RacersEnteringTheTriggerSwitchTheViewAndEveryColliderFiresTheEvent) {
    e.Step(9, DT);  // settled on the gameplay view
    auto* trigger = e.scene().CreateObject("Bonus Trigger")->AddComponent<CameraChangeTriggerEnter>();
    trigger->view = ViewType::BonusView;
    int fired = 0;
    trigger->onPlayerEnter.AddListener([&] { ++fired; });

    SceneObject* crate = e.scene().CreateObject("Crate");
    auto* crateCollider = crate->AddComponent<SphereCollider>();
    // Calls the handler directly, so the test depends on what the collider carries and not on
    // physics contacts.
    trigger->OnTriggerEnter(*crateCollider);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(manager->IsChangingView()) << "a collider without a character changes nothing";

    SceneObject* opponent = e.scene().CreateObject("Opponent");
    opponent->AddComponent<Character>()->SetEnabled(false);  // only its presence matters here
    auto* opponentCollider = opponent->AddComponent<SphereCollider>();
    // The event fires for this collider as it did for the crate; only the view change needs a
    // Character.
    trigger->OnTriggerEnter(*opponentCollider);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(manager->IsChangingView()) << "the opponent switches the view as the player does";
    e.Step(8, DT);
    EXPECT_EQ(cam->localPosition(), bonus->localPosition());
}

TEST_F(Views, RacerRunningThroughATriggerVolumeSwitchesTheViewOnce) {
    e.Step(9, DT);
    SceneObject* volume = e.scene().CreateObject("Bonus Trigger");
    volume->transform().SetPosition({0, 0, 5});
    volume->AddComponent<BoxCollider>(Vec3(0), Vec3(4, 4, 1))->SetTrigger(true);
    auto* trigger = volume->AddComponent<CameraChangeTriggerEnter>();
    trigger->view = ViewType::BonusView;
    int fired = 0;
    trigger->onPlayerEnter.AddListener([&] { ++fired; });

    SceneObject* racer = e.scene().CreateObject("Player");
    auto* body = racer->AddComponent<Rigidbody>();
    // A kinematic body without gravity moves only by the Translate calls below, so its path is
    // known.
    body->isKinematic = true;
    body->useGravity = false;
    racer->AddComponent<SphereCollider>(Vec3(0), 0.4f);
    racer->AddComponent<Character>()->SetEnabled(false);
    // The bound lets the racer travel 10 units, past the volume at z = 5, so the loop ends even if
    // the trigger does not react.
    for (int i = 0; i < 40 && !manager->IsChangingView(); ++i) {
        racer->transform().Translate({0, 0, 0.25f});
        e.Step(1, DT);
    }
    EXPECT_TRUE(manager->IsChangingView());
    EXPECT_EQ(fired, 1);
    // Twenty more frames carry the racer 5 units on and also cover the eight frames that the view
    // change needs.
    for (int i = 0; i < 20; ++i) {
        racer->transform().Translate({0, 0, 0.25f});
        e.Step(1, DT);
    }
    EXPECT_EQ(fired, 1) << "staying in and leaving the volume fire nothing";
    EXPECT_EQ(cam->localPosition(), bonus->localPosition());
}

}  // namespace
