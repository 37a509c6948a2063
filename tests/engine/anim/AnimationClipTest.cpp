// Sampling keyed tracks: between keys, outside the key range, looping and single clips, and
// which targets a clip touches.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

constexpr float EPS = 1e-5f;

void ExpectVec(const Vec3& a, const Vec3& b, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, EPS) << what;
    EXPECT_NEAR(a.y, b.y, EPS) << what;
    EXPECT_NEAR(a.z, b.z, EPS) << what;
}

// An arm swinging about x while its hand moves forward and grows.
AnimationClip SwingClip(bool loop) {
    AnimationClip c;
    c.name = "Swing";
    c.length = 1;
    c.loop = loop;
    ClipTrack arm;
    arm.path = "Body/Arm";
    arm.rotation = {{0, Euler(0, 0, 0)}, {0.5f, Euler(90, 0, 0)}, {1, Euler(0, 0, 0)}};
    ClipTrack hand;
    hand.path = "Body/Arm/Hand";
    // Position keys span only 0.25 to 0.75 while scale keys span the whole second, so one sample
    // time can lie outside one property's keys and between another's.
    hand.position = {{0.25f, {0, 0, 0}}, {0.75f, {0, 0, 2}}};
    hand.scale = {{0, {1, 1, 1}}, {1, {3, 1, 1}}};
    c.tracks = {arm, hand};
    return c;
}

// Members are initialised from top to bottom, so the engine must stay first: the objects are
// created in its scene, and being destroyed last it outlives the pointers to them.
struct Rig {
    Engine e;
    SceneObject* root = e.scene().CreateObject("Racer");
    SceneObject* body = root->CreateChild("Body");
    SceneObject* arm = body->CreateChild("Arm");
    SceneObject* hand = arm->CreateChild("Hand");
};

TEST(AnimationClip, SamplesBetweenKeysAndHoldsOutsideThem) {
    Rig rig;
    AnimationClip clip = SwingClip(false);
    struct Case {
        float time;
        Vec3 handPos;
        float handScaleX;
        float armAngleX;
    };
    // At 0.625 the hand is (0.625 - 0.25) / 0.5 = 0.75 of the way from z 0 to 2, so at 1.5; its
    // scale is 1 + 2 * 0.625 = 2.25; the arm has gone a quarter of the way back from 90 degrees,
    // so 67.5.
    const Case cases[] = {
        {0.0f, {0, 0, 0}, 1.0f, 0},    // before the hand's first key: its first value
        {0.25f, {0, 0, 0}, 1.5f, 45},  // the arm half-way to its second key
        {0.5f, {0, 0, 1}, 2.0f, 90},  {0.625f, {0, 0, 1.5f}, 2.25f, 67.5f},
        {0.9f, {0, 0, 2}, 2.8f, 18},  // after the hand's last position key: held
    };
    for (const Case& c : cases) {
        clip.Sample(rig.root->transform(), c.time);
        SCOPED_TRACE(c.time);
        ExpectVec(rig.hand->transform().localPosition(), c.handPos, "hand position");
        EXPECT_NEAR(rig.hand->transform().localScale().x, c.handScaleX, EPS);
        // Normalised interpolation is not uniform in angle; away from the keys it stays within
        // a degree of the even split for a 90 degree swing.
        EXPECT_LT(Angle(rig.arm->transform().localRotation(), Euler(c.armAngleX, 0, 0)), 1.0f);
    }
    clip.Sample(rig.root->transform(), 0.5f);
    EXPECT_NEAR(Angle(rig.arm->transform().localRotation(), Euler(90, 0, 0)), 0, 1e-3f) << "exact on a key";
}

TEST(AnimationClip, TouchesOnlyAnimatedPropertiesOfNamedTargets) {
    Rig rig;
    // This offset and the body's scale differ from a new object's values, so a Sample that wrote
    // properties without keys would be noticed.
    rig.arm->transform().SetLocalPosition({0.4f, 1.2f, 0});
    rig.body->transform().SetLocalScale({2, 2, 2});
    AnimationClip clip = SwingClip(false);
    ClipTrack missing;
    missing.path = "Body/Tail";  // no such child: skipped
    missing.position = {{0, {9, 9, 9}}};
    clip.tracks.push_back(missing);

    clip.Sample(rig.root->transform(), 0.5f);
    ExpectVec(rig.arm->transform().localPosition(), {0.4f, 1.2f, 0}, "the arm's position has no keys");
    ExpectVec(rig.arm->transform().localScale(), {1, 1, 1}, "nor its scale");
    ExpectVec(rig.body->transform().localScale(), {2, 2, 2}, "the body has no track");
    // A track whose path finds nothing must not fall back to the root, or this would read (9, 9,
    // 9).
    ExpectVec(rig.root->transform().localPosition(), {0, 0, 0});
}

TEST(AnimationClip, LoopWrapsAndSingleClipClampsAndEnds) {
    AnimationClip loop = SwingClip(true);
    AnimationClip once = SwingClip(false);
    // The loop wraps into the clip's length from both sides: 2.25 leaves 0.25, and -0.25 becomes
    // 0.75, where a plain remainder would stay negative.
    EXPECT_NEAR(loop.LocalTime(2.25f), 0.25f, EPS);
    EXPECT_NEAR(loop.LocalTime(-0.25f), 0.75f, EPS);
    EXPECT_FALSE(loop.IsFinished(100));
    EXPECT_NEAR(once.LocalTime(2.25f), 1.0f, EPS);
    EXPECT_FALSE(once.IsFinished(0.99f));
    EXPECT_TRUE(once.IsFinished(1.0f));
    EXPECT_NEAR(once.LastKeyTime(), 1.0f, EPS);
}

TEST(ClipPlayer, PlayShowsFirstPoseAdvancesOnGameTimeAndStopsAtTheEnd) {
    Rig rig;
    auto clip = std::make_shared<AnimationClip>(SwingClip(false));
    // No key holds (5, 5, 5), so the hand shows whether the player has written a pose yet.
    rig.hand->transform().SetLocalPosition({5, 5, 5});
    auto* player = rig.root->AddComponent<ClipPlayer>();
    player->playAutomatically = false;
    player->clip = clip;
    rig.e.Step(2, 0.125f);
    ExpectVec(rig.hand->transform().localPosition(), {5, 5, 5}, "not played automatically");
    EXPECT_FALSE(player->isPlaying());

    player->Play();
    ExpectVec(rig.hand->transform().localPosition(), {0, 0, 0}, "first pose inside Play");
    // Four steps of 0.125 s at half speed make 0.25 s, where the hand's scale is 1 + 2 * 0.25 =
    // 1.5.
    Time::SetTimeScale(0.5f);
    rig.e.Step(4, 0.125f);  // 0.25 s of game time
    EXPECT_NEAR(player->time(), 0.25f, EPS);
    EXPECT_NEAR(rig.hand->transform().localScale().x, 1.5f, EPS);
    // The time scale is global and must be back at 1 for the next steps and for the tests after
    // this one. Six steps then add 0.75 s and bring the player to 1 s, the clip's length.
    Time::SetTimeScale(1);
    rig.e.Step(6, 0.125f);
    EXPECT_FALSE(player->isPlaying()) << "a single clip ends";
    ExpectVec(rig.hand->transform().localPosition(), {0, 0, 2}, "and keeps its last pose");
    EXPECT_NEAR(rig.hand->transform().localScale().x, 3.0f, EPS);
}

TEST(ClipPlayer, PlaysAutomaticallyWhenEnabled) {
    Rig rig;
    auto* player = rig.root->AddComponent<ClipPlayer>();  // enabled before it has a clip
    EXPECT_FALSE(player->isPlaying());
    // Automatic play starts on enabling, and the first enabling found no clip. Switching off and
    // on gives a second one with the clip in place, and playing is expected at once, before a
    // step.
    player->SetEnabled(false);
    player->clip = std::make_shared<AnimationClip>(SwingClip(true));
    player->SetEnabled(true);
    EXPECT_TRUE(player->isPlaying());
    rig.e.Step(20, 0.125f);
    EXPECT_TRUE(player->isPlaying()) << "a loop keeps playing";
}

// The player keeps the targets it found; when the hierarchy below it changes it must pose what
// is there now: a target made after the clip started, and one destroyed and made again.
TEST(ClipPlayer, PosesTheTargetsThatAreThereNow) {
    Rig rig;
    AnimationClip clip = SwingClip(true);
    clip.tracks[1].path = "Body/Arm/Glove";  // not there yet
    auto* player = rig.root->AddComponent<ClipPlayer>();
    player->clip = std::make_shared<AnimationClip>(clip);
    player->Play();
    rig.e.Step(2, 0.125f);
    ExpectVec(rig.hand->transform().localScale(), {1, 1, 1}, "no track names the hand");

    SceneObject* glove = rig.arm->CreateChild("Glove");
    rig.e.Step(2, 0.125f);  // at 0.5 s
    EXPECT_NEAR(glove->transform().localScale().x, 2.0f, EPS) << "a target made while the clip plays";

    DestroyImmediate(rig.arm);
    SceneObject* arm = rig.body->CreateChild("Arm");
    SceneObject* glove2 = arm->CreateChild("Glove");
    rig.e.Step(2, 0.125f);  // at 0.75 s
    EXPECT_NEAR(Angle(arm->transform().localRotation(), Euler(45, 0, 0)), 0, 1e-3f) << "the arm made again";
    EXPECT_NEAR(glove2->transform().localScale().x, 2.5f, EPS);
}

// A track remembers where it found its keys last; whatever order the times come in (forward,
// backward, jumps, on a key, across a step of two keys at one time) it samples bit for bit what
// a track that never sampled before does.
TEST(AnimationClip, SamplesAlikeWhateverOrderTheTimesComeIn) {
    ClipTrack track;
    track.position = {
        {0, {0, 0, 0}}, {0.2f, {1, 0, 0}}, {0.5f, {1, 3, 0}}, {0.5f, {-2, 3, 0}}, {1, {0, 0, 7}}};
    track.rotation = {
        {0, Euler(0, 0, 0)}, {0.3f, Euler(40, 0, 0)}, {0.6f, Euler(40, 90, 0)}, {1, Euler(0, 0, 10)}};
    const float times[] = {0.1f, 0.15f, 0.25f, 0.45f, 0.5f,  0.55f, 0.9f,
                           0.2f, 0.19f, 0.6f,  0.3f,  0.29f, 0.99f, 0.01f};
    for (float t : times) {
        const ClipTrack fresh = [&] {
            ClipTrack c;
            c.position = track.position;
            c.rotation = track.rotation;
            return c;
        }();
        const Vec3 p = track.SampleVec(ClipProperty::Position, t);
        const Vec3 q = fresh.SampleVec(ClipProperty::Position, t);
        const Quat r = track.SampleRotation(t);
        const Quat s = fresh.SampleRotation(t);
        EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0) << "position at " << t;
        EXPECT_EQ(std::memcmp(&r, &s, sizeof r), 0) << "rotation at " << t;
    }
    ExpectVec(track.SampleVec(ClipProperty::Position, 0.5f), {-2, 3, 0}, "at a step the later key");
}

}  // namespace
